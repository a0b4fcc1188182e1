// Finds the ticks in a recording of a sound server's monitor (raw 16-bit mono at the tick's
// rate, as parec writes it), for the Windows test, which cannot time its problems on the
// recorder's clock: the strongest match of the tick is taken out of the recording, then the
// next, while one is at least a fifth as loud as the file. For each it prints where it starts,
// its gain and how closely the recording, less the other ticks found, follows the file; a
// whole tick follows it at 0.9 or better.
//   tick_fit TICK.wav RECORDING.raw
#include <tick_recording.h>

#include <algorithm>
#include <cstdio>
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

} // namespace

int main(int argc, char **argv)
{
    using quarnel::test::dot;
    if (argc != 3) {
        std::fprintf(stderr, "usage: tick_fit TICK.wav RECORDING.raw\n");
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
    const double energy = dot(tick.data(), tick.data(), length);

    std::vector<double> rest = recording;
    std::vector<Found> found;
    while (found.size() < 100) {
        double best = 0;
        std::size_t at = 0;
        for (std::size_t offset = 0; offset + length <= rest.size(); ++offset) {
            const double match = dot(&rest[offset], tick.data(), length);
            if (match > best) {
                best = match;
                at = offset;
            }
        }
        const double gain = best / energy;
        if (gain < 0.2)
            break;
        for (std::size_t i = 0; i < length; ++i)
            rest[at + i] -= gain * tick[i];
        found.push_back({at, gain});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.at < b.at; });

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
                    static_cast<double>(tickFound.at) / quarnel::test::samplesPerMs,
                    tickFound.gain, fit);
    }
    std::printf("%zu ticks, %d whole\n", found.size(), whole);
    return 0;
}
