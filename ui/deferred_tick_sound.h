#pragma once

#include "ui/tick_sound.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace quarnel::ui {

// The tick as the main window plays it: the player lives in the tick module (`modulePath`),
// which is loaded with the first play, from the event loop, and plays every tick asked for
// until then. The sound server's client library and what it pulls in are some 20 shared
// libraries (Qt Multimedia brought 22): loaded with the program they cost every start about
// 8 ms and 3 MB, for a sound that a window never drilling does not need. A module that cannot
// be loaded is reported once on stderr and leaves the drill silent.
class DeferredTickSound final : public QObject, public TickSound
{
    Q_OBJECT

public:
    DeferredTickSound(QByteArray wavFile, QString modulePath, QObject *parent = nullptr);

    void play() override;

    // Whether the module has been loaded and gave a player.
    [[nodiscard]] bool isLoaded() const { return m_player != nullptr; }

private:
    void load();

    QByteArray m_wavFile; // until the player has read it
    QString m_modulePath;
    TickSound *m_player = nullptr; // a child of this object
    int m_playsWaiting = 0;
    bool m_failed = false;
};

// The tick module's path: beside the program, where it is built and installed.
[[nodiscard]] QString tickModulePath();

} // namespace quarnel::ui
