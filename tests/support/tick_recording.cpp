/*
 * Reads the 16-bit PCM samples out of a WAVE image, and records a PulseAudio source through a
 * parec child process whose stdout is a pipe. The constructor starts parec. Each collect() reads
 * what the pipe holds, hands whole samples to the caller, and notes the caller's time beside the
 * running sample count. timeOf, lostMs and indexAt derive mixing times only from those arrival
 * notes. stop() reaps the child but leaves the pipe open, so a later collect() still drains what
 * parec had sent; the destructor stops the child and then closes the pipe.
 */
#include "tick_recording.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

extern char **environ;

namespace quarnel::test {

namespace {

// Little-endian: the loop starts at the highest byte and shifts each lower byte in, so the bytes
// 10 00 00 00 give 16.
std::uint32_t le32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8U | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Low byte first, then reinterpreted as signed, so the bytes FF FF give -1.
std::int16_t le16(std::string_view bytes, std::size_t at)
{
    const auto value = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                                  static_cast<unsigned char>(bytes[at + 1]) << 8U);
    return static_cast<std::int16_t>(value);
}

// An unset or empty variable falls back to 10 ms pieces.
std::string latencyMs()
{
    const char *chosen = std::getenv("QUARNEL_RECORD_LATENCY_MS");
    return chosen != nullptr && *chosen != '\0' ? chosen : "10";
}

} // namespace

std::vector<double> wavSamples(std::string_view wav)
{
    std::vector<double> samples;
    // RIFF, then chunks: find "data".
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::size_t size = le32(wav, at + 4);
        if (wav.substr(at, 4) == "data") {
            // A data chunk that claims more than the image holds is cut at the image's end, and an
            // odd last byte is ignored.
            const std::size_t end = std::min(wav.size(), at + 8 + size);
            for (std::size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(le16(wav, i));
            break;
        }
        at += 8 + size + (size & 1U);
    }
    return samples;
}

ParecRecording::ParecRecording(const std::string &source)
{
    std::array<int, 2> pipeFds{};
    // Both ends are close-on-exec, so the child keeps only the copy that adddup2 puts on its
    // stdout, which dup2 leaves open across exec. If pipe2 fails, m_fd stays -1 and ok() is false.
    if (pipe2(pipeFds.data(), O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> args{"parec",
                                  "--device=" + source,
                                  "--raw",
                                  "--format=s16le",
                                  "--channels=1",
                                  "--rate=" + std::to_string(tickRate),
                                  "--latency-msec=" + latencyMs()};
    // argv points into the strings of args, so args must outlive the posix_spawn call.
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const bool spawned =
        posix_spawn(&m_parec, "/usr/bin/parec", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that read() returns 0 once parec exits; otherwise the
    // parent's own copy would keep the pipe open.
    close(pipeFds[1]);
    if (spawned)
        m_fd = pipeFds[0];
    else
        close(pipeFds[0]);
}

ParecRecording::~ParecRecording()
{
    stop();
    if (m_fd >= 0)
        close(m_fd);
}

void ParecRecording::stop()
{
    // A pid of 0 means no child. Resetting it after waitpid makes a second stop(), such as the
    // destructor's, do nothing.
    if (m_parec > 0) {
        kill(m_parec, SIGTERM);
        waitpid(m_parec, nullptr, 0);
        m_parec = 0;
    }
}

void ParecRecording::collect(double nowMs, const std::function<void(std::int16_t)> &take)
{
    if (m_fd < 0)
        return;
    std::array<char, 16384> buffer{};
    // One read per call, up to 16 KiB; the fd is not made non-blocking, so the caller waits for it
    // to be readable first.
    const ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
    if (got <= 0) {
        // End of file or a hard error closes the pipe and ok() turns false; EINTR and EAGAIN leave
        // it for the next call.
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            close(m_fd);
            m_fd = -1;
        }
        return;
    }
    m_pending.append(buffer.data(), static_cast<std::size_t>(got));
    // An odd trailing byte waits in m_pending for its partner: 5 pending bytes give two samples
    // and keep one byte.
    const std::size_t whole = m_pending.size() & ~std::size_t{1};
    for (std::size_t i = 0; i < whole; i += 2)
        take(le16(m_pending, i));
    m_count += whole / 2;
    m_pending.erase(0, whole);
    if (whole > 0)
        m_arrivals.push_back({nowMs, m_count});
}

double ParecRecording::timeOf(std::size_t index) const
{
    // Finds the first read that contained sample `index`, the first whose running count exceeds
    // it. Past the last arrival the result is infinity.
    auto arrival = std::lower_bound(
        m_arrivals.begin(), m_arrivals.end(), index + 1,
        [](const Arrival &a, std::size_t count) { return a.samplesSoFar < count; });
    double best = std::numeric_limits<double>::infinity();
    for (; arrival != m_arrivals.end(); ++arrival) {
        const double behind = static_cast<double>(arrival->samplesSoFar - index) / samplesPerMs;
        if (behind > 500)
            break;
        // Example: sample 0 in a read at 100 ms that brought the count to 441 is 20 ms behind,
        // which bounds it at 80 ms.
        best = std::min(best, arrival->ms - behind);
    }
    return best;
}

double ParecRecording::lostMs(std::size_t from, std::size_t to) const
{
    const auto origin = [this](std::size_t index) {
        // The origin is the sample's time less its place in the count. It stays constant while
        // nothing is lost: if 100 ms go missing, sample 2205 gets timeOf 280 instead of 180, and
        // the result is 100.
        return timeOf(index) - static_cast<double>(index) / samplesPerMs;
    };
    return origin(to) - origin(from);
}

std::size_t ParecRecording::indexAt(double ms) const
{
    // With no arrivals, firstAt stays infinite and the clamp below returns 0.
    double firstAt = std::numeric_limits<double>::infinity();
    for (const Arrival &arrival : m_arrivals)
        firstAt = std::min(firstAt,
                           arrival.ms - static_cast<double>(arrival.samplesSoFar) / samplesPerMs);
    // Example: firstAt 80 and ms 180 give index 2205, clamped to at most the samples recorded.
    const double index = (ms - firstAt) * samplesPerMs;
    return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(m_count)));
}

} // namespace quarnel::test
