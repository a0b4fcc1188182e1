#pragma once

// What the probes read of a running process from /proc.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// VmRSS in kilobytes; -1 once the process is gone.
inline long residentKilobytes(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// utime + stime in milliseconds, and the thread's or process's name, from a /proc stat file.
inline std::optional<std::pair<double, std::string>> cpuOf(const std::string &statPath)
{
    std::ifstream file(statPath, std::ios::binary);
    const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    // After the name: state (field 3) ... utime (14), stime (15).
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < stat.size()) {
        const auto end = stat.find(' ', at);
        fields.push_back(stat.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return std::pair{ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)),
                     stat.substr(open + 1, close - open - 1)};
}

inline double processCpuMs(int pid)
{
    if (pid <= 0)
        return 0;
    const auto cpu = cpuOf("/proc/" + std::to_string(pid) + "/stat");
    return cpu ? cpu->first : 0;
}

// Every thread's CPU so far, keyed by thread id and name.
inline std::map<std::string, double> threadCpuMs(int pid)
{
    std::map<std::string, double> threads;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &entry : std::filesystem::directory_iterator(tasks, error)) {
        const auto cpu = cpuOf(entry.path() / "stat");
        if (cpu)
            threads[entry.path().filename().string() + " " + cpu->second] = cpu->first;
    }
    return threads;
}
