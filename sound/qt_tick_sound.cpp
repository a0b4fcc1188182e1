// The tick on macOS, through Qt Multimedia's QSoundEffect, as the output of the same TickQueue
// that keeps the tick's rule on Linux and Windows. No build here plays through it: on Linux it
// compiles only with QUARNEL_QT_TICK, as a check.

#include "sound/sound_log.h"
#include "sound/tick_queue.h"

#include <QMetaObject>
#include <QObject>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace quarnel::sound {

namespace {

// A QSoundEffect belongs to a thread with an event loop, and the queue's worker has none: the
// effects live on a thread of their own, and the worker hands each call over and waits for it.
// A QSoundEffect restarts its sound when played again, so each tick that may overlap another
// has an effect of its own, one for each tick that may sound at once.
class QtOutput final : public TickOutput
{
public:
    explicit QtOutput(QUrl source)
        : m_source(std::move(source))
    {}
    ~QtOutput() override
    {
        if (!m_host)
            return;
        // The effects go with their host, on their own thread, as its loop ends.
        m_host->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }
    QtOutput(const QtOutput &) = delete;
    QtOutput &operator=(const QtOutput &) = delete;

    bool open(Finished finished) override
    {
        if (!m_host) {
            m_host = new QObject;
            m_host->moveToThread(&m_thread);
            m_thread.start();
        }
        bool usable = false;
        onEffectThread([&] {
            m_finished = std::move(finished);
            if (m_effects.empty())
                makeEffects();
            usable = std::any_of(m_effects.begin(), m_effects.end(), [](const QSoundEffect *e) {
                return e->status() != QSoundEffect::Error;
            });
        });
        return usable;
    }

    bool start(std::uint32_t id) override
    {
        // The effects load their sound after the first open, asynchronously; a tick asked for
        // meanwhile waits for it within the time a tick may wait at all.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(TickSound::maxDelayMs);
        for (;;) {
            const int changesSeen = statusChanges();
            Play result = Play::NotReady;
            onEffectThread([&] { result = play(id); });
            if (result != Play::NotReady)
                return result == Play::Started;
            std::unique_lock lock(m_statusMutex);
            if (!m_statusChanged.wait_until(lock, deadline,
                                            [&] { return m_statusChanges != changesSeen; }))
                return false;
        }
    }

    void cancel(std::uint32_t id) override
    {
        onEffectThread([&] {
            // stop() tells playingChanged at once, which takes the effect out of m_playing:
            // the effect is found first and stopped after.
            const auto playing = std::ranges::find_if(
                m_playing, [id](const auto &entry) { return entry.second == id; });
            if (playing != m_playing.end())
                playing->first->stop();
        });
    }

private:
    enum class Play { Started, NotReady, Failed };

    template<typename Call>
    void onEffectThread(Call call)
    {
        QMetaObject::invokeMethod(m_host, call, Qt::BlockingQueuedConnection);
    }

    // On the effects' thread.
    void makeEffects()
    {
        for (int i = 0; i < TickSound::maxSounding; ++i) {
            auto *effect = new QSoundEffect(m_host);
            QObject::connect(effect, &QSoundEffect::statusChanged, m_host, [this, effect] {
                if (effect->status() == QSoundEffect::Error && !m_loadFailureLogged) {
                    m_loadFailureLogged = true;
                    qCWarning(soundLog) << "the tick cannot be loaded from" << m_source;
                }
                {
                    const std::lock_guard lock(m_statusMutex);
                    ++m_statusChanges;
                }
                m_statusChanged.notify_all();
            });
            QObject::connect(effect, &QSoundEffect::playingChanged, m_host, [this, effect] {
                if (effect->isPlaying())
                    return;
                const auto ended = m_playing.find(effect);
                if (ended == m_playing.end())
                    return;
                const std::uint32_t id = ended->second;
                m_playing.erase(ended);
                m_finished(id);
            });
            effect->setSource(m_source);
            m_effects.push_back(effect);
        }
    }

    // On the effects' thread. The effect is taken for `id` before it is played, so that
    // whatever play() sets off meanwhile finds it taken.
    Play play(std::uint32_t id)
    {
        bool loading = false;
        for (QSoundEffect *effect : m_effects) {
            if (effect->status() == QSoundEffect::Loading)
                loading = true;
            if (effect->status() != QSoundEffect::Ready || m_playing.contains(effect))
                continue;
            m_playing.emplace(effect, id);
            effect->play();
            if (effect->isPlaying())
                return Play::Started;
            m_playing.erase(effect);
            return Play::Failed;
        }
        return loading ? Play::NotReady : Play::Failed;
    }

    [[nodiscard]] int statusChanges()
    {
        const std::lock_guard lock(m_statusMutex);
        return m_statusChanges;
    }

    QUrl m_source;
    QThread m_thread;
    QObject *m_host = nullptr; // on m_thread; parent of the effects
    // Touched on the effects' thread alone.
    std::vector<QSoundEffect *> m_effects;
    std::map<QSoundEffect *, std::uint32_t> m_playing;
    Finished m_finished;
    bool m_loadFailureLogged = false;
    // Any effect's status changed: a tick waiting for a loaded effect looks again.
    std::mutex m_statusMutex;
    std::condition_variable m_statusChanged;
    int m_statusChanges = 0;
};

} // namespace

std::unique_ptr<TickQueue> createTickSound(const QString &resourcePath)
{
    // ":/assets/tick.wav" is "qrc:/assets/tick.wav" to QSoundEffect.
    return std::make_unique<TickQueue>(
        std::make_unique<QtOutput>(QUrl(QStringLiteral("qrc") + resourcePath)));
}

} // namespace quarnel::sound
