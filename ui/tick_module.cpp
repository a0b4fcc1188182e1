// The tick module: a Qt plugin that the program loads with the first tick.

#include "ui/tick_sound.h"

#ifdef QUARNEL_TICK_PULSEAUDIO
#include "ui/pulse_tick_player.h"
#else
#include "ui/tick_player.h"
#endif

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
#ifdef QUARNEL_TICK_PULSEAUDIO
        return new PulseTickPlayer(wavFile, parent);
#else
        return new TickPlayer(wavFile, parent);
#endif
    }
};

} // namespace quarnel::ui

#include "tick_module.moc"
