#pragma once

#include "sound/tick_sound.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class QString;

namespace quarnel::sound {

// What plays the tick for a TickQueue, called and destroyed on the queue's worker thread
// alone. Any call, and the destructor, may block for as long as the sound server keeps it
// waiting.
class TickOutput
{
public:
    using Finished = std::function<void(std::uint32_t id)>;

    virtual ~TickOutput() = default;
    // Loads what open() needs short of the sound server itself (a library, the sound), so
    // that a first tick asked for together with the first input waits for the connection
    // alone. open() loads whatever this has not.
    virtual void prepare() {}
    // Makes the output ready, afresh if it was open; false when there is none (no sound
    // server). `finished` is called, from any thread, for every tick that has started and
    // then played out or been cancelled.
    virtual bool open(Finished finished) = 0;
    // Starts tick `id`, returning once it sounds; false when it could not start.
    virtual bool start(std::uint32_t id) = 0;
    // Stops tick `id`.
    virtual void cancel(std::uint32_t id) = 0;

protected:
    TickOutput() = default;
    TickOutput(const TickOutput &) = default;
    TickOutput &operator=(const TickOutput &) = default;
};

// Hands plays to a TickOutput on a thread of its own, so that neither connecting to the sound
// server nor a server that stalls ever holds up the caller's thread. The output prepares
// prepareAfterMs after the queue is made, and opens with getReady(), the first play, or
// openAheadAfterMs after the queue is made, whichever comes first (and again with the next
// play if it could not). Plays asked for while the output opens are started once it is ready;
// every play follows TickSound's rule: it is dropped if it has not started within maxDelayMs
// (one that starts later than that is cancelled at once), and a play that finds maxSounding
// ticks sounding waits for one of them to end within that time.
class TickQueue final : public TickSound
{
public:
    // The backend and its connection hold memory that a program started and left alone does
    // not need: a pupil's first input opens the output (getReady), and this readies it for a
    // Start that no input comes before, as an accessibility tool's action.
    static constexpr int openAheadAfterMs = 10000;
    // Past the window's first frame, whose own loading it would contend with, and before a
    // hand can reach Start.
    static constexpr int prepareAfterMs = 200;
    // A call to the output that has not come back after this long is held by a stalled
    // server: well above what closing takes, below what a pupil notices when the window
    // closes.
    static constexpr int heldAfterMs = 150;

    explicit TickQueue(std::unique_ptr<TickOutput> output);
    // Returns once the worker has let its output go and ended, so that nothing of the tick
    // still runs while the program ends. A worker held by a stalled server is not waited for
    // beyond heldAfterMs: it ends on its own when let go, touching nothing but the output and
    // what it shares with the queue, which it keeps.
    ~TickQueue() override;
    TickQueue(const TickQueue &) = delete;
    TickQueue &operator=(const TickQueue &) = delete;

    void play() override;
    void getReady() override;

    // Ticks started so far and ticks dropped, for tests.
    [[nodiscard]] int startedCount() const;
    [[nodiscard]] int droppedCount() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

// The tick player of this system: a queue in front of this system's output, playing the WAV
// file held in the Qt resource `resourcePath`.
[[nodiscard]] std::unique_ptr<TickQueue> createTickSound(const QString &resourcePath);

} // namespace quarnel::sound
