#include "audio/DSPLogMap.h"
#include "audio/FFTCalculator.h"
#include "audio/FFTHelper.h"

#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr double sampleRate = 48000.0;

// The decibel spectrum as the analyser defines it, in double precision by the plain sum:
// 10 x log10 (|X_k / N|^2 + 1.5849e-13) for k below N / 2.
std::vector<double> naiveDecibels (const std::vector<float>& samples)
{
    const auto count = samples.size();
    // e^(-2 pi i m / N) for every m: the sum's factors, indexed by (bin x n) mod N.
    std::vector<std::complex<double>> turns (count);
    for (std::size_t m = 0; m < count; ++m)
        turns[m] = std::polar (1.0, -2.0 * std::numbers::pi * static_cast<double> (m) / static_cast<double> (count));

    std::vector<double> decibels (count / 2);
    for (std::size_t bin = 0; bin < decibels.size(); ++bin)
    {
        std::complex<double> sum;
        for (std::size_t n = 0; n < count; ++n)
            sum += static_cast<double> (samples[n]) * turns[bin * n % count];
        const double power = std::norm (sum / static_cast<double> (count)) + static_cast<double> (FFTHelper::kAdjust0DB);
        decibels[bin] = 10.0 * std::log10 (power);
    }
    return decibels;
}

// The level of a decibel value, in double precision, as the mapping defines it.
double naiveLevel (double decibels, double gain)
{
    if (decibels < -100.0)
        return 0.0;
    if (decibels >= 0.0)
        return 1.0;
    return std::sqrt ((std::pow (10.0, (60.0 * gain + decibels) * 0.05) - 0.00001) * 1.00001);
}

std::vector<float> sine (std::size_t count, double hertz, double amplitude)
{
    std::vector<float> samples (count);
    for (std::size_t n = 0; n < count; ++n)
        samples[n] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hertz * static_cast<double> (n) / sampleRate));
    return samples;
}

std::vector<float> noise (std::size_t count, double amplitude)
{
    std::mt19937 random (20);
    std::uniform_real_distribution<double> uniform (-amplitude, amplitude);
    std::vector<float> samples (count);
    for (auto& sample : samples)
        sample = static_cast<float> (uniform (random));
    return samples;
}

struct Signal
{
    std::string name;
    std::vector<float> (*make) (std::size_t count);
};

const std::vector<Signal> signals {
    // The centres of the default low band (137 Hz edge) and high band (2028 Hz edge and up).
    { "low band sine", [] (std::size_t count) { return sine (count, 80.0, 0.8); } },
    { "high band sine", [] (std::size_t count) { return sine (count, 5000.0, 0.5); } },
    { "quiet sine", [] (std::size_t count) { return sine (count, 1000.0, 0.001); } },
    { "noise", [] (std::size_t count) { return noise (count, 0.5); } },
    { "silence", [] (std::size_t count) { return std::vector<float> (count, 0.0f); } },
};

const std::vector<std::size_t> blockSizes { 128, 480, 1024, 2048, 4096 };

// Levels differ from the double-precision levels by this much at most, away from the two edges
// of the mapping where a rounding may flip a bin between a level and 0 or 1.
constexpr double levelTolerance = 2.0e-3;
constexpr double edgeMargin = 0.05;

TEST (FFTLevels, MatchANaiveDoublePrecisionTransformForEverySignalAndBlockSize)
{
    for (const auto& signal : signals)
        for (const auto size : blockSizes)
        {
            SCOPED_TRACE (signal.name + ", " + std::to_string (size) + " frames");
            const auto samples = signal.make (size);
            const auto expected = naiveDecibels (samples);

            FFTHelper helper (static_cast<int> (size));
            const auto decibels = helper.computeDecibels (samples);
            ASSERT_EQ (decibels.size(), size / 2);
            for (std::size_t bin = 0; bin < expected.size(); ++bin)
            {
                EXPECT_GE (decibels[bin], -128.01f) << bin;
                // Loud bins agree to a hundredth of a decibel; the floor region only needs to
                // stay in the floor region.
                if (expected[bin] > -90.0)
                    EXPECT_NEAR (decibels[bin], expected[bin], 0.01) << bin;
                else
                    EXPECT_LT (decibels[bin], -80.0f) << bin;
            }

            for (const float gain : { 0.0f, 0.4f, 1.0f })
            {
                FFTCalculator calculator (static_cast<int> (size));
                const auto levels = calculator.process (samples, FFTCalculator::initialSampleRate, gain);
                ASSERT_TRUE (levels.has_value());
                ASSERT_EQ (levels->size(), size / 2);
                for (std::size_t bin = 0; bin < expected.size(); ++bin)
                {
                    const double d = expected[bin];
                    if (std::abs (d + 100.0) < edgeMargin || std::abs (d) < edgeMargin)
                        continue;
                    EXPECT_NEAR ((*levels)[bin], naiveLevel (d, gain), levelTolerance) << "bin " << bin << " at " << d << " dB, gain " << gain;
                }
            }
        }
}

TEST (FFTLevels, ASineLandsInItsBin)
{
    // 1500 Hz at 48 kHz over 1024 samples: exactly bin 32, a full-scale sine reads -6 dB.
    FFTHelper helper (1024);
    const auto decibels = helper.computeDecibels (sine (1024, 1500.0, 1.0));
    EXPECT_NEAR (decibels[32], -6.0206f, 0.001f);
    EXPECT_LT (decibels[31], -100.0f);
    EXPECT_LT (decibels[0], -100.0f);
}

TEST (FFTLevels, DecibelsMapToLevelsUnderTheGain)
{
    struct Case
    {
        float decibels;
        float gain;
        float level;
    };
    const Case cases[] {
        { -100.5f, 0.4f, 0.0f },
        { -128.0f, 1.0f, 0.0f },
        { 0.0f, 0.4f, 1.0f },
        { 3.0f, 0.0f, 1.0f },
        { -20.0f, 0.0f, 0.316f },
        { -24.0f, 0.4f, 1.0f },
        { -64.0f, 0.4f, 0.1f },
        { -100.0f, 0.0f, 0.0f },
        // Not clamped: with a gain, values between -60 x gain and 0 dB read above 1.
        { -10.0f, 0.4f, 2.2387f },
    };
    for (const auto& each : cases)
        EXPECT_NEAR (FFTCalculator::levelFromDecibels (each.decibels, each.gain), each.level, 2.0e-3)
            << each.decibels << " dB, gain " << each.gain;
}

TEST (FFTLevels, EveryBinMapsToTheBitAsOneBinAloneDoes)
{
    // The vector loop (in whichever clone this machine runs) against the mapping of one bin in
    // plain single-precision steps: the same roundings, so the same bits. The block sizes leave
    // runs of every length at the end; the loud sine puts bins at and above full scale, the quiet
    // one bins below -100 dB.
    const auto levelOfPower = [] (float power, float gain) {
        if (! (power >= 1.0e-10f))
            return 0.0f;
        if (power >= 1.0f)
            return 1.0f;
        const float argument = (std::pow (10.0f, 3.0f * gain) * std::sqrt (power) - 0.00001f) * 1.00001f;
        return argument > 0.0f ? std::sqrt (argument) : 0.0f;
    };
    for (const std::size_t size : { std::size_t (64), std::size_t (94), std::size_t (512), std::size_t (1030) })
        for (const auto& samples : { noise (size, 0.5), sine (size, 3000.0, 2.0), sine (size, 200.0, 1.0e-6) })
            for (const float gain : { 0.0f, 0.4f, 1.0f })
            {
                FFTHelper helper (static_cast<int> (size));
                std::vector<float> powers;
                helper.computePowers (samples, powers);

                // A fresh calculator holds from 0, so its first levels are the mapped ones.
                FFTCalculator calculator (static_cast<int> (size));
                const auto levels = calculator.process (samples, FFTCalculator::initialSampleRate, gain);
                ASSERT_TRUE (levels.has_value());
                ASSERT_EQ (levels->size(), powers.size());
                for (std::size_t bin = 0; bin < powers.size(); ++bin)
                    ASSERT_EQ ((*levels)[bin], levelOfPower (powers[bin], gain)) << size << " frames, bin " << bin << ", gain " << gain;
            }
}

std::vector<std::byte> bytesOf (const std::vector<float>& samples)
{
    std::vector<std::byte> bytes (samples.size() * sizeof (float));
    std::memcpy (bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST (FFTLevels, ABufferOfANewSizeIsDroppedAndTheNextLoads)
{
    FFTCalculator calculator (128);
    const auto short128 = sine (128, 1000.0, 0.5);
    EXPECT_EQ (calculator.loadSamples (bytesOf (short128)), short128);

    const auto long512 = sine (512, 1000.0, 0.5);
    EXPECT_TRUE (calculator.loadSamples (bytesOf (long512)).empty());
    EXPECT_EQ (calculator.sampleCount(), 512);
    EXPECT_EQ (calculator.loadSamples (bytesOf (long512)), long512);
}

TEST (FFTLevels, ANewRateOrNoSamplesGiveNoLevels)
{
    FFTCalculator calculator (512);
    const auto samples = sine (512, 1000.0, 0.5);

    EXPECT_FALSE (calculator.process (samples, 48000.0f, 0.4f).has_value()) << "the first 48 kHz call takes the rate";
    EXPECT_EQ (calculator.sampleRate(), 48000.0f);
    EXPECT_TRUE (calculator.process (samples, 48000.0f, 0.4f).has_value());
    EXPECT_FALSE (calculator.process ({}, 48000.0f, 0.4f).has_value());
    EXPECT_FALSE (calculator.process (samples, 0.0f, 0.4f).has_value());
}

TEST (FFTLevels, HeldLevelsRiseAtOnceAndFallBackByThirtyPercent)
{
    FFTCalculator calculator (1024);
    // A full-scale constant reads 0 dB in bin 0, level 1; silence reads level 0.
    const std::vector<float> loud (1024, 1.0f);
    const std::vector<float> silence (1024, 0.0f);
    const float rate = FFTCalculator::initialSampleRate;

    ASSERT_FLOAT_EQ ((*calculator.process (loud, rate, 0.4f))[0], 1.0f);
    for (const float expected : { 0.7f, 0.49f, 0.343f })
        EXPECT_NEAR ((*calculator.process (silence, rate, 0.4f))[0], expected, 1.0e-5f);
    EXPECT_FLOAT_EQ ((*calculator.process (loud, rate, 0.4f))[0], 1.0f) << "a louder frame jumps at once";
}

TEST (FFTLevels, BuffersOfAnyLengthStayInsideTheTransform)
{
    // Odd, prime and longer-than-the-longest-transform buffers: no overrun (the sanitized build
    // checks), levels for half the samples, or for the newest samples of an overlong buffer.
    for (const std::size_t size : { std::size_t (3), std::size_t (127), std::size_t (1031), std::size_t (5000),
                                    static_cast<std::size_t> (FFTHelper::maximumFrameLength) + 10 })
    {
        FFTCalculator calculator (static_cast<int> (size));
        const auto levels = calculator.process (noise (size, 0.5), FFTCalculator::initialSampleRate, 0.4f);
        ASSERT_TRUE (levels.has_value()) << size;
        EXPECT_EQ (levels->size(), std::min<std::size_t> (size, FFTHelper::maximumFrameLength) / 2) << size;
    }
    FFTCalculator calculator (1);
    EXPECT_FALSE (calculator.process (std::vector<float> { 0.5f }, FFTCalculator::initialSampleRate, 0.4f).has_value());
}

TEST (FFTLevels, ASizeChangeRestartsTheHoldAndRebuildsTheLogMap)
{
    FFTCalculator calculator (512);
    const float rate = FFTCalculator::initialSampleRate;
    ASSERT_EQ (calculator.process (sine (512, 1000.0, 1.0), rate, 0.4f)->size(), 256u);
    const auto quiet = sine (1024, 1000.0, 0.01);
    const auto levels = calculator.process (quiet, rate, 0.4f);
    ASSERT_EQ (levels->size(), 512u);

    FFTCalculator fresh (1024);
    EXPECT_EQ (*levels, *fresh.process (quiet, rate, 0.4f)) << "nothing of the 256-bin hold carries over";

    auto& map = DSPLogMap::shared();
    EXPECT_EQ (map.size(), 512u);
    map.waitForBuilds();
    MainQueue::shared().pump();
    ASSERT_EQ (map.readLogMap().size(), 512u);
    EXPECT_EQ (map.readLogMap(), DSPLogMap::build (512));
}

TEST (FFTLevels, LogMapPlacesBinsOnALogarithmicAxis)
{
    EXPECT_EQ (DSPLogMap::build (2), (std::vector<float> { 0.0f, 0.0f }));
    EXPECT_TRUE (DSPLogMap::build (1).empty());
    EXPECT_TRUE (DSPLogMap::build (0).empty());
    const auto map = DSPLogMap::build (256);
    EXPECT_EQ (map[0], 0.0f);
    EXPECT_EQ (map[1], 0.0f);
    EXPECT_NEAR (map[16], 0.5f, 1.0e-6f);
    EXPECT_LT (map[255], 1.0f);

    // A request for fewer than two bins leaves the map as it is.
    auto& shared = DSPLogMap::shared();
    shared.requestRebuild (300);
    shared.requestRebuild (1);
    shared.requestRebuild (0);
    shared.waitForBuilds();
    MainQueue::shared().pump();
    EXPECT_EQ (shared.size(), 300u);
    EXPECT_EQ (shared.readLogMap().size(), 300u);
}

} // namespace
} // namespace qv::test
