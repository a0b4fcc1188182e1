#include "tick_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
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
    int started = 0;
    int dropped = 0;
    // Touched by the worker alone.
    std::unique_ptr<TickOutput> output;
    bool open = false;
    std::uint32_t lastId = 0;
};

void TickQueue::Shared::run()
{
    std::unique_lock lock(mutex);
    // Loading the output's backend and connecting to the sound server can take longer than a
    // tick may wait: done ahead, once the pupil starts using the program, the first tick finds
    // it ready.
    wake.wait_for(lock, std::chrono::milliseconds(TickQueue::openAheadAfterMs),
                  [this] { return stopping || readyAsked || !asked.empty(); });
    if (!stopping && asked.empty()) {
        lock.unlock();
        open = output->open([this](std::uint32_t id) { finished(id); });
        lock.lock();
    }
    while (true) {
        wake.wait(lock, [this] { return stopping || !asked.empty(); });
        if (stopping)
            break;
        if (!open) {
            // The ticks of a closed output are gone with it.
            sounding.clear();
            lock.unlock();
            open = output->open([this](std::uint32_t id) { finished(id); });
            lock.lock();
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
        lock.unlock();
        const bool sounds = output->start(id);
        const bool late = Clock::now() > deadline;
        if (sounds && late)
            output->cancel(id);
        lock.lock();
        if (!sounds || late) {
            sounding.erase(id);
            ++dropped;
            // A start that fails may mean a lost connection: the next play opens afresh.
            open = open && sounds;
            continue;
        }
        ++started;
    }
    lock.unlock();
    output.reset();
}

TickQueue::TickQueue(std::unique_ptr<TickOutput> output, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(std::move(output)))
{
    std::thread([shared = m_shared] { shared->run(); }).detach();
}

TickQueue::~TickQueue()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->wake.notify_all();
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
