#include "deferred_tick_sound.h"

#include <QCoreApplication>
#include <QPluginLoader>

#include <utility>

namespace quarnel::ui {

DeferredTickSound::DeferredTickSound(QByteArray wavFile, QString modulePath, QObject *parent)
    : QObject(parent)
    , m_wavFile(std::move(wavFile))
    , m_modulePath(std::move(modulePath))
{}

void DeferredTickSound::play()
{
    if (m_player) {
        m_player->play();
        return;
    }
    // Loading maps the module and its libraries (about 8 ms): done from the event loop, like
    // the player's own first connection to the sound server, so that the caller (painting the
    // problem, starting the drill's timer) is not held back by it.
    if (!m_failed && m_playsWaiting++ == 0)
        QMetaObject::invokeMethod(this, &DeferredTickSound::load, Qt::QueuedConnection);
}

void DeferredTickSound::load()
{
    const int plays = std::exchange(m_playsWaiting, 0);
    // QPluginLoader keeps the module loaded for the rest of the run, as long as it is not
    // unloaded explicitly: the player's code must stay mapped while the player lives.
    QPluginLoader loader(m_modulePath);
    QObject *instance = loader.instance();
    auto *factory = qobject_cast<TickSoundFactory *>(instance);
    if (!factory) {
        m_failed = true;
        m_wavFile = {};
        const QString why = instance ? QStringLiteral("%1 is not a tick module").arg(m_modulePath)
                                     : loader.errorString();
        qWarning("Quarnel: no tick sound: %s", qUtf8Printable(why));
        return;
    }
    m_player = factory->createTickSound(m_wavFile, this);
    m_wavFile = {};
    for (int i = 0; i < plays; ++i)
        m_player->play();
}

QString tickModulePath()
{
    return QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(QUARNEL_TICK_MODULE);
}

} // namespace quarnel::ui
