#pragma once

#include <tick_recording.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Tick
{
    std::size_t at = 0; // the tick's first sample in the recording
    double ms = 0;      // when the server mixed it, at the latest
    double match = 0;   // correlation with the tick over its whole length
    double gain = 0;    // 1: as loud as the file
};

// When each tick sounds: parec records the source (the sink's monitor) at the tick's own rate
// in 10 ms pieces, and each piece is timestamped as it arrives, on the probe's clock. A sample
// cannot arrive before the server has mixed it, so arrival time minus the samples still behind
// it bounds the time it was mixed from above; the tightest bound over the pieces that follow
// it is taken. A tick is found where the recording first rises from silence and placed exactly
// by matching the tick's own samples against it. Ends the probe when parec cannot start.
class SoundWatch final
{
public:
    explicit SoundWatch(const std::string &source);

    [[nodiscard]] int fd() const { return m_parec.fd(); }
    [[nodiscard]] std::size_t sampleCount() const { return m_parec.sampleCount(); }

    void collect();
    void stop() { m_parec.stop(); }

    // Places every tick found by matching `tick` against the recording.
    [[nodiscard]] std::vector<Tick> ticks(const std::vector<double> &tick) const;

private:
    struct Segment
    {
        std::size_t first = 0; // index of samples[0] in the whole recording
        std::vector<std::int16_t> samples;
    };

    // Keeps the last few seconds; cuts out a segment around every rise from silence.
    void take(std::int16_t sample);

    quarnel::test::ParecRecording m_parec;
    std::size_t m_taken = 0;
    std::vector<std::int16_t> m_recent;
    std::size_t m_recentFirst = 0;
    std::size_t m_armedFrom = 0;
    std::optional<std::size_t> m_rise;
    std::vector<Segment> m_segments;
};
