/*
 * Checks a ring that carries blocks of samples from a pushing side to a draining side and is
 * bounded both in samples and in blocks. A push either takes a whole block or refuses it and adds
 * to the dropped count, while a drain hands the waiting blocks to a callback, oldest first. One
 * test runs the two sides on separate threads, with an atomic flag to tell the consumer that the
 * last push is done.
 */
#include "plugin/HostAudioTap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace qv {
namespace {

std::vector<float> ramp (std::size_t length, float start)
{
    std::vector<float> samples (length);
    std::iota (samples.begin(), samples.end(), start);
    return samples;
}

std::vector<std::vector<float>> drainAll (HostAudioTap& tap)
{
    std::vector<std::vector<float>> blocks;
    tap.drain ([&] (std::span<const float> block) { blocks.emplace_back (block.begin(), block.end()); });
    return blocks;
}

TEST (HostAudioTap, BlocksComeOutWholeAndInOrderAcrossTheRingsEnd)
{
    // Each round pushes 5 + 7 = 12 samples, so five rounds send 60 through room for 16 and blocks
    // have to cross the end.
    HostAudioTap tap (16, 4);
    for (int round = 0; round < 5; ++round)
    {
        const auto first = ramp (5, static_cast<float> (round * 100));
        const auto second = ramp (7, static_cast<float> (round * 100 + 50));
        ASSERT_TRUE (tap.push (first));
        ASSERT_TRUE (tap.push (second));
        EXPECT_EQ (drainAll (tap), (std::vector<std::vector<float>> { first, second })) << "round " << round;
    }
    EXPECT_EQ (tap.droppedBlocks(), 0u);
}

TEST (HostAudioTap, WhenFullNewBlocksAreDroppedAndCounted)
{
    HostAudioTap tap (16, 2);
    EXPECT_TRUE (tap.push (ramp (8, 0)));
    EXPECT_TRUE (tap.push (ramp (8, 8)));
    EXPECT_FALSE (tap.push (ramp (1, 0))) << "no room for samples or blocks";
    EXPECT_EQ (tap.droppedBlocks(), 1u);
    EXPECT_EQ (drainAll (tap).size(), 2u);

    // The ring is empty here, so length alone decides: 17 samples against room for 16.
    EXPECT_FALSE (tap.push (ramp (17, 0))) << "a block larger than the ring never fits";
    EXPECT_EQ (tap.droppedBlocks(), 2u);
    EXPECT_TRUE (drainAll (tap).empty());
}

TEST (HostAudioTap, AConsumerOnAnotherThreadSeesEveryBlockIntact)
{
    HostAudioTap tap (4096, 64);
    constexpr int blocks = 20000;
    std::atomic<bool> producing { true };
    std::vector<float> firstSamples;
    // Neither this flag nor firstSamples is atomic: the main thread reads them only after join.
    bool intact = true;

    std::thread consumer ([&]
    {
        const auto take = [&] (std::span<const float> block)
        {
            for (std::size_t i = 1; i < block.size(); ++i)
                if (block[i] != block[0] + static_cast<float> (i))
                    intact = false;
            firstSamples.push_back (block[0]);
        };
        while (producing)
            tap.drain (take);
        // A block pushed after the loop's last drain but before the flag is seen cleared is picked
        // up here.
        tap.drain (take);
    });

    // A refused block is built again and retried, so a full ring costs time but no data.
    for (int i = 0; i < blocks; ++i)
        while (! tap.push (ramp (static_cast<std::size_t> (1 + i % 300), static_cast<float> (i))))
            std::this_thread::yield();
    producing = false;
    consumer.join();

    EXPECT_TRUE (intact);
    ASSERT_EQ (firstSamples.size(), static_cast<std::size_t> (blocks));
    for (int i = 0; i < blocks; ++i)
        ASSERT_EQ (firstSamples[static_cast<std::size_t> (i)], static_cast<float> (i));
}

} // namespace
} // namespace qv
