// Decode throughput of the LZFSE decoder that reads chain codes, side by side with liblzma's
// xz decoder that reads preset images, on the same inputs: about 1 MiB of chain-record JSON,
// and the largest and the mixed input of the LZFSE reference vectors.

#include "platform/compression/Lzfse.h"
#include "platform/compression/Xz.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A lower bound, not an exact size: the loop tests the length before it appends, so the text ends
// with the first record that reaches 1,048,576 bytes and overshoots by fewer than 512.
constexpr std::size_t chainTextSize = 1u << 20;

// Chain records as a preset file holds them, each with its own ids and values, so the text
// repeats in shape but not byte for byte.
Bytes chainRecordText()
{
    // The fixed seed gives the same text on every run of one build, so timings stay comparable.
    // The order in which a call's arguments draw numbers is up to the compiler, so another one may
    // produce other text.
    std::mt19937 random (2024);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const char* const blendModes[] = { "normal", "add", "multiply", "screen", "difference" };
    char uuid[40];
    char record[512];
    std::string text = "[";
    for (int i = 0; text.size() < chainTextSize; ++i)
    {
        // The last group joins a 32-bit draw, shifted up by 16, with 16 bits of another: 48 bits,
        // or 12 hex digits. With its hyphens the id takes 36 characters plus the terminator.
        std::snprintf (uuid, sizeof (uuid), "%08X-%04X-%04X-%04X-%012llX", unsigned (random()),
                       unsigned (random() & 0xFFFF), unsigned (random() & 0xFFFF), unsigned (random() & 0xFFFF),
                       static_cast<unsigned long long> (random()) << 16 | (random() & 0xFFFF));
        // The fields cycle with different periods: record 7 is disabled, has multiplier x2 (1 <<
        // 1) and blend mode "multiply". snprintf cuts at 511 characters, which would break the
        // JSON, so longer records need a larger buffer.
        std::snprintf (record, sizeof (record),
                       "{\"id\": \"%s\", \"name\": \"Effect %d\", \"is_enabled\": %s, \"time_multiplier\": \"x%d\", "
                       "\"mixer\": {\"dry_wet\": {\"value\": %.17g}, \"blend_mode\": \"%s\"}, "
                       "\"params\": [{\"name\": \"scale\", \"value\": %.17g}, {\"name\": \"rotation\", \"value\": %.17g}]},",
                       uuid, i, i % 7 == 0 ? "false" : "true", 1 << (i % 3), unit (random),
                       blendModes[i % 5], unit (random) * 4.0, unit (random) * 360.0);
        text += record;
    }
    // Every record ends in a comma; the last one becomes the closing bracket.
    text.back() = ']';
    return Bytes (text.begin(), text.end());
}

Bytes readVector (const std::string& name)
{
    // Binary mode keeps the bytes untranslated. main catches nothing, so a missing vector ends the
    // program before any timing.
    std::ifstream in (std::string (QV_LZFSE_VECTORS) + "/" + name, std::ios::binary);
    if (! in)
        throw std::runtime_error ("missing reference vector " + name);
    return Bytes (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

struct Input
{
    std::string name;
    Bytes data;
    Bytes lzfse;
    Bytes xz;
};

// Registration and the median lookup in main both build the name here, so the two match, as in
// "xz_decode/zeros-1m.bin". Input names must therefore be unique.
std::string benchmarkName (const char* codec, const Input& input) { return std::string (codec) + "_decode/" + input.name; }

// The lambdas keep a reference to the input and run later, so the vector that holds it must
// neither grow nor go away before the benchmarks have run.
void registerDecoders (const Input& input)
{
    const auto size = static_cast<std::int64_t> (input.data.size());
    benchmark::RegisterBenchmark (benchmarkName ("lzfse", input).c_str(), [&input, size] (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (qv::lzfseDecode (input.lzfse, input.data.size()).data());
        // Throughput counts decoded bytes, not compressed ones.
        state.SetBytesProcessed (state.iterations() * size);
    })->Repetitions (5)->ReportAggregatesOnly (true)->Unit (benchmark::kMicrosecond);

    benchmark::RegisterBenchmark (benchmarkName ("xz", input).c_str(), [&input, size] (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (qv::xzDecode (input.xz, input.data.size()).data());
        state.SetBytesProcessed (state.iterations() * size);
    })->Repetitions (5)->ReportAggregatesOnly (true)->Unit (benchmark::kMicrosecond);
}

} // namespace

int main (int argc, char** argv)
{
    std::vector<Input> inputs;
    inputs.push_back ({ "chain_records_1MiB", chainRecordText(), {}, {} });
    inputs.push_back ({ "zeros-1m.bin", readVector ("zeros-1m.bin"), {}, {} });
    inputs.push_back ({ "mixed-300k.bin", readVector ("mixed-300k.bin"), {}, {} });
    for (auto& input : inputs)
    {
        input.lzfse = qv::lzfseEncode (input.data);
        input.xz = qv::xzEncode (input.data);
        // Both must give back the input, or the timing means nothing.
        if (qv::lzfseDecode (input.lzfse, input.data.size()) != input.data || qv::xzDecode (input.xz, input.data.size()) != input.data)
        {
            std::fprintf (stderr, "%s does not round-trip\n", input.name.c_str());
            return 1;
        }
    }

    benchmark::Initialize (&argc, argv);
    for (const auto& input : inputs)
        registerDecoders (input);
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\n%-20s %10s %12s %12s %12s %12s %14s\n", "decode (median)", "bytes", "lzfse bytes", "xz bytes",
                 "lzfse MB/s", "xz MB/s", "lzfse faster");
    for (const auto& input : inputs)
    {
        // Medians are taken as microseconds, the unit set at registration. A row without two
        // positive medians is skipped, which also avoids dividing by zero.
        const double lzfseMicros = reporter.median (benchmarkName ("lzfse", input));
        const double xzMicros = reporter.median (benchmarkName ("xz", input));
        if (lzfseMicros <= 0.0 || xzMicros <= 0.0)
            continue;
        // Bytes per microsecond are megabytes (10^6) per second.
        const double bytes = double (input.data.size());
        // For 1,000,000 bytes, 500 us against 5000 us prints 2000.0 and 200.0 MB/s and 10.00x.
        std::printf ("%-20s %10zu %12zu %12zu %12.1f %12.1f %13.2fx\n", input.name.c_str(), input.data.size(),
                     input.lzfse.size(), input.xz.size(), bytes / lzfseMicros, bytes / xzMicros, xzMicros / lzfseMicros);
    }
    benchmark::Shutdown();
    return 0;
}
