// The tick on Windows: XAudio2, Windows' own mixer for game sounds, with one output kept open
// and one voice per tick that may sound at once. A stream opened for each tick, as waveOut
// opens them, can lose the tick's start while it gets going (Wine into PulseAudio does); the
// one stream kept open keeps every tick whole.

#include "sound/sound_log.h"
#include "sound/tick_file.h"
#include "sound/tick_queue.h"

#include <QByteArray>

#include <mmdeviceapi.h>
#include <qt_windows.h>
#include <xaudio2.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace quarnel::sound {

namespace {

struct Pcm
{
    WAVEFORMATEX format{};
    QByteArray samples;
};

// The format and samples of a RIFF/WAVE image of PCM, as the build makes the tick.
std::optional<Pcm> readWav(const QByteArray &file)
{
    const auto number = [&](qsizetype at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes; i-- > 0;)
            value = value << 8 | static_cast<std::uint8_t>(file[at + i]);
        return value;
    };
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    Pcm pcm;
    bool haveFormat = false;
    qsizetype at = 12;
    while (file.size() - at >= 8) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = number(at + 4, 4);
        at += 8;
        if (size > file.size() - at)
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            pcm.format.wFormatTag = static_cast<WORD>(number(at, 2));
            pcm.format.nChannels = static_cast<WORD>(number(at + 2, 2));
            pcm.format.nSamplesPerSec = number(at + 4, 4);
            pcm.format.nAvgBytesPerSec = number(at + 8, 4);
            pcm.format.nBlockAlign = static_cast<WORD>(number(at + 12, 2));
            pcm.format.wBitsPerSample = static_cast<WORD>(number(at + 14, 2));
            haveFormat = pcm.format.wFormatTag == WAVE_FORMAT_PCM;
        } else if (id == "data" && haveFormat) {
            pcm.samples = file.mid(at, size);
            return pcm;
        }
        at += size + (size & 1);
    }
    return std::nullopt;
}

using CreateXAudio2 = HRESULT(WINAPI *)(IXAudio2 **, UINT32, XAUDIO2_PROCESSOR);

// XAudio2 2.9 came with Windows 10, 2.8 with Windows 8; loaded from System32 alone, with the
// first tick rather than with the program.
CreateXAudio2 xaudio2Create()
{
    for (const wchar_t *name : {L"xaudio2_9.dll", L"xaudio2_8.dll"}) {
        if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            if (FARPROC create = GetProcAddress(module, "XAudio2Create"))
                return reinterpret_cast<CreateXAudio2>(reinterpret_cast<void *>(create));
            FreeLibrary(module);
        }
    }
    return nullptr;
}

// S_OK when Windows has a device to play on. A PC with no sound device at all answers
// E_NOTFOUND; XAudio2 would be asked for nothing then, and Wine's crashes on it.
HRESULT findDefaultDevice()
{
    IMMDeviceEnumerator *devices = nullptr;
    HRESULT result =
        CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                         __uuidof(IMMDeviceEnumerator), reinterpret_cast<void **>(&devices));
    if (FAILED(result))
        return result;
    IMMDevice *device = nullptr;
    result = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    if (SUCCEEDED(result))
        device->Release();
    devices->Release();
    return result;
}

class XAudio2Output final : public TickOutput
{
public:
    explicit XAudio2Output(QByteArray wavFile)
        : m_wavFile(std::move(wavFile))
    {}
    ~XAudio2Output() override
    {
        close();
        if (m_comReady)
            CoUninitialize();
    }
    XAudio2Output(const XAudio2Output &) = delete;
    XAudio2Output &operator=(const XAudio2Output &) = delete;

    bool open(Finished finished) override
    {
        close();
        if (!m_pcm) {
            m_pcm = readWav(m_wavFile);
            m_wavFile.clear();
        }
        if (!m_pcm)
            return false;
        if (!m_comReady)
            m_comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        if (const HRESULT device = findDefaultDevice(); FAILED(device)) {
            // Every tick opens anew while there is no device: each answer is told once.
            if (m_logged.insert(device).second)
                qCWarning(soundLog, "no sound device to play the tick on (0x%08lx)",
                          static_cast<unsigned long>(device));
            return false;
        }
        if (!m_create)
            m_create = xaudio2Create();
        if (!m_create || FAILED(m_create(&m_engine, 0, XAUDIO2_DEFAULT_PROCESSOR)))
            return false;
        m_finished = std::move(finished);
        m_lost = false;
        m_engine->RegisterForCallbacks(&m_engineEvents);
        if (FAILED(m_engine->CreateMasteringVoice(&m_master))) {
            close();
            return false;
        }
        for (int i = 0; i < TickSound::maxSounding; ++i) {
            if (!addVoice()) {
                close();
                return false;
            }
        }
        return true;
    }

    bool start(std::uint32_t id) override
    {
        Voice *free = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (m_lost)
                return false;
            for (Voice &voice : m_voices) {
                if (voice.playing == 0) {
                    free = &voice;
                    break;
                }
            }
        }
        // A cancelled tick holds its voice until XAudio2 reports its end, while the queue
        // already counts it as gone: a voice more, up to twice the ticks that may sound.
        if (!free && m_voices.size() < 2 * std::size_t{TickSound::maxSounding} && addVoice())
            free = &m_voices.back();
        if (!free)
            return false;
        {
            const std::lock_guard lock(m_mutex);
            free->playing = id;
        }
        XAUDIO2_BUFFER buffer{};
        buffer.Flags = XAUDIO2_END_OF_STREAM;
        buffer.AudioBytes = static_cast<UINT32>(m_pcm->samples.size());
        buffer.pAudioData = reinterpret_cast<const BYTE *>(m_pcm->samples.constData());
        buffer.pContext = reinterpret_cast<void *>(static_cast<std::uintptr_t>(id));
        if (SUCCEEDED(free->source->SubmitSourceBuffer(&buffer)) &&
            SUCCEEDED(free->source->Start()))
            return true;
        free->source->FlushSourceBuffers();
        const std::lock_guard lock(m_mutex);
        free->playing = 0;
        return false;
    }

    void cancel(std::uint32_t id) override
    {
        for (Voice &voice : m_voices) {
            if (playing(voice) == id) {
                voice.source->Stop();
                // Its buffer's end is reported as the tick's end.
                voice.source->FlushSourceBuffers();
            }
        }
    }

private:
    // XAudio2's callback interfaces are plain tables of functions, never deleted through.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
    struct Voice final : IXAudio2VoiceCallback
    {
        explicit Voice(XAudio2Output *output)
            : owner(output)
        {}

        void STDMETHODCALLTYPE OnBufferEnd(void *context) override
        {
            owner->ended(*this,
                         static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(context)));
        }
        void STDMETHODCALLTYPE OnVoiceProcessingPassStart(UINT32) override {}
        void STDMETHODCALLTYPE OnVoiceProcessingPassEnd() override {}
        void STDMETHODCALLTYPE OnStreamEnd() override {}
        void STDMETHODCALLTYPE OnBufferStart(void *) override {}
        void STDMETHODCALLTYPE OnLoopEnd(void *) override {}
        void STDMETHODCALLTYPE OnVoiceError(void *, HRESULT) override {}

        XAudio2Output *owner;
        IXAudio2SourceVoice *source = nullptr;
        std::uint32_t playing = 0; // the tick it plays; 0: free
    };

    // A device that goes away (a headset unplugged) ends the engine: the next tick opens anew.
    struct EngineEvents final : IXAudio2EngineCallback
    {
        explicit EngineEvents(XAudio2Output *output)
            : owner(output)
        {}

        void STDMETHODCALLTYPE OnProcessingPassStart() override {}
        void STDMETHODCALLTYPE OnProcessingPassEnd() override {}
        void STDMETHODCALLTYPE OnCriticalError(HRESULT) override
        {
            const std::lock_guard lock(owner->m_mutex);
            owner->m_lost = true;
        }

        XAudio2Output *owner;
    };
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

    bool addVoice()
    {
        Voice &voice = m_voices.emplace_back(this);
        if (SUCCEEDED(m_engine->CreateSourceVoice(&voice.source, &m_pcm->format, 0,
                                                  XAUDIO2_DEFAULT_FREQ_RATIO, &voice)))
            return true;
        m_voices.pop_back();
        return false;
    }

    std::uint32_t playing(const Voice &voice)
    {
        const std::lock_guard lock(m_mutex);
        return voice.playing;
    }

    // On XAudio2's own thread.
    void ended(Voice &voice, std::uint32_t id)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (voice.playing != id)
                return;
            voice.playing = 0;
        }
        m_finished(id);
    }

    void close()
    {
        // DestroyVoice waits for the voice's callbacks to return.
        for (Voice &voice : m_voices)
            voice.source->DestroyVoice();
        m_voices.clear();
        if (m_master)
            std::exchange(m_master, nullptr)->DestroyVoice();
        if (m_engine) {
            m_engine->UnregisterForCallbacks(&m_engineEvents);
            std::exchange(m_engine, nullptr)->Release();
        }
    }

    QByteArray m_wavFile;
    std::optional<Pcm> m_pcm;
    bool m_comReady = false;
    std::set<HRESULT> m_logged; // the answers about the device told already
    CreateXAudio2 m_create = nullptr;
    IXAudio2 *m_engine = nullptr;
    IXAudio2MasteringVoice *m_master = nullptr;
    std::deque<Voice> m_voices; // added to at the end only: XAudio2 holds their addresses
    EngineEvents m_engineEvents{this};
    std::mutex m_mutex;
    bool m_lost = false;
    Finished m_finished;
};

} // namespace

std::unique_ptr<TickQueue> createTickSound(const QString &resourcePath)
{
    return std::make_unique<TickQueue>(
        std::make_unique<XAudio2Output>(embeddedTickFile(resourcePath)));
}

} // namespace quarnel::sound
