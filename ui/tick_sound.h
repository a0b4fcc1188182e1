#pragma once

#include <QByteArrayView>
#include <QtPlugin>

class QObject;

namespace quarnel::ui {

// Plays the tick: play() returns at once, and a play while an earlier one still sounds
// overlaps it.
class TickSound
{
public:
    virtual ~TickSound() = default;
    virtual void play() = 0;

protected:
    TickSound() = default;
    TickSound(const TickSound &) = default;
    TickSound &operator=(const TickSound &) = default;
};

// The entry point of the tick module, the plugin that holds the player and with it the
// program's only use of a sound server's client library.
class TickSoundFactory
{
public:
    virtual ~TickSoundFactory() = default;
    // A player of `wavFile` (read at once; the bytes need not outlive the call), owned by
    // `parent`.
    [[nodiscard]] virtual TickSound *createTickSound(QByteArrayView wavFile, QObject *parent) = 0;

protected:
    TickSoundFactory() = default;
    TickSoundFactory(const TickSoundFactory &) = default;
    TickSoundFactory &operator=(const TickSoundFactory &) = default;
};

} // namespace quarnel::ui

#define QUARNEL_TICK_SOUND_FACTORY_IID "org.quarnel.Quarnel.TickSoundFactory/1"
Q_DECLARE_INTERFACE(quarnel::ui::TickSoundFactory, QUARNEL_TICK_SOUND_FACTORY_IID)
