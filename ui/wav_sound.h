#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace quarnel::ui {

// The samples of a WAV file: signed 16-bit little-endian PCM, channels interleaved.
struct PcmSound
{
    int channels = 1;
    int sampleRate = 0;
    QByteArray samples; // whole frames only

    [[nodiscard]] int bytesPerFrame() const { return channels * 2; }
    [[nodiscard]] qint64 durationMs() const
    {
        return samples.size() / bytesPerFrame() * 1000 / sampleRate;
    }
};

// Reads a RIFF/WAVE image of 16-bit PCM (format tag 1), any rate, one or two channels.
// Anything else, or a file cut short or lying about its sizes, gives nothing.
[[nodiscard]] std::optional<PcmSound> readWav(QByteArrayView file);

} // namespace quarnel::ui
