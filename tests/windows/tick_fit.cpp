// Finds the ticks in a recording of a sound server's monitor (raw 16-bit mono at the tick's
// rate, as parec writes it), for the Windows test, which cannot time its problems on the
// recorder's clock: the strongest match of the tick is taken out of the recording, then the
// next, while one is at least a fifth as loud as the file. For each it prints where it starts,
// its gain and how closely the recording, less the other ticks found, follows the file; a
// whole tick follows it at 0.9 or better.
// Given the times the ticks were played (ms, on any clock), each is looked for instead within
// 80 ms of its place relative to the first, with the others found taken out, over a few
// rounds: ticks that overlap in step with the tone's period are told apart that way.
//   tick_fit TICK.wav RECORDING.raw [PLAYED_MS...]
#include <tick_recording.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string readFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Found
{
    std::size_t at;
    double gain;
};

// The best place and gain for the tick in `rest` from `first` to `last`.
Found bestIn(const std::vector<double> &rest, const std::vector<double> &tick, std::size_t first,
             std::size_t last)
{
    const std::size_t length = tick.size();
    Found best{first, 0};
    double bestMatch = 0;
    for (std::size_t offset = first; offset <= last && offset + length <= rest.size(); ++offset) {
        const double match = quarnel::test::dot(&rest[offset], tick.data(), length);
        if (match > bestMatch) {
            bestMatch = match;
            best.at = offset;
        }
    }
    best.gain = bestMatch / quarnel::test::dot(tick.data(), tick.data(), length);
    return best;
}

void takeOut(std::vector<double> &samples, const std::vector<double> &tick, const Found &found,
             double sign)
{
    for (std::size_t i = 0; i < tick.size(); ++i)
        samples[found.at + i] -= sign * found.gain * tick[i];
}

} // namespace

int main(int argc, char **argv)
{
    using quarnel::test::dot;
    if (argc < 3) {
        std::fprintf(stderr, "usage: tick_fit TICK.wav RECORDING.raw [PLAYED_MS...]\n");
        return 2;
    }
    const std::vector<double> tick = quarnel::test::wavSamples(readFile(argv[1]));
    const std::string raw = readFile(argv[2]);
    std::vector<double> recording(raw.size() / 2);
    for (std::size_t i = 0; i < recording.size(); ++i) {
        const auto low = static_cast<unsigned char>(raw[2 * i]);
        const auto high = static_cast<unsigned char>(raw[2 * i + 1]);
        recording[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
    }
    const std::size_t length = tick.size();
    if (length == 0 || recording.size() < length) {
        std::printf("0 ticks, 0 whole\n");
        return 0;
    }
    std::vector<double> rest = recording;
    std::vector<Found> found;
    while (found.size() < 100) {
        const Found next = bestIn(rest, tick, 0, rest.size() - length);
        if (next.gain < 0.2)
            break;
        takeOut(rest, tick, next, 1);
        found.push_back(next);
    }
    if (argc > 3 && !found.empty()) {
        // The first tick heard is the first played; the others are looked for near their places.
        const std::size_t first =
            std::min_element(found.begin(), found.end(), [](const Found &a, const Found &b) {
                return a.at < b.at;
            })->at;
        const double firstPlayed = std::atof(argv[3]);
        const auto reach = static_cast<std::size_t>(80 * quarnel::test::samplesPerMs);
        std::vector<std::size_t> places;
        for (int i = 3; i < argc; ++i) {
            const double offset = (std::atof(argv[i]) - firstPlayed) * quarnel::test::samplesPerMs;
            places.push_back(first + static_cast<std::size_t>(std::max(0.0, offset)));
        }
        found.assign(places.size(), Found{0, 0});
        rest = recording;
        for (int round = 0; round < 4; ++round) {
            for (std::size_t k = 0; k < places.size(); ++k) {
                takeOut(rest, tick, found[k], -1);
                const std::size_t from = places[k] > reach ? places[k] - reach : 0;
                found[k] = bestIn(rest, tick, from, places[k] + reach);
                takeOut(rest, tick, found[k], 1);
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found &a, const Found &b) { return a.at < b.at; });

    int whole = 0;
    for (const Found &tickFound : found) {
        std::vector<double> alone(recording.begin() + static_cast<std::ptrdiff_t>(tickFound.at),
                                  recording.begin() +
                                      static_cast<std::ptrdiff_t>(tickFound.at + length));
        for (const Found &other : found) {
            if (&other == &tickFound)
                continue;
            for (std::size_t i = 0; i < length; ++i) {
                const std::size_t j = tickFound.at + i;
                if (j >= other.at && j - other.at < length)
                    alone[i] -= other.gain * tick[j - other.at];
            }
        }
        const double fit = quarnel::test::correlation(alone.data(), tick.data(), length);
        whole += fit >= 0.9 ? 1 : 0;
        std::printf("tick at %8.1f ms: gain %.3f, correlation %.4f\n",
                    static_cast<double>(tickFound.at) / quarnel::test::samplesPerMs, tickFound.gain,
                    fit);
    }
    std::printf("%zu ticks, %d whole\n", found.size(), whole);
    return 0;
}
