// Watches a running drill from outside: when each problem appears on the screen, when each
// tick sounds, and what the program costs meanwhile.
//
//   problem_probe --pid PID --seconds S [--window WID --region X,Y,W,H] [--period-ms MS]
//                 [--source PULSE_SOURCE --tick WAV] [--click COMMAND] [--rss-every SECONDS]
//                 [--pulse-pid PID] [--peer-pid PID] [--log FILE]
//
// Problems are watched on the screen (screen_watch.h), ticks in the sound server's recording
// (sound_watch.h), both on the probe's one clock.
//
// With --click, COMMAND is started once the probe watches and records (it should press
// Start), and S seconds are counted from the first problem; without it, from the probe's
// start. CPU is the program's utime + stime (/proc/PID/stat) over those S seconds, and the
// same for --pulse-pid (the sound server) and --peer-pid (a program to compare with). The probe
// keeps watching one more second, for the last problem and its tick.
//
// Prints one line of key=value figures; --log FILE gets every problem, tick and memory sample.
#include "probe_clock.h"
#include "proc_status.h"
#include "screen_watch.h"
#include "sound_watch.h"

#include <tick_recording.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int rate = quarnel::test::tickRate;

struct Options
{
    int pid = 0;
    double seconds = 60;
    xcb_window_t window = 0;
    std::array<int, 4> region{};
    double periodMs = 2000;
    std::string source;
    std::string tickWav;
    std::string click;
    double rssEverySeconds = 0;
    int pulsePid = 0;
    int peerPid = 0; // a program whose CPU over the same interval is the comparison
    std::string log;
};

[[noreturn]] void usage()
{
    std::fprintf(
        stderr, "usage: problem_probe --pid PID --seconds S [--window WID --region "
                "X,Y,W,H] [--period-ms MS] [--source SOURCE --tick WAV] [--click "
                "COMMAND] [--rss-every SECONDS] [--pulse-pid PID] [--peer-pid PID] [--log FILE]\n");
    std::exit(2);
}

Options parse(int argc, char *argv[])
{
    Options options;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            usage();
        const std::string_view name = argv[i];
        const char *value = argv[i + 1];
        if (name == "--pid")
            options.pid = std::atoi(value);
        else if (name == "--seconds")
            options.seconds = std::atof(value);
        else if (name == "--window")
            options.window = static_cast<xcb_window_t>(std::strtoul(value, nullptr, 0));
        else if (name == "--region") {
            if (std::sscanf(value, "%d,%d,%d,%d", &options.region[0], &options.region[1],
                            &options.region[2], &options.region[3]) != 4)
                usage();
        } else if (name == "--period-ms")
            options.periodMs = std::atof(value);
        else if (name == "--source")
            options.source = value;
        else if (name == "--tick")
            options.tickWav = value;
        else if (name == "--click")
            options.click = value;
        else if (name == "--rss-every")
            options.rssEverySeconds = std::atof(value);
        else if (name == "--pulse-pid")
            options.pulsePid = std::atoi(value);
        else if (name == "--peer-pid")
            options.peerPid = std::atoi(value);
        else if (name == "--log")
            options.log = value;
        else
            usage();
    }
    if (options.pid <= 0 || options.seconds <= 0 ||
        options.source.empty() != options.tickWav.empty())
        usage();
    return options;
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// --- figures ---------------------------------------------------------------------------------

struct Summary
{
    double median = NAN;
    double min = NAN;
    double max = NAN;
};

Summary summarize(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void spawnShell(const std::string &command)
{
    pid_t pid = 0;
    std::string copy = command;
    std::array<char *, 4> argv{const_cast<char *>("sh"), const_cast<char *>("-c"), copy.data(),
                               nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "problem_probe: cannot run the click command\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parse(argc, argv);
    std::signal(SIGCHLD, SIG_DFL);
    std::ofstream log;
    if (!options.log.empty()) {
        log.open(options.log);
        // Times reach millions of milliseconds in a soak: keep their fractions.
        log << std::fixed << std::setprecision(3);
    }

    std::unique_ptr<SoundWatch> sound;
    std::vector<double> tick;
    if (!options.source.empty()) {
        tick = quarnel::test::wavSamples(readFile(options.tickWav));
        if (tick.empty()) {
            std::fprintf(stderr, "problem_probe: no samples in %s\n", options.tickWav.c_str());
            return 1;
        }
        sound = std::make_unique<SoundWatch>(options.source);
    }
    std::unique_ptr<ScreenWatch> screen;
    if (options.window != 0)
        screen = std::make_unique<ScreenWatch>(options.window, options.region);

    std::vector<double> problems;
    std::vector<std::pair<double, long>> memory;

    // One loop for both watches, so that every time is taken as soon as its news arrives.
    const auto waitOnce = [&](double untilMs) {
        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        if (screen)
            fds[count++] = {screen->fd(), POLLIN, 0};
        if (sound && sound->fd() >= 0)
            fds[count++] = {sound->fd(), POLLIN, 0};
        const double left = untilMs - nowMs();
        if (left <= 0)
            return;
        poll(fds.data(), count, static_cast<int>(std::ceil(std::min(left, 1000.0))));
        for (nfds_t i = 0; i < count; ++i)
            if (sound && fds[i].fd == sound->fd() && fds[i].revents != 0)
                sound->collect();
        if (screen)
            if (const auto changed = screen->collect())
                problems.push_back(*changed);
    };

    // Sound first, so the first problem's tick is heard in full.
    if (sound) {
        while (sound->sampleCount() < static_cast<std::size_t>(rate / 4) && nowMs() < 10000)
            waitOnce(10000);
        if (sound->sampleCount() == 0) {
            std::fprintf(stderr, "problem_probe: nothing recorded from %s\n",
                         options.source.c_str());
            return 1;
        }
    }

    double originMs = nowMs();
    if (!options.click.empty()) {
        problems.clear();
        spawnShell(options.click);
        while (problems.empty() && nowMs() < originMs + 10000)
            waitOnce(originMs + 10000);
        if (problems.empty()) {
            std::fprintf(stderr, "problem_probe: no problem appeared after the click\n");
            return 1;
        }
        originMs = problems.front();
    }
    const double cpuAtOrigin = processCpuMs(options.pid);
    const double pulseAtOrigin = processCpuMs(options.pulsePid);
    const double peerAtOrigin = processCpuMs(options.peerPid);
    const std::map<std::string, double> threadsAtOrigin = threadCpuMs(options.pid);

    const double endMs = originMs + options.seconds * 1000;
    double nextMemoryMs = originMs;
    double cpuMs = NAN;
    double pulseMs = NAN;
    double peerMs = NAN;
    std::map<std::string, double> threadsAtEnd;
    while (nowMs() < endMs + 1000) {
        double until = endMs + 1000;
        if (std::isnan(cpuMs))
            until = std::min(until, endMs);
        if (options.rssEverySeconds > 0)
            until = std::min(until, nextMemoryMs);
        waitOnce(until);
        const double now = nowMs();
        if (std::isnan(cpuMs) && now >= endMs) {
            cpuMs = processCpuMs(options.pid) - cpuAtOrigin;
            pulseMs = processCpuMs(options.pulsePid) - pulseAtOrigin;
            peerMs = processCpuMs(options.peerPid) - peerAtOrigin;
            threadsAtEnd = threadCpuMs(options.pid);
        }
        if (options.rssEverySeconds > 0 && now >= nextMemoryMs) {
            memory.emplace_back(now - originMs, residentKilobytes(options.pid));
            nextMemoryMs += options.rssEverySeconds * 1000;
        }
        if (kill(options.pid, 0) != 0) {
            std::fprintf(stderr, "problem_probe: the program has ended\n");
            return 1;
        }
    }
    if (sound)
        sound->stop();

    const double wallMs = options.seconds * 1000;
    std::printf("cpu_ms=%.0f cpu_pct=%.3f", cpuMs, 100 * cpuMs / wallMs);
    if (options.pulsePid > 0)
        std::printf(" pulse_cpu_pct=%.3f", 100 * pulseMs / wallMs);
    if (options.peerPid > 0)
        std::printf(" peer_cpu_pct=%.3f", 100 * peerMs / wallMs);
    for (const auto &[thread, ms] : threadsAtEnd) {
        const auto before = threadsAtOrigin.find(thread);
        const double used = ms - (before == threadsAtOrigin.end() ? 0 : before->second);
        if (log.is_open())
            log << "thread " << thread << " cpu_ms " << used << "\n";
    }

    if (screen) {
        // Problems up to the end of the counted time, and the one just at its end.
        std::erase_if(problems, [&](double ms) { return ms > endMs + options.periodMs / 2; });
        std::vector<double> periodErrors;
        for (std::size_t i = 1; i < problems.size(); ++i)
            periodErrors.push_back(std::abs(problems[i] - problems[i - 1] - options.periodMs));
        const Summary period = summarize(periodErrors);
        std::printf(" problems=%zu period_err_median_ms=%.2f period_err_max_ms=%.2f",
                    problems.size(), period.median, period.max);
        for (std::size_t i = 0; i < problems.size(); ++i)
            if (log.is_open())
                log << "problem " << i + 1 << " at_ms " << problems[i] - originMs << "\n";
    }

    if (sound) {
        std::vector<Tick> ticks = sound->ticks(tick);
        // Each problem's tick is the first that starts between 100 ms before it and 300 ms
        // after it; the rest sounded for no problem.
        std::vector<bool> used(ticks.size(), false);
        std::vector<double> delays;
        std::size_t missing = 0;
        double worstMatch = 1;
        double worstGain = 1;
        for (std::size_t p = 0; p < problems.size(); ++p) {
            std::optional<std::size_t> mine;
            for (std::size_t t = 0; t < ticks.size() && !mine; ++t)
                if (!used[t] && ticks[t].ms > problems[p] - 100 && ticks[t].ms < problems[p] + 300)
                    mine = t;
            if (!mine) {
                ++missing;
                if (log.is_open())
                    log << "problem " << p + 1 << " has no tick\n";
                continue;
            }
            used[*mine] = true;
            const Tick &t = ticks[*mine];
            delays.push_back(t.ms - problems[p]);
            worstMatch = std::min(worstMatch, t.match);
            worstGain = std::min(worstGain, std::min(t.gain, 1 / t.gain));
            if (log.is_open())
                log << "tick " << p + 1 << " delay_ms " << t.ms - problems[p] << " match "
                    << t.match << " gain " << t.gain << "\n";
        }
        // Ticks before the first problem or after the counted time are not the drill's.
        std::size_t extra = 0;
        for (std::size_t t = 0; t < ticks.size(); ++t)
            if (!used[t] && ticks[t].ms > originMs - 100 && ticks[t].ms < endMs + 300) {
                ++extra;
                if (log.is_open())
                    log << "tick at_ms " << ticks[t].ms - originMs << " has no problem\n";
            }
        const Summary delay = summarize(delays);
        std::printf(" ticks=%zu missing=%zu extra=%zu delay_median_ms=%.2f delay_min_ms=%.2f "
                    "delay_max_ms=%.2f worst_match=%.4f worst_gain=%.3f",
                    delays.size(), missing, extra, delay.median, delay.min, delay.max, worstMatch,
                    worstGain);
    }

    if (!memory.empty()) {
        std::vector<double> settled;
        long atMinute = -1;
        for (const auto &[ms, kb] : memory) {
            if (log.is_open())
                log << "rss at_s " << ms / 1000 << " kb " << kb << "\n";
            if (ms >= 60000) {
                if (atMinute < 0)
                    atMinute = kb;
                settled.push_back(static_cast<double>(kb));
            }
        }
        const Summary rss = summarize(settled);
        std::printf(" rss_first_kb=%ld rss_at_60s_kb=%ld rss_min_after_60s_kb=%.0f "
                    "rss_max_after_60s_kb=%.0f rss_last_kb=%ld",
                    memory.front().second, atMinute, rss.min, rss.max, memory.back().second);
    }
    std::printf("\n");
    return 0;
}
