#pragma once

#include "ui/tick_sound.h"
#include "ui/wav_sound.h"

#include <QByteArray>
#include <QObject>

#include <optional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace quarnel::ui {

// Plays an in-memory WAV file through a PulseAudio server's sample cache (PipeWire's
// pipewire-pulse serves it too): the sound is uploaded once, with the first play, and every
// play after that is one small request, which the server answers by playing the sample as a
// stream of its own, mixed with whatever else sounds. So play() returns at once, every play
// is heard whole, overlapping plays overlap, and between ticks nothing runs: no stream stays
// open to be corked, fed or timed (a QAudioSink kept the GUI thread waking every 20 ms and
// Qt's PulseAudio thread some 40 times per tick).
//
// The connection, and its thread, start with the first play. Plays asked for while it is made
// and the sound uploaded are played once it is ready. Without a server, or with a WAV it
// cannot read, play() does nothing; a lost connection is made anew with the next play. A
// server is never started for the player (no autospawn).
//
// The sample stays in the server's cache after the program ends, as the desktop's own event
// sounds do, under a name made from its contents, so that other running copies share it.
class PulseTickPlayer final : public QObject, public TickSound
{
    Q_OBJECT
    // For tests that reach the player inside the tick module, where its type is not theirs.
    Q_PROPERTY(QByteArray sampleName READ sampleName CONSTANT)
    Q_PROPERTY(bool ready READ isReady)

public:
    explicit PulseTickPlayer(QByteArrayView wavFile, QObject *parent = nullptr);
    ~PulseTickPlayer() override;

    void play() override;

    // Plays kept for when the sound is ready; more are dropped (a held-down key repeats Start
    // 30 times a second).
    static constexpr int maxWaiting = 8;

    // The sound is in the server's cache and plays go straight to it.
    [[nodiscard]] bool isReady() const { return m_state == State::Ready; }
    [[nodiscard]] QByteArray sampleName() const { return m_name; }

signals:
    // Connecting or uploading failed, or the connection was lost.
    void failed();

private:
    enum class State { Idle, Connecting, Ready };

    void start();
    void connectToServer();
    void playNow();
    void playFailed();
    void uploaded();
    void lost();
    // With the main loop locked:
    void disconnectFromServer();
    void startUpload();
    void post(void (PulseTickPlayer::*step)());

    static void contextStateChanged(pa_context *context, void *self);
    static void uploadStateChanged(pa_stream *stream, void *self);
    static void uploadWanted(pa_stream *stream, size_t bytes, void *self);
    static void played(pa_context *context, int success, void *self);

    std::optional<PcmSound> m_sound;
    QByteArray m_name;
    State m_state = State::Idle;
    int m_waiting = 0;
    bool m_replayed = false; // the last play failed and was sent again

    // Touched with the main loop locked only; the callbacks run in its thread.
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_upload = nullptr;
    qsizetype m_uploadedBytes = 0;
    quint64 m_generation = 0; // of the connection, counted up as each one is given up
};

} // namespace quarnel::ui
