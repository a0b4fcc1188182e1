/*
 * Turns the recorded sound into placed ticks. take sees every sample in order: a sample louder
 * than the threshold marks a rise, and once 450 ms after that rise have arrived, the stretch from
 * 100 ms before it is copied out of a rolling buffer as a segment. ticks later slides the
 * reference tick over each segment and reports where it fits best, with its absolute sample index,
 * its time from the recorder, its match and its gain.
 */
#include "sound_watch.h"

#include "probe_clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using quarnel::test::correlation;
using quarnel::test::dot;
using quarnel::test::samplesPerMs;

constexpr int rate = quarnel::test::tickRate;
constexpr int silenceThreshold = 300; // the tick peaks at about 8500; the null sink is exact 0

} // namespace

SoundWatch::SoundWatch(const std::string &source)
    : m_parec(source)
{
    if (!m_parec.ok()) {
        std::fprintf(stderr, "problem_probe: cannot start parec: %s\n", std::strerror(errno));
        std::exit(1);
    }
}

void SoundWatch::collect()
{
    m_parec.collect(nowMs(), [this](std::int16_t sample) { take(sample); });
}

std::vector<Tick> SoundWatch::ticks(const std::vector<double> &tick) const
{
    std::vector<Tick> found;
    const std::size_t length = tick.size();
    // Only the tick's first 200 ms are compared while searching; the full length is compared once,
    // at the best position.
    const std::size_t head = std::min(length, static_cast<std::size_t>(200 * samplesPerMs));
    for (const Segment &segment : m_segments) {
        // The rise is a few ms into the tick: look from 80 ms before it to 5 ms after.
        const std::size_t rise = static_cast<std::size_t>(100 * samplesPerMs);
        // A segment starts 100 ms before its rise, so the search runs from 20 ms to 105 ms into
        // the segment.
        const std::size_t from = rise - static_cast<std::size_t>(80 * samplesPerMs);
        const std::size_t to = rise + static_cast<std::size_t>(5 * samplesPerMs);
        std::size_t best = from;
        double bestScore = -1;
        for (std::size_t at = from; at < to && at + length <= segment.samples.size(); ++at) {
            const double score = correlation(segment.samples.data() + at, tick.data(), head);
            if (score > bestScore) {
                bestScore = score;
                best = at;
            }
        }
        // If no start fits the whole tick inside the segment, best stays at from and this check
        // drops the segment.
        if (best + length > segment.samples.size())
            continue;
        Tick placed;
        placed.at = segment.first + best;
        placed.ms = m_parec.timeOf(placed.at);
        placed.match = correlation(segment.samples.data() + best, tick.data(), length);
        double tickEnergy = 0;
        for (const double sample : tick)
            tickEnergy += sample * sample;
        // The least-squares scale of the reference to the recording: 1 is the same loudness, 0.5
        // half as loud.
        placed.gain = dot(segment.samples.data() + best, tick.data(), length) / tickEnergy;
        found.push_back(placed);
    }
    return found;
}

void SoundWatch::take(std::int16_t sample)
{
    // m_taken counts every sample since recording began, so index and each segment's first are
    // absolute positions.
    const std::size_t index = m_taken++;
    m_recent.push_back(sample);
    const auto before = static_cast<std::size_t>(100 * samplesPerMs);
    const auto after = static_cast<std::size_t>(450 * samplesPerMs);
    // After a rise, further loud samples are ignored for 1 s, so the tick's own body does not
    // restart it; a second tick within that second is not segmented.
    if (index >= m_armedFrom && std::abs(int{sample}) > silenceThreshold) {
        m_rise = index;
        m_armedFrom = index + static_cast<std::size_t>(1000 * samplesPerMs);
    }
    if (m_rise && index + 1 == *m_rise + after) {
        // A rise in the first 100 ms of the recording starts its segment at sample 0.
        const std::size_t first = *m_rise >= before ? *m_rise - before : 0;
        // A start that has already been trimmed from m_recent yields no segment.
        if (first >= m_recentFirst) {
            const auto offset = static_cast<std::ptrdiff_t>(first - m_recentFirst);
            m_segments.push_back(
                {first, std::vector<std::int16_t>(m_recent.begin() + offset, m_recent.end())});
        }
        m_rise.reset();
    }
    // The buffer is cut back to 2 s only once it holds 4 s, so the erase runs once per 2 s of
    // samples; m_recentFirst keeps the absolute index of its front.
    const auto keep = static_cast<std::size_t>(2 * rate);
    if (m_recent.size() > 2 * keep) {
        const std::size_t drop = m_recent.size() - keep;
        m_recent.erase(m_recent.begin(), m_recent.begin() + static_cast<std::ptrdiff_t>(drop));
        m_recentFirst += drop;
    }
}
