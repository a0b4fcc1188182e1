#pragma once

// What the audio test and the benchmark's problem probe both need to hear the tick: its
// samples, a recording of a sound server's monitor whose every sample has a time on the
// caller's clock, and the measures that match the tick against a recording. Plain C++, so
// that the probe needs no Qt.

#include <sys/types.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::test {

constexpr int tickRate = 22050; // the tick's own rate; the server converts to and fro
constexpr double samplesPerMs = tickRate / 1000.0;

// The samples of a RIFF/WAVE image of 16-bit mono PCM: its "data" chunk. Empty if it has none.
[[nodiscard]] std::vector<double> wavSamples(std::string_view wav);

template<typename A, typename B>
[[nodiscard]] double dot(const A *a, const B *b, std::size_t n)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<double>(a[i]) * static_cast<double>(b[i]);
    return sum;
}

template<typename A, typename B>
[[nodiscard]] double correlation(const A *a, const B *b, std::size_t n)
{
    const double denominator = std::sqrt(dot(a, a, n) * dot(b, b, n));
    return denominator > 0 ? dot(a, b, n) / denominator : 0;
}

// Records a PulseAudio source (a sink's ".monitor") with parec, mono at the tick's rate, in
// 10 ms pieces (QUARNEL_RECORD_LATENCY_MS others: a server whose graph runs as fast as the
// recording asks may lose pieces of it). The caller waits for fd() to be readable and calls
// collect() with the time on its own clock. A sample cannot arrive before the server mixed it, so
// the arrival time less the samples still behind it bounds the time it was mixed from above.
class ParecRecording final
{
public:
    // Starts parec; ok() tells whether it runs.
    explicit ParecRecording(const std::string &source);
    ~ParecRecording();
    ParecRecording(const ParecRecording &) = delete;
    ParecRecording &operator=(const ParecRecording &) = delete;

    [[nodiscard]] bool ok() const { return m_fd >= 0; }
    // Readable when samples have arrived; -1 once parec has ended.
    [[nodiscard]] int fd() const { return m_fd; }
    // Reads what has arrived, at `nowMs`, handing each sample to `take` in order.
    void collect(double nowMs, const std::function<void(std::int16_t)> &take);
    // Ends parec; what it had sent is collected by the next collect().
    void stop();

    [[nodiscard]] std::size_t sampleCount() const { return m_count; }
    // When sample `index` was mixed, at the latest: the tightest bound that the pieces
    // arriving within 500 ms after it give.
    [[nodiscard]] double timeOf(std::size_t index) const;
    // How much of the server's output the recording lacks between samples `from` and `to`:
    // where pieces were lost on the way, the samples after the gap arrive earlier than their
    // count says. Near 0 for an unbroken recording; a process that was not scheduled for
    // the whole 500 ms after `from` can make it look larger, never smaller.
    [[nodiscard]] double lostMs(std::size_t from, std::size_t to) const;
    // The sample mixed at `ms`, near enough to bound a search.
    [[nodiscard]] std::size_t indexAt(double ms) const;

private:
    struct Arrival
    {
        double ms;
        std::size_t samplesSoFar;
    };

    pid_t m_parec = 0;
    int m_fd = -1;
    std::string m_pending;
    std::size_t m_count = 0;
    std::vector<Arrival> m_arrivals;
};

} // namespace quarnel::test
