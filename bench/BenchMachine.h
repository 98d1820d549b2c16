#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace qv::bench {

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string loadAverages()
{
    std::ifstream file ("/proc/loadavg");
    std::string one, five, fifteen;
    if (! (file >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

// Where a figure came from: the load now and the GL renderer (none for a benchmark without GL).
inline void printMachine (const char* glRenderer)
{
    std::printf ("load average (1, 5, 15 min): %s\n", loadAverages().c_str());
    std::printf ("GL renderer: %s\n", glRenderer != nullptr ? glRenderer : "none (no GL in this benchmark)");
}

// CPU seconds the calling thread has used: what the engine's own work costs, which wall time hides
// when the GL driver shades on other CPU threads.
inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The value a fraction of the way up the sorted values (0 the least, 1 the largest); 0 for none.
inline double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[static_cast<std::size_t> (fraction * static_cast<double> (values.size() - 1))];
}

} // namespace qv::bench
