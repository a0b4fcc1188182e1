// Plays the tick on a fixed schedule through one Windows audio API, for recording under Wine
// (tick_probe.sh): five ticks alone 600 ms apart, two pairs 100 ms apart, three ticks 30 ms
// apart. Prints when each play was asked for, on the program's clock.
//   tick_probe.exe xaudio2|waveout TICK.wav
#include <windows.h>

#include <mmsystem.h>
#include <xaudio2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The bytes of the "data" chunk, handed unchanged to both APIs as one buffer per tick.
std::vector<char> samples;
WAVEFORMATEX format{};
// The origin is taken first thing in main, so every time printed and every schedule entry counts
// from the program's start.
LARGE_INTEGER frequency, origin;

// Milliseconds since the origin: a counter delta equal to one frequency's worth of counts gives
// 1000.0.
double nowMs()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - origin.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// The tick as the build makes it: "fmt " then "data", nothing between.
bool loadWav(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Each search takes the first occurrence, so the layout must be "fmt " and then "data" with no
    // other chunk between them.
    const auto fmt = file.find("fmt ");
    const auto data = file.find("data");
    // The 8 covers the chunk tag and its 4-byte length, which must both lie in the file before the
    // length can be read.
    if (fmt == std::string::npos || data == std::string::npos || data + 8 > file.size())
        return false;
    // Takes the 16 bytes of the fmt body after its tag and length, which are the fields before
    // cbSize. cbSize is set to 0 because no extra format bytes follow.
    std::memcpy(&format, file.data() + fmt + 8, 16);
    format.cbSize = 0;
    std::uint32_t size = 0;
    std::memcpy(&size, file.data() + data + 4, 4);
    // Written as a subtraction, which cannot wrap because data + 8 <= file.size() was already
    // checked.
    if (size > file.size() - data - 8)
        return false;
    samples.assign(file.begin() + static_cast<long>(data + 8),
                   file.begin() + static_cast<long>(data + 8 + size));
    return true;
}

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// Counts buffer ends over all voices. The count is atomic because XAudio2 calls back on its own
// thread while main reads it.
struct Ends final : IXAudio2VoiceCallback
{
    std::atomic<int> count{0};
    void STDMETHODCALLTYPE OnVoiceProcessingPassStart(UINT32) override {}
    void STDMETHODCALLTYPE OnVoiceProcessingPassEnd() override {}
    void STDMETHODCALLTYPE OnStreamEnd() override {}
    void STDMETHODCALLTYPE OnBufferStart(void *) override {}
    void STDMETHODCALLTYPE OnBufferEnd(void *) override { ++count; }
    void STDMETHODCALLTYPE OnLoopEnd(void *) override {}
    void STDMETHODCALLTYPE OnVoiceError(void *, HRESULT) override {}
};

// Times in ms since the origin: five ticks 600 ms apart, then pairs at 4400/4500 and 5400/5500,
// then three ticks 30 ms apart.
const double schedule[] = {1000, 1600, 2200, 2800, 3400, 4400, 4500, 5400, 5500, 6400, 6430, 6460};

void waitUntil(double ms)
{
    // Polls with 1 ms sleeps, so a play can start a little after its slot. The printed time shows
    // how late it actually was.
    while (nowMs() < ms)
        Sleep(1);
}

// One engine and one voice per tick, as sound/xaudio2_tick_output.cpp plays.
int playXAudio2()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IXAudio2 *engine = nullptr;
    IXAudio2MasteringVoice *master = nullptr;
    if (FAILED(XAudio2Create(&engine, 0, XAUDIO2_DEFAULT_PROCESSOR)) ||
        FAILED(engine->CreateMasteringVoice(&master)))
        return 1;
    Ends ends;
    // Eight voices serve the twelve plays in turn. The 2.0f is the largest frequency ratio each
    // voice allows.
    std::vector<IXAudio2SourceVoice *> voices(8);
    for (auto &voice : voices) {
        if (FAILED(engine->CreateSourceVoice(&voice, &format, 0, 2.0f, &ends)))
            return 1;
    }
    std::size_t next = 0;
    for (const double at : schedule) {
        waitUntil(at);
        // With eight voices, the ninth play (index 8, at 5400 ms) goes back to voice 0.
        IXAudio2SourceVoice *voice = voices[next++ % voices.size()];
        XAUDIO2_BUFFER buffer{};
        buffer.Flags = XAUDIO2_END_OF_STREAM;
        buffer.AudioBytes = static_cast<UINT32>(samples.size());
        buffer.pAudioData = reinterpret_cast<const BYTE *>(samples.data());
        const bool started =
            SUCCEEDED(voice->SubmitSourceBuffer(&buffer)) && SUCCEEDED(voice->Start());
        std::printf("play at %.1f ms: %s\n", nowMs(), started ? "started" : "failed");
    }
    // Leaves time for the last ticks to finish before their ends are counted.
    Sleep(1500);
    std::printf("%d of %zu ended\n", ends.count.load(), std::size(schedule));
    for (auto *voice : voices)
        voice->DestroyVoice();
    master->DestroyVoice();
    engine->Release();
    return 0;
}

// A waveOut stream of its own for every tick.
int playWaveOut()
{
    std::vector<HWAVEOUT> outputs;
    // Sized once and never grown, so each header's address stays fixed while waveOut holds it.
    std::vector<WAVEHDR> headers(std::size(schedule));
    for (std::size_t i = 0; i < std::size(schedule); ++i) {
        waitUntil(schedule[i]);
        HWAVEOUT output{};
        WAVEHDR &header = headers[i];
        header.lpData = samples.data();
        header.dwBufferLength = static_cast<DWORD>(samples.size());
        const bool started =
            waveOutOpen(&output, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR &&
            waveOutPrepareHeader(output, &header, sizeof header) == MMSYSERR_NOERROR &&
            waveOutWrite(output, &header, sizeof header) == MMSYSERR_NOERROR;
        std::printf("play at %.1f ms: %s\n", nowMs(), started ? "started" : "failed");
        outputs.push_back(output);
    }
    Sleep(1500);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        waveOutUnprepareHeader(outputs[i], &headers[i], sizeof(WAVEHDR));
        waveOutClose(outputs[i]);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&origin);
    if (argc != 3 || !loadWav(argv[2])) {
        std::fprintf(stderr, "usage: tick_probe.exe xaudio2|waveout TICK.wav\n");
        return 2;
    }
    const std::string api = argv[1];
    // Any other API name exits with 2, the same code as a usage error.
    return api == "xaudio2" ? playXAudio2() : api == "waveout" ? playWaveOut() : 2;
}
