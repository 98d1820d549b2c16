// Publishing a 1280 x 720 RGBA frame to a frame server and reading it back through a client, side
// by side with one memcpy of the same bytes, and the ratio. The mark (2.2 memcpys) is judged on
// what a consumer does: publishing plus a read that copies the frame into the reader's own
// memory; beside it the same read copying beside the reader's frame, as the client does while the
// server laps it. Two plain memcpys through a buffer in between are printed as the floor (the least any
// copy-out design can cost on the machine at hand), the same two copies through the two slots of
// the share's double buffering, then with the destination taking turns as well, and the reader
// that only looks at the frame in place (it reads every byte) as context.

#include "platform/frameshare/FrameShareClient.h"
#include "platform/frameshare/FrameShareServer.h"

#include "BenchMachine.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t width = 1280;
constexpr std::uint32_t height = 720;

std::vector<std::uint8_t> frame()
{
    std::vector<std::uint8_t> pixels (std::size_t (width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t> (i * 31);
    return pixels;
}

std::optional<qv::FrameShareDirectory> directory;

void publishAndRead (benchmark::State& state)
{
    const auto pixels = frame();
    qv::FrameShareServer server ("Quorvela Bench", *directory);
    qv::FrameShareClient client (server.id(), *directory);
    qv::SharedFrame received;
    for (auto _ : state)
    {
        server.publish (width, height, pixels);
        if (! client.pull (received))
            state.SkipWithError ("the client read no frame");
        benchmark::DoNotOptimize (received.pixels.data());
    }
    if (received.pixels != pixels)
        state.SkipWithError ("the frame read is not the frame published");
}

// The same read copying beside the reader's frame and swapping the copy in once whole, as the
// client does while the server laps its copies: the reader's frame and its scratch take turns.
void publishAndReadBeside (benchmark::State& state)
{
    const auto pixels = frame();
    qv::FrameShareServer server ("Quorvela Bench", *directory);
    qv::FrameShareClient client (server.id(), *directory);
    std::vector<std::uint8_t> received, scratch;
    for (auto _ : state)
    {
        server.publish (width, height, pixels);
        if (! client.view ([&scratch] (const qv::SharedFrameView& newest) {
                scratch.resize (newest.pixels.size());
                std::memcpy (scratch.data(), newest.pixels.data(), newest.pixels.size());
            }))
            state.SkipWithError ("the client read no frame");
        received.swap (scratch);
        benchmark::DoNotOptimize (received.data());
    }
    if (received != pixels)
        state.SkipWithError ("the frame read is not the frame published");
}

// Reads every byte of the frame, as a texture upload from the mapped segment would; four sums
// side by side so the loop runs at the memory's pace rather than one addition's latency.
std::uint64_t checksum (std::span<const std::uint8_t> pixels)
{
    std::uint64_t a = 0, b = 0, c = 0, d = 0;
    for (std::size_t i = 0; i + 32 <= pixels.size(); i += 32)
    {
        std::uint64_t words[4];
        std::memcpy (words, pixels.data() + i, sizeof words);
        a += words[0];
        b += words[1];
        c += words[2];
        d += words[3];
    }
    return a + b + c + d;
}

void publishAndView (benchmark::State& state)
{
    const auto pixels = frame();
    const auto expected = checksum (pixels);
    qv::FrameShareServer server ("Quorvela Bench", *directory);
    qv::FrameShareClient client (server.id(), *directory);
    std::uint64_t seen = 0;
    for (auto _ : state)
    {
        server.publish (width, height, pixels);
        if (! client.view ([&seen] (const qv::SharedFrameView& newest) { seen = checksum (newest.pixels); }))
            state.SkipWithError ("the client saw no frame");
        benchmark::DoNotOptimize (seen);
    }
    if (seen != expected)
        state.SkipWithError ("the frame seen is not the frame published");
}

void copyOnce (benchmark::State& state)
{
    const auto pixels = frame();
    std::vector<std::uint8_t> copy (pixels.size());
    for (auto _ : state)
    {
        std::memcpy (copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize (copy.data());
        benchmark::ClobberMemory();
    }
}

// Context for the ratio: a copy in and a copy out through a buffer in between, as sharing must do
// when the reader keeps its own frame.
void copyTwice (benchmark::State& state)
{
    const auto pixels = frame();
    std::vector<std::uint8_t> between (pixels.size()), copy (pixels.size());
    for (auto _ : state)
    {
        std::memcpy (between.data(), pixels.data(), pixels.size());
        benchmark::ClobberMemory();
        std::memcpy (copy.data(), between.data(), pixels.size());
        benchmark::DoNotOptimize (copy.data());
        benchmark::ClobberMemory();
    }
}

// The same two copies with the server's two slots taking turns and one destination, as the share
// copies while the server leaves the reader's copies alone: one frame of memory more than the
// floor, which the double buffering costs in cache.
void copyTwiceThroughAlternatingSlots (benchmark::State& state)
{
    const auto pixels = frame();
    std::vector<std::uint8_t> slots[2] = { std::vector<std::uint8_t> (pixels.size()), std::vector<std::uint8_t> (pixels.size()) };
    std::vector<std::uint8_t> copy (pixels.size());
    std::size_t turn = 0;
    for (auto _ : state)
    {
        std::memcpy (slots[turn].data(), pixels.data(), pixels.size());
        benchmark::ClobberMemory();
        std::memcpy (copy.data(), slots[turn].data(), pixels.size());
        benchmark::DoNotOptimize (copy.data());
        benchmark::ClobberMemory();
        turn ^= 1;
    }
}

// The same two copies with the destination taking turns too, as a reader that copies beside its
// frame and swaps the copy in (the share does so while the server laps it): two frames of memory
// more than the floor.
void copyTwiceAlternating (benchmark::State& state)
{
    const auto pixels = frame();
    std::vector<std::uint8_t> slots[2] = { std::vector<std::uint8_t> (pixels.size()), std::vector<std::uint8_t> (pixels.size()) };
    std::vector<std::uint8_t> copies[2] = { std::vector<std::uint8_t> (pixels.size()), std::vector<std::uint8_t> (pixels.size()) };
    std::size_t turn = 0;
    for (auto _ : state)
    {
        std::memcpy (slots[turn].data(), pixels.data(), pixels.size());
        benchmark::ClobberMemory();
        std::memcpy (copies[turn].data(), slots[turn].data(), pixels.size());
        benchmark::DoNotOptimize (copies[turn].data());
        benchmark::ClobberMemory();
        turn ^= 1;
    }
}

} // namespace

int main (int argc, char** argv)
{
    // The runtime folder is a memory file system on a desktop session; /dev/shm is one too, where
    // /tmp may be a disk whose write-back would be measured instead.
    std::string pattern = std::filesystem::is_directory ("/dev/shm") ? "/dev/shm/quorvela-frameshare-bench-XXXXXX"
                                                                     : "/tmp/quorvela-frameshare-bench-XXXXXX";
    std::vector<char> folder (pattern.begin(), pattern.end());
    folder.push_back ('\0');
    if (::mkdtemp (folder.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 1;
    }
    directory.emplace (std::filesystem::path (folder.data()) / "servers");

    benchmark::Initialize (&argc, argv);
    benchmark::RegisterBenchmark ("publishAndView", publishAndView)->Repetitions (9)->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("publishAndRead", publishAndRead)->Repetitions (9)->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("publishAndReadBeside", publishAndReadBeside)->Repetitions (9)->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("memcpy", copyOnce)->Repetitions (9)->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("memcpyTwice", copyTwice)->Repetitions (9)->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("memcpyTwiceAlternatingSlots", copyTwiceThroughAlternatingSlots)->Repetitions (9)->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("memcpyTwiceAlternating", copyTwiceAlternating)->Repetitions (9)->ReportAggregatesOnly (true);
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const double viewed = reporter.median ("publishAndView");
    const double shared = reporter.median ("publishAndRead");
    const double beside = reporter.median ("publishAndReadBeside");
    const double copied = reporter.median ("memcpy");
    const double twice = reporter.median ("memcpyTwice");
    const double alternatingSlots = reporter.median ("memcpyTwiceAlternatingSlots");
    const double alternating = reporter.median ("memcpyTwiceAlternating");
    if (viewed > 0.0 && shared > 0.0 && beside > 0.0 && copied > 0.0 && twice > 0.0 && alternatingSlots > 0.0 && alternating > 0.0)
        std::printf ("\n1280 x 720 RGBA (median)  publish + copying read %8.1f us   memcpy %8.1f us   ratio %.2f (mark 2.2)"
                     "\n                          publish + read copied beside and swapped in %8.1f us   ratio %.2f"
                     "\n                          floor: two memcpys %8.1f us   ratio %.2f"
                     "\n                          two memcpys through alternating slots, one destination %8.1f us   ratio %.2f"
                     "\n                          two memcpys through alternating buffers %8.1f us   ratio %.2f"
                     "\n                          publish + view in place %8.1f us   ratio %.2f\n",
                     shared / 1000.0, copied / 1000.0, shared / copied, beside / 1000.0, beside / copied, twice / 1000.0, twice / copied,
                     alternatingSlots / 1000.0, alternatingSlots / copied, alternating / 1000.0, alternating / copied, viewed / 1000.0, viewed / copied);
    qv::bench::printMachine (nullptr);

    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all (folder.data(), ignored);
    return 0;
}
