// The tick module: a Qt plugin that the program loads with the first tick.

#include "ui/tick_player.h"
#include "ui/tick_sound.h"

#include <QObject>

namespace quarnel::ui {

class TickModule final : public QObject, public TickSoundFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUARNEL_TICK_SOUND_FACTORY_IID)
    Q_INTERFACES(quarnel::ui::TickSoundFactory)

public:
    TickSound *createTickSound(QByteArrayView wavFile, QObject *parent) override
    {
        return new TickPlayer(wavFile, parent);
    }
};

} // namespace quarnel::ui

#include "tick_module.moc"
