#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace qv::bench {

// Prints the runs as the console reporter does and keeps each benchmark's median real time per
// iteration, so a program can print the ratio of two benchmarks measured in the same run.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    MedianReporter() : benchmark::ConsoleReporter (OO_None) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }

    // The median of the named benchmark, or 0 when it did not run.
    double median (const std::string& name) const
    {
        const auto found = medians.find (name);
        return found == medians.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> medians;
};

} // namespace qv::bench
