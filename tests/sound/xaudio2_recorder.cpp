// A stand-in for Windows' xaudio2_9.dll that plays nothing and holds its caller to what a real
// engine may do, recording it line by line in the file named by QUARNEL_XAUDIO2_LOG (a Windows
// path). Like the real one it ends each started buffer on a thread of its own once the buffer
// has played, at its real length; reports the end of what a voice's flush takes away; and
// makes DestroyVoice wait for the voice's callback running and call it never again. Where a
// real engine may race, it is strict: at the engine's last Release, a processing pass under way
// still ends the buffers of every source voice left alive, and calls their callbacks after all.
// QUARNEL_XAUDIO2_LOST_AT_START=N (read when an engine is made) makes the engine's device go
// away with its Nth Start: OnCriticalError before that Start returns, and no buffer ends after.
//
//   created
//   lost
//   released                  (released while sounding: a voice was destroyed mid-buffer)
//   fault: released with N source voices alive
//   fault: callback after engine release
//   fault: call on a destroyed voice
//   fault: call on a voice of a released engine
#include <windows.h>

#include <xaudio2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void record(const std::string &line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"QUARNEL_XAUDIO2_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::string whole = line + '\n';
    // Appended whole and closed at once: the test reads the file while its engines run.
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
    CloseHandle(file);
}

int lostAtStart()
{
    wchar_t value[16];
    const DWORD length = GetEnvironmentVariableW(L"QUARNEL_XAUDIO2_LOST_AT_START", value, 16);
    return length == 0 || length >= 16 ? 0 : static_cast<int>(std::wcstol(value, nullptr, 10));
}

// The interfaces are tables of functions, ended by DestroyVoice or Release, never deleted
// through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// What no caller here uses: accepted, and nothing done.
template<typename Interface>
struct VoiceBase : Interface
{
    void STDMETHODCALLTYPE GetVoiceDetails(XAUDIO2_VOICE_DETAILS *details) override
    {
        *details = {};
    }
    HRESULT STDMETHODCALLTYPE SetOutputVoices(const XAUDIO2_VOICE_SENDS *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetEffectChain(const XAUDIO2_EFFECT_CHAIN *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableEffect(UINT32, UINT32) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DisableEffect(UINT32, UINT32) override { return S_OK; }
    void STDMETHODCALLTYPE GetEffectState(UINT32, WINBOOL *enabled) override { *enabled = FALSE; }
    HRESULT STDMETHODCALLTYPE SetEffectParameters(UINT32, const void *, UINT32, UINT32) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEffectParameters(UINT32, void *, UINT32) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetFilterParameters(const XAUDIO2_FILTER_PARAMETERS *,
                                                  UINT32) override
    {
        return S_OK;
    }
    void STDMETHODCALLTYPE GetFilterParameters(XAUDIO2_FILTER_PARAMETERS *) override {}
    HRESULT STDMETHODCALLTYPE SetOutputFilterParameters(IXAudio2Voice *,
                                                        const XAUDIO2_FILTER_PARAMETERS *,
                                                        UINT32) override
    {
        return S_OK;
    }
    void STDMETHODCALLTYPE GetOutputFilterParameters(IXAudio2Voice *,
                                                     XAUDIO2_FILTER_PARAMETERS *) override
    {}
    HRESULT STDMETHODCALLTYPE SetVolume(float, UINT32) override { return S_OK; }
    void STDMETHODCALLTYPE GetVolume(float *volume) override { *volume = 1.0f; }
    HRESULT STDMETHODCALLTYPE SetChannelVolumes(UINT32, const float *, UINT32) override
    {
        return S_OK;
    }
    void STDMETHODCALLTYPE GetChannelVolumes(UINT32, float *) override {}
    HRESULT STDMETHODCALLTYPE SetOutputMatrix(IXAudio2Voice *, UINT32, UINT32, const float *,
                                              UINT32) override
    {
        return S_OK;
    }
    void STDMETHODCALLTYPE GetOutputMatrix(IXAudio2Voice *, UINT32, UINT32, float *) override {}
};

struct MasteringVoice final : VoiceBase<IXAudio2MasteringVoice>
{
    // Front left and right.
    void STDMETHODCALLTYPE GetChannelMask(DWORD *mask) override { *mask = 0x3; }
    void STDMETHODCALLTYPE DestroyVoice() override { delete this; }
};

class Engine;

struct Buffer
{
    void *context;
    Clock::duration length;
    std::optional<Clock::time_point> ends; // while it plays, or once flushed
};

struct SourceVoice final : VoiceBase<IXAudio2SourceVoice>
{
    enum class State { Alive, Destroyed, EngineReleased };

    SourceVoice(Engine &owner, IXAudio2VoiceCallback *voiceCallback, DWORD rate)
        : engine(owner)
        , callback(voiceCallback)
        , bytesPerSecond(rate)
    {}

    HRESULT STDMETHODCALLTYPE Start(UINT32, UINT32) override;
    HRESULT STDMETHODCALLTYPE Stop(UINT32, UINT32) override;
    HRESULT STDMETHODCALLTYPE SubmitSourceBuffer(const XAUDIO2_BUFFER *buffer,
                                                 const XAUDIO2_BUFFER_WMA *) override;
    HRESULT STDMETHODCALLTYPE FlushSourceBuffers() override;
    HRESULT STDMETHODCALLTYPE Discontinuity() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ExitLoop(UINT32) override { return S_OK; }
    void STDMETHODCALLTYPE GetState(XAUDIO2_VOICE_STATE *state, UINT32) override;
    HRESULT STDMETHODCALLTYPE SetFrequencyRatio(float, UINT32) override { return S_OK; }
    void STDMETHODCALLTYPE GetFrequencyRatio(float *ratio) override { *ratio = 1.0f; }
    HRESULT STDMETHODCALLTYPE SetSourceSampleRate(UINT32) override { return S_OK; }
    void STDMETHODCALLTYPE DestroyVoice() override;

    // False, and the fault recorded, once the voice is destroyed or its engine released: its
    // memory is kept for that.
    bool usable() const
    {
        switch (life) {
        case State::Alive:
            return true;
        case State::Destroyed:
            record("fault: call on a destroyed voice");
            return false;
        case State::EngineReleased:
            record("fault: call on a voice of a released engine");
            return false;
        }
        return false;
    }

    Engine &engine;
    IXAudio2VoiceCallback *callback;
    DWORD bytesPerSecond;
    // The engine's mutex guards the rest.
    std::deque<Buffer> buffers;
    bool started = false;
    bool inCallback = false;
    std::atomic<State> life = State::Alive;
};

class Engine final : public IXAudio2
{
public:
    Engine()
        : m_lostAt(lostAtStart())
        , m_thread([this] { run(); })
    {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            end();
        return left;
    }

    HRESULT STDMETHODCALLTYPE RegisterForCallbacks(IXAudio2EngineCallback *callback) override
    {
        const std::lock_guard lock(mutex);
        m_callbacks.push_back(callback);
        return S_OK;
    }
    void STDMETHODCALLTYPE UnregisterForCallbacks(IXAudio2EngineCallback *callback) override
    {
        const std::lock_guard lock(mutex);
        std::erase(m_callbacks, callback);
    }
    HRESULT STDMETHODCALLTYPE CreateSourceVoice(IXAudio2SourceVoice **voice,
                                                const WAVEFORMATEX *format, UINT32, float,
                                                IXAudio2VoiceCallback *callback,
                                                const XAUDIO2_VOICE_SENDS *,
                                                const XAUDIO2_EFFECT_CHAIN *) override
    {
        if (!format || format->nAvgBytesPerSec == 0)
            return XAUDIO2_E_INVALID_CALL;
        auto *made = new SourceVoice(*this, callback, format->nAvgBytesPerSec);
        const std::lock_guard lock(mutex);
        m_voices.push_back(made);
        *voice = made;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateSubmixVoice(IXAudio2SubmixVoice **, UINT32, UINT32, UINT32,
                                                UINT32, const XAUDIO2_VOICE_SENDS *,
                                                const XAUDIO2_EFFECT_CHAIN *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateMasteringVoice(IXAudio2MasteringVoice **voice, UINT32, UINT32,
                                                   UINT32, LPCWSTR, const XAUDIO2_EFFECT_CHAIN *,
                                                   AUDIO_STREAM_CATEGORY) override
    {
        *voice = new MasteringVoice;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StartEngine() override { return S_OK; }
    void STDMETHODCALLTYPE StopEngine() override {}
    HRESULT STDMETHODCALLTYPE CommitChanges(UINT32) override { return S_OK; }
    void STDMETHODCALLTYPE GetPerformanceData(XAUDIO2_PERFORMANCE_DATA *data) override
    {
        *data = {};
    }
    void STDMETHODCALLTYPE SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION *,
                                                 void *) override
    {}

    // From a voice's Start: the device goes away with the Nth, told before it returns.
    void started(std::unique_lock<std::mutex> &lock)
    {
        if (++m_starts != m_lostAt)
            return;
        m_lost = true;
        m_tellLost = true;
        wake.notify_all();
        wake.wait(lock, [this] { return !m_tellLost; });
    }

    void destroy(SourceVoice &voice)
    {
        std::unique_lock lock(mutex);
        // Not from the engine's own thread, whose callback it would wait for.
        if (std::this_thread::get_id() != m_thread.get_id())
            wake.wait(lock, [&] { return !voice.inCallback; });
        if (!voice.buffers.empty())
            m_cutShort = true;
        voice.buffers.clear();
        voice.life = SourceVoice::State::Destroyed;
        std::erase(m_voices, &voice);
    }

    std::mutex mutex;
    std::condition_variable wake;

private:
    void end()
    {
        {
            const std::lock_guard lock(mutex);
            if (!m_voices.empty())
                record("fault: released with " + std::to_string(m_voices.size()) +
                       " source voices alive");
            m_ending = true;
        }
        wake.notify_all();
        m_thread.join();
        record(m_cutShort ? "released while sounding" : "released");
        // The voices left alive stay: their owner may call them yet.
        delete this;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        while (true) {
            if (m_tellLost) {
                record("lost");
                const std::vector<IXAudio2EngineCallback *> callbacks = m_callbacks;
                lock.unlock();
                for (IXAudio2EngineCallback *callback : callbacks)
                    callback->OnCriticalError(XAUDIO2_E_DEVICE_INVALIDATED);
                lock.lock();
                m_tellLost = false;
                wake.notify_all();
                continue;
            }
            if (m_ending)
                break;
            SourceVoice *next = nullptr;
            Clock::time_point ends = Clock::time_point::max();
            for (SourceVoice *voice : m_voices) {
                if (!m_lost && !voice->buffers.empty() && voice->buffers.front().ends &&
                    *voice->buffers.front().ends < ends) {
                    next = voice;
                    ends = *voice->buffers.front().ends;
                }
            }
            if (next && ends <= Clock::now())
                endBuffer(*next, lock);
            else if (next)
                wake.wait_until(lock, ends);
            else
                wake.wait(lock);
        }
        // The last Release: the pass under way ends what the voices left alive still play.
        const std::vector<SourceVoice *> alive = m_voices;
        for (SourceVoice *voice : alive) {
            while (!voice->buffers.empty()) {
                record("fault: callback after engine release");
                endBuffer(*voice, lock);
            }
            voice->life = SourceVoice::State::EngineReleased;
        }
    }

    void endBuffer(SourceVoice &voice, std::unique_lock<std::mutex> &lock)
    {
        void *context = voice.buffers.front().context;
        voice.buffers.pop_front();
        voice.inCallback = true;
        lock.unlock();
        if (voice.callback)
            voice.callback->OnBufferEnd(context);
        lock.lock();
        voice.inCallback = false;
        wake.notify_all();
    }

    std::atomic<ULONG> m_references = 1;
    std::vector<IXAudio2EngineCallback *> m_callbacks;
    std::vector<SourceVoice *> m_voices; // not destroyed yet
    const int m_lostAt;
    int m_starts = 0;
    bool m_lost = false;
    bool m_tellLost = false;
    bool m_ending = false;
    bool m_cutShort = false;
    std::thread m_thread; // last: started once the rest is made
};

// Buffers play one after the other from a Start; a Stop holds those not flushed.
HRESULT SourceVoice::Start(UINT32, UINT32)
{
    if (!usable())
        return XAUDIO2_E_INVALID_CALL;
    std::unique_lock lock(engine.mutex);
    started = true;
    Clock::time_point from = Clock::now();
    for (Buffer &buffer : buffers) {
        if (!buffer.ends)
            buffer.ends = from + buffer.length;
        from = std::max(from, *buffer.ends);
    }
    engine.wake.notify_all();
    engine.started(lock);
    return S_OK;
}

HRESULT SourceVoice::Stop(UINT32, UINT32)
{
    if (!usable())
        return XAUDIO2_E_INVALID_CALL;
    const std::lock_guard lock(engine.mutex);
    started = false;
    for (Buffer &buffer : buffers)
        buffer.ends.reset();
    return S_OK;
}

HRESULT SourceVoice::SubmitSourceBuffer(const XAUDIO2_BUFFER *buffer, const XAUDIO2_BUFFER_WMA *)
{
    if (!usable())
        return XAUDIO2_E_INVALID_CALL;
    const auto length =
        std::chrono::milliseconds(std::uint64_t{buffer->AudioBytes} * 1000 / bytesPerSecond);
    const std::lock_guard lock(engine.mutex);
    std::optional<Clock::time_point> ends;
    if (started) {
        Clock::time_point from = Clock::now();
        if (!buffers.empty() && buffers.back().ends)
            from = std::max(from, *buffers.back().ends);
        ends = from + length;
    }
    buffers.push_back({buffer->pContext, length, ends});
    engine.wake.notify_all();
    return S_OK;
}

// A stopped voice gives up all its buffers, a playing one all but the one it plays; each
// ends at once, reported as played.
HRESULT SourceVoice::FlushSourceBuffers()
{
    if (!usable())
        return XAUDIO2_E_INVALID_CALL;
    const std::lock_guard lock(engine.mutex);
    const Clock::time_point now = Clock::now();
    for (std::size_t i = started ? 1 : 0; i < buffers.size(); ++i)
        buffers[i].ends = now;
    engine.wake.notify_all();
    return S_OK;
}

void SourceVoice::GetState(XAUDIO2_VOICE_STATE *state, UINT32)
{
    if (!usable())
        return;
    const std::lock_guard lock(engine.mutex);
    *state = {};
    state->BuffersQueued = static_cast<UINT32>(buffers.size());
    state->pCurrentBufferContext = buffers.empty() ? nullptr : buffers.front().context;
}

void SourceVoice::DestroyVoice()
{
    if (usable())
        engine.destroy(*this);
}

#pragma GCC diagnostic pop

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    XAudio2Create(IXAudio2 **engine, UINT32, XAUDIO2_PROCESSOR)
{
    *engine = new Engine;
    record("created");
    return S_OK;
}
