// The tick on Windows and macOS, through Qt Multimedia. No build here plays through it: on
// Linux it compiles only with QUARNEL_QT_TICK, as a check.

#include "sound/tick_sound.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace quarnel::sound {

namespace {

// A QSoundEffect restarts its sound when played again, so each tick that overlaps another
// needs an effect of its own. The effects load the file with the first play, asynchronously;
// plays wait for a loaded, silent effect under TickSound's rule.
class QtTickSound final : public QObject, public TickSound
{
public:
    QtTickSound(QUrl source, QObject *parent)
        : QObject(parent)
        , m_source(std::move(source))
    {}

    void play() override
    {
        if (m_effects.empty()) {
            for (int i = 0; i < maxSounding; ++i) {
                auto *effect = new QSoundEffect(this);
                connect(effect, &QSoundEffect::statusChanged, this, &QtTickSound::serve);
                connect(effect, &QSoundEffect::playingChanged, this, &QtTickSound::serve);
                effect->setSource(m_source);
                m_effects.push_back(effect);
            }
        }
        if (m_waiting.size() < std::size_t{maxSounding}) {
            m_waiting.emplace_back();
            m_waiting.back().start();
        }
        serve();
    }

private:
    void serve()
    {
        while (!m_waiting.empty()) {
            if (m_waiting.front().hasExpired(maxDelayMs)) {
                m_waiting.pop_front();
                continue;
            }
            const auto free = std::ranges::find_if(m_effects, [](const QSoundEffect *effect) {
                return effect->status() == QSoundEffect::Ready && !effect->isPlaying();
            });
            if (free == m_effects.end())
                return;
            (*free)->play();
            m_waiting.pop_front();
        }
    }

    QUrl m_source;
    std::vector<QSoundEffect *> m_effects; // children of this object
    std::deque<QElapsedTimer> m_waiting;   // since each waiting play was asked for
};

} // namespace

TickSound *createTickSound(const QString &resourcePath, QObject *parent)
{
    // ":/assets/tick.wav" is "qrc:/assets/tick.wav" to QSoundEffect.
    return new QtTickSound(QUrl(QStringLiteral("qrc") + resourcePath), parent);
}

} // namespace quarnel::sound
