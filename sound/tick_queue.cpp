#include "tick_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace quarnel::sound {

using Clock = std::chrono::steady_clock;

struct TickQueue::Shared
{
    explicit Shared(std::unique_ptr<TickOutput> tickOutput)
        : output(std::move(tickOutput))
    {}

    void run();
    // Runs `call`, which calls the output, with the lock let go, telling the queue's destructor
    // since when the worker is away in it.
    template<typename Call>
    void away(std::unique_lock<std::mutex> &lock, Call call)
    {
        callingSince = Clock::now();
        wake.notify_all();
        lock.unlock();
        call();
        lock.lock();
        callingSince.reset();
        wake.notify_all();
    }
    void finished(std::uint32_t id)
    {
        const std::lock_guard lock(mutex);
        sounding.erase(id);
        wake.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Clock::time_point> asked; // when each waiting play was asked for
    std::set<std::uint32_t> sounding;
    bool stopping = false;
    bool readyAsked = false;
    std::optional<Clock::time_point> callingSince; // the worker is in a call to the output
    bool closed = false;                           // the worker has let its output go
    int started = 0;
    int dropped = 0;
    // Touched by the worker alone.
    std::unique_ptr<TickOutput> output;
    bool open = false;
    std::uint32_t lastId = 0;
};

void TickQueue::Shared::run()
{
    const Clock::time_point made = Clock::now();
    std::unique_lock lock(mutex);
    const auto needed = [this] { return stopping || readyAsked || !asked.empty(); };
    if (!wake.wait_for(lock, std::chrono::milliseconds(TickQueue::prepareAfterMs), needed))
        away(lock, [this] { output->prepare(); });
    // Loading the output's backend and connecting to the sound server can take longer than a
    // tick may wait: done ahead, once the pupil starts using the program, the first tick finds
    // it ready.
    wake.wait_until(lock, made + std::chrono::milliseconds(TickQueue::openAheadAfterMs), needed);
    if (!stopping && asked.empty())
        away(lock, [this] { open = output->open([this](std::uint32_t id) { finished(id); }); });
    while (true) {
        wake.wait(lock, [this] { return stopping || !asked.empty(); });
        if (stopping)
            break;
        if (!open) {
            // The ticks of a closed output are gone with it.
            sounding.clear();
            away(lock, [this] { open = output->open([this](std::uint32_t id) { finished(id); }); });
            if (!open) {
                // No sound server: the next play tries again.
                dropped += static_cast<int>(asked.size());
                asked.clear();
            }
            continue;
        }
        const Clock::time_point deadline =
            asked.front() + std::chrono::milliseconds(TickSound::maxDelayMs);
        asked.pop_front();
        const bool voiceFree = wake.wait_until(lock, deadline, [this] {
            return stopping || sounding.size() < std::size_t{TickSound::maxSounding};
        });
        if (stopping)
            break;
        if (!voiceFree || Clock::now() > deadline) {
            ++dropped;
            continue;
        }
        const std::uint32_t id = ++lastId;
        sounding.insert(id);
        bool sounds = false;
        bool late = false;
        away(lock, [&] {
            sounds = output->start(id);
            late = Clock::now() > deadline;
            if (sounds && late)
                output->cancel(id);
        });
        if (!sounds || late) {
            sounding.erase(id);
            ++dropped;
            // A start that fails may mean a lost connection: the next play opens afresh.
            open = open && sounds;
            continue;
        }
        ++started;
    }
    away(lock, [this] { output.reset(); });
    closed = true;
    wake.notify_all();
}

TickQueue::TickQueue(std::unique_ptr<TickOutput> output)
    : m_shared(std::make_shared<Shared>(std::move(output)))
    , m_worker([shared = m_shared] { shared->run(); })
{}

TickQueue::~TickQueue()
{
    Shared &shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    shared.stopping = true;
    shared.wake.notify_all();
    const auto held = [&shared] {
        return shared.callingSince &&
               Clock::now() >= *shared.callingSince + std::chrono::milliseconds(heldAfterMs);
    };
    while (!shared.closed && !held()) {
        if (shared.callingSince)
            shared.wake.wait_until(lock,
                                   *shared.callingSince + std::chrono::milliseconds(heldAfterMs));
        else
            shared.wake.wait(lock);
    }
    const bool closed = shared.closed;
    lock.unlock();
    // What is left of a held worker is its own copy of `m_shared`.
    if (closed)
        m_worker.join();
    else
        m_worker.detach();
}

void TickQueue::play()
{
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_shared->mutex);
    // Plays waiting for a stalled server are dropped here too, so no more wait than can be
    // asked for in maxDelayMs.
    std::deque<Clock::time_point> &asked = m_shared->asked;
    while (!asked.empty() && now - asked.front() > std::chrono::milliseconds(maxDelayMs)) {
        asked.pop_front();
        ++m_shared->dropped;
    }
    asked.push_back(now);
    m_shared->wake.notify_all();
}

void TickQueue::getReady()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->readyAsked = true;
    m_shared->wake.notify_all();
}

int TickQueue::startedCount() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->started;
}

int TickQueue::droppedCount() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->dropped;
}

} // namespace quarnel::sound
