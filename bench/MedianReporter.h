#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::bench {

// Prints the runs as the console reporter does and keeps each benchmark's median real time per
// iteration and the medians of its counters, so a program can print the ratio of two benchmarks
// measured in the same run.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    MedianReporter() : benchmark::ConsoleReporter (OO_None) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.aggregate_name == "median")
            {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                for (const auto& [counter, value] : run.counters)
                    counterMedians[run.run_name.function_name][counter] = value.value;
            }
        ConsoleReporter::ReportRuns (runs);
    }

    // The median of the named benchmark, or 0 when it did not run.
    double median (const std::string& name) const
    {
        const auto found = medians.find (name);
        return found == medians.end() ? 0.0 : found->second;
    }

    // The median of the named benchmark's counter, or none when it did not report it.
    std::optional<double> counterMedian (const std::string& name, const std::string& counter) const
    {
        const auto found = counterMedians.find (name);
        if (found == counterMedians.end())
            return std::nullopt;
        const auto value = found->second.find (counter);
        return value == found->second.end() ? std::nullopt : std::optional<double> (value->second);
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::map<std::string, double>> counterMedians;
};

} // namespace qv::bench
