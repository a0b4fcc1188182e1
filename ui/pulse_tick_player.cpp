/*
 * Plays a short tick through a PulseAudio server by uploading it once into the server's sample
 * cache and then asking for it by name for each play. Connecting and uploading run on a threaded
 * main loop whose callbacks post their follow-up steps back to the player's thread, tagged with a
 * generation so that steps of a connection given up since are dropped. The state goes from Idle to
 * Connecting on the first play and to Ready once the upload ends; plays asked for meanwhile are
 * counted and made then. Any loss returns to Idle and emits failed(), and a play the server
 * refuses is retried once over a fresh connection.
 */
#include "pulse_tick_player.h"

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/scache.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quarnel::ui {

namespace {

// The same sound gives the same name in every process (qHash is seeded per process).
QByteArray nameFor(const PcmSound &sound)
{
    std::uint64_t hash = 14695981039346656037ULL; // 64-bit FNV-1a
    const auto mix = [&hash](QByteArrayView bytes) {
        for (const char byte : bytes) {
            hash ^= static_cast<unsigned char>(byte);
            hash *= 1099511628211ULL;
        }
    };
    // The commas keep the fields apart: 1 channel at 44100 Hz hashes as "1,44100," and its digits
    // cannot run into the next field's.
    mix(QByteArray::number(sound.channels) + ',' + QByteArray::number(sound.sampleRate) + ',');
    mix(sound.samples);
    // Printed as lowercase hexadecimal, up to 16 digits after the prefix.
    return "quarnel-tick-" + QByteArray::number(static_cast<qulonglong>(hash), 16);
}

// The caller owns the list and must free it with pa_proplist_free, as both callers do right after
// use; the media name is set only when one is given.
pa_proplist *properties(const char *mediaName)
{
    pa_proplist *list = pa_proplist_new();
    pa_proplist_sets(list, PA_PROP_APPLICATION_NAME, "Quarnel");
    pa_proplist_sets(list, PA_PROP_APPLICATION_ID, "org.quarnel.Quarnel");
    pa_proplist_sets(list, PA_PROP_APPLICATION_ICON_NAME, "org.quarnel.Quarnel");
    if (mediaName)
        pa_proplist_sets(list, PA_PROP_MEDIA_NAME, mediaName);
    return list;
}

// Holds the threaded main loop's lock for one scope; calls into the context and streams from the
// player's thread go under it, since the loop's thread runs the callbacks that touch the same
// objects.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

} // namespace

PulseTickPlayer::PulseTickPlayer(QByteArrayView wavFile, QObject *parent)
    : QObject(parent)
    , m_sound(readWav(wavFile))
{
    // A WAV without samples counts as no sound, so play() does nothing rather than upload an empty
    // sample.
    if (m_sound && m_sound->samples.isEmpty())
        m_sound.reset();
    if (m_sound)
        m_name = nameFor(*m_sound);
}

PulseTickPlayer::~PulseTickPlayer()
{
    if (!m_loop)
        return;
    {
        // Callbacks are cleared under the lock before the loop stops, so none reaches a player
        // being destroyed; the stop comes after the lock is released, as it waits for the loop's
        // thread.
        LoopLock lock(m_loop);
        disconnectFromServer();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseTickPlayer::play()
{
    if (!m_sound)
        return;
    // Each new play allows one retry again; playFailed uses it up.
    m_replayed = false;
    start();
}

void PulseTickPlayer::start()
{
    switch (m_state) {
    case State::Ready:
        playNow();
        break;
    case State::Connecting:
        // The first play set 1 and each further one adds one, never past maxWaiting; all of them
        // are played when the upload ends.
        m_waiting = std::min(m_waiting + 1, maxWaiting);
        break;
    case State::Idle:
        m_waiting = 1;
        connectToServer();
        break;
    }
}

void PulseTickPlayer::connectToServer()
{
    if (!m_loop) {
        m_loop = pa_threaded_mainloop_new();
        // A loop made but not started is freed at once, so m_loop is either null or running.
        if (m_loop && pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
        }
        if (!m_loop) {
            m_waiting = 0;
            emit failed();
            return;
        }
    }
    bool connecting = false;
    {
        LoopLock lock(m_loop);
        pa_proplist *props = properties(nullptr);
        // The loop's thread is already running, so the context is made and connected under the
        // lock; contextStateChanged may run as soon as the connection starts.
        m_context =
            pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Quarnel", props);
        pa_proplist_free(props);
        if (m_context) {
            pa_context_set_state_callback(m_context, &PulseTickPlayer::contextStateChanged, this);
            // PA_CONTEXT_NOAUTOSPAWN starts no server for the tick; without a running one the
            // failure shows here or later through the state callback.
            connecting =
                pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        }
        if (!connecting)
            disconnectFromServer();
    }
    if (!connecting) {
        m_waiting = 0;
        emit failed();
        return;
    }
    m_state = State::Connecting;
}

void PulseTickPlayer::disconnectFromServer()
{
    // Whatever the old connection's callbacks have posted is out of date from here on.
    ++m_generation;
    if (m_upload) {
        pa_stream_set_state_callback(m_upload, nullptr, nullptr);
        pa_stream_set_write_callback(m_upload, nullptr, nullptr);
        // A stream is disconnected only while creating or ready; one already failed or terminated
        // is just released.
        if (pa_stream_get_state(m_upload) == PA_STREAM_CREATING ||
            pa_stream_get_state(m_upload) == PA_STREAM_READY)
            pa_stream_disconnect(m_upload);
        pa_stream_unref(m_upload);
        m_upload = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

void PulseTickPlayer::post(void (PulseTickPlayer::*step)())
{
    // Runs in the main loop's thread, locked: the step itself runs on the player's thread,
    // unless the connection it belongs to has been given up by then.
    QMetaObject::invokeMethod(
        this,
        [this, step, generation = m_generation] {
            if (generation == m_generation)
                (this->*step)();
        },
        Qt::QueuedConnection);
}

void PulseTickPlayer::contextStateChanged(pa_context *context, void *self)
{
    auto *player = static_cast<PulseTickPlayer *>(self);
    // Calls from a context already replaced are ignored.
    if (context != player->m_context)
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // Called directly, in the loop's thread, which holds the lock here, so startUpload's
        // stream calls take no LoopLock of their own.
        player->startUpload();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        player->post(&PulseTickPlayer::lost);
        break;
    default:
        break;
    }
}

void PulseTickPlayer::startUpload()
{
    // The bytes are declared signed 16-bit little-endian; rate and channel count come from the
    // WAV.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_sound->sampleRate),
                              static_cast<std::uint8_t>(m_sound->channels)};
    // The stream's name is the name the sample gets in the cache.
    pa_proplist *props = properties("Quarnel tick");
    m_upload = pa_stream_new_with_proplist(m_context, m_name.constData(), &spec, nullptr, props);
    pa_proplist_free(props);
    // Reset for each upload, since each new connection sends the sample from its first byte.
    m_uploadedBytes = 0;
    if (m_upload) {
        pa_stream_set_state_callback(m_upload, &PulseTickPlayer::uploadStateChanged, this);
        pa_stream_set_write_callback(m_upload, &PulseTickPlayer::uploadWanted, this);
        if (pa_stream_connect_upload(m_upload, static_cast<size_t>(m_sound->samples.size())) >= 0)
            return;
    }
    // A stream that cannot be made or connected ends the connection through lost() on the player's
    // thread.
    post(&PulseTickPlayer::lost);
}

void PulseTickPlayer::uploadWanted(pa_stream *stream, size_t bytes, void *self)
{
    auto *player = static_cast<PulseTickPlayer *>(self);
    if (stream != player->m_upload)
        return;
    const QByteArray &samples = player->m_sound->samples;
    // With 4000 sample bytes and 3000 sent, 1000 are left; a request for 4096 then sends only
    // those 1000.
    const auto left = static_cast<size_t>(samples.size() - player->m_uploadedBytes);
    const size_t now = std::min(bytes, left);
    // Without a free function the server's library copies the bytes before it returns.
    if (now > 0 && pa_stream_write(stream, samples.constData() + player->m_uploadedBytes, now,
                                   nullptr, 0, PA_SEEK_RELATIVE) == 0)
        player->m_uploadedBytes += static_cast<qsizetype>(now);
    // The upload is finished once, on the write that reaches the end; later requests find nothing
    // left, send nothing and skip this.
    if (player->m_uploadedBytes == samples.size() && now > 0)
        pa_stream_finish_upload(stream);
}

void PulseTickPlayer::uploadStateChanged(pa_stream *stream, void *self)
{
    auto *player = static_cast<PulseTickPlayer *>(self);
    if (stream != player->m_upload)
        return;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_TERMINATED: // a finished upload ends so
        // A terminated stream is a success only if every byte went up; anything less ended early.
        player->post(player->m_uploadedBytes == player->m_sound->samples.size()
                         ? &PulseTickPlayer::uploaded
                         : &PulseTickPlayer::lost);
        break;
    case PA_STREAM_FAILED:
        player->post(&PulseTickPlayer::lost);
        break;
    default:
        break;
    }
}

void PulseTickPlayer::uploaded()
{
    {
        LoopLock lock(m_loop);
        // Callbacks are cleared before the reference is dropped, so none can arrive for a released
        // stream.
        pa_stream_set_state_callback(m_upload, nullptr, nullptr);
        pa_stream_set_write_callback(m_upload, nullptr, nullptr);
        pa_stream_unref(m_upload);
        m_upload = nullptr;
    }
    m_state = State::Ready;
    // Taken and cleared first, so plays asked for while these run are counted afresh; the loop
    // stops early if a playNow loses the connection and the state falls back to Idle.
    const int plays = std::exchange(m_waiting, 0);
    for (int i = 0; i < plays && m_state == State::Ready; ++i)
        playNow();
}

void PulseTickPlayer::lost()
{
    {
        LoopLock lock(m_loop);
        disconnectFromServer();
    }
    m_state = State::Idle;
    m_waiting = 0;
    emit failed();
}

void PulseTickPlayer::playNow()
{
    bool sent = false;
    {
        LoopLock lock(m_loop);
        if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            if (pa_operation *op =
                    pa_context_play_sample(m_context, m_name.constData(), nullptr, PA_VOLUME_NORM,
                                           &PulseTickPlayer::played, this)) {
                pa_operation_unref(op);
                sent = true;
            }
        }
    }
    // The connection went in the meantime; its own report may still be on its way.
    if (!sent)
        lost();
}

void PulseTickPlayer::played(pa_context *context, int success, void *self)
{
    auto *player = static_cast<PulseTickPlayer *>(self);
    // Successes, and reports from an older context, are ignored.
    if (context == player->m_context && !success)
        player->post(&PulseTickPlayer::playFailed);
}

void PulseTickPlayer::playFailed()
{
    // The sample is no longer in the cache (something removed it, or the server restarted
    // under the same connection), or there is no sink to play it on. Connecting and uploading
    // afresh brings the tick back a few milliseconds late; if that fails too, the tick is
    // dropped rather than tried again and again.
    lost();
    // m_replayed is set before start(), so if the fresh connection also fails to play, this second
    // call does not start again.
    if (!std::exchange(m_replayed, true))
        start();
}

} // namespace quarnel::ui
