#include "audio/FFTCalculator.h"

#include "audio/DSPLogMap.h"
#include "platform/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr float floorOffset = 0.00001f;
constexpr float floorScale = 1.00001f;
// -100 dB and 0 dB as powers.
constexpr float silencePower = 1.0e-10f;
constexpr float fullScalePower = 1.0f;

// The level of one power p under the gain factor g = 10 ^ (3 x gain): with d = 10 x log10 (p),
// 10 ^ ((60 x gain + d) / 20) is g x sqrt (p), so no logarithm is needed per bin. A gain below 0
// could make the root's argument negative: it is kept at 0 so every level stays a number.
float levelFromPower (float power, float gainFactor) noexcept
{
    if (! (power >= silencePower))
        return 0.0f;
    if (power >= fullScalePower)
        return 1.0f;
    const float argument = (gainFactor * std::sqrt (power) - floorOffset) * floorScale;
    return std::sqrt (std::max (argument, 0.0f));
}

// The bins mapped and held per call of holdLevels: a fixed count, so that the compiler turns its
// loop into vector code.
constexpr std::size_t holdRunLength = 16;

// levelFromPower and the hold for count bins, with selects in place of branches. The roots are
// taken of every power, even where a select then drops them, so nothing in the loop jumps; this
// file is built without errno from the maths functions, so a root is one instruction. With copied,
// every held level is also written to copy.
template <std::size_t count, bool copied>
inline void holdLevels (const float* __restrict powers, float* __restrict held, float* __restrict copy, float gainFactor) noexcept
{
    for (std::size_t bin = 0; bin < count; ++bin)
    {
        const float power = powers[bin];
        const float argument = (gainFactor * std::sqrt (power) - floorOffset) * floorScale;
        // The root of a negative argument is not a number, and reads as 0.
        const float root = std::sqrt (argument);
        const float mapped = root == root ? root : 0.0f;
        const float loud = power >= fullScalePower ? 1.0f : mapped;
        const float level = power >= silencePower ? loud : 0.0f;
        const float previous = held[bin];
        const float fallen = previous + (level - previous) * FFTCalculator::fallBack;
        held[bin] = previous < level ? level : fallen;
        if constexpr (copied)
            copy[bin] = held[bin];
    }
}

// holdLevels for every bin: whole runs of holdRunLength bins, then the rest.
template <bool copied>
inline void holdRuns (const float* __restrict powers, float* __restrict held, float* __restrict copy, std::size_t bins, float gainFactor) noexcept
{
    std::size_t bin = 0;
    for (; bin + holdRunLength <= bins; bin += holdRunLength)
        holdLevels<holdRunLength, copied> (powers + bin, held + bin, copy + bin, gainFactor);
    for (; bin < bins; ++bin)
        holdLevels<1, copied> (powers + bin, held + bin, copy + bin, gainFactor);
}

// The two forms of the whole pass, built for the widest vectors the machine has, which take that
// many more roots per instruction. The copy's stores come free beside the roots.
QV_VECTOR_CLONES
void holdAllLevels (const float* __restrict powers, float* __restrict held, std::size_t bins, float gainFactor) noexcept
{
    holdRuns<false> (powers, held, nullptr, bins, gainFactor);
}

QV_VECTOR_CLONES
void holdAndCopyAllLevels (const float* __restrict powers, float* __restrict held, float* __restrict copy, std::size_t bins,
                           float gainFactor) noexcept
{
    holdRuns<true> (powers, held, copy, bins, gainFactor);
}

float gainFactor (float gain) noexcept
{
    return std::pow (10.0f, 3.0f * gain);
}

} // namespace

FFTCalculator::FFTCalculator (int sampleCount)
    : floatArray (static_cast<std::size_t> (std::max (sampleCount, 0)), 0.0f)
{
}

std::vector<float> FFTCalculator::loadSamples (std::span<const std::byte> bytes)
{
    const auto count = bytes.size() / sizeof (float);
    if (bytes.size() != floatArray.size() * sizeof (float))
    {
        floatArray.assign (count, 0.0f);
        return {};
    }
    std::memcpy (floatArray.data(), bytes.data(), count * sizeof (float));
    return floatArray;
}

float FFTCalculator::levelFromDecibels (float decibels, float gain) noexcept
{
    if (decibels < silenceDecibels)
        return 0.0f;
    if (decibels >= 0.0f)
        return 1.0f;
    return levelFromPower (std::pow (10.0f, decibels / 10.0f), gainFactor (gain));
}

std::optional<std::vector<float>> FFTCalculator::process (std::span<const float> samples, float sampleRate, float gain)
{
    if (const auto* held = update (samples, sampleRate, gain))
        return *held;
    return std::nullopt;
}

const std::vector<float>* FFTCalculator::update (std::span<const float> samples, float sampleRate, float gain, std::vector<float>* copy)
{
    if (sampleRate != rate)
    {
        rate = sampleRate;
        return nullptr;
    }
    if (samples.size() < 2)
        return nullptr;

    // A buffer longer than the longest transform is analysed on its newest samples.
    if (samples.size() > static_cast<std::size_t> (FFTHelper::maximumFrameLength))
        samples = samples.last (static_cast<std::size_t> (FFTHelper::maximumFrameLength));
    if (static_cast<std::size_t> (transform.frameLength()) != samples.size())
        transform.resize (static_cast<int> (samples.size()));

    transform.computePowers (samples, powers);
    // The gain changes far less often than once a tick.
    if (gain != factorGain)
    {
        factorGain = gain;
        factor = gainFactor (gain);
    }
    const auto bins = powers.size();

    // After a change of size the hold starts from the new levels themselves: held at 0, every
    // level (never below 0) replaces its bin's.
    if (prevSamples.size() != bins)
        prevSamples.assign (bins, 0.0f);

    if (copy != nullptr)
    {
        copy->resize (bins);
        holdAndCopyAllLevels (powers.data(), prevSamples.data(), copy->data(), bins, factor);
    }
    else
    {
        holdAllLevels (powers.data(), prevSamples.data(), bins, factor);
    }

    auto& logMap = DSPLogMap::shared();
    if (logMap.size() != bins)
        logMap.requestRebuild (bins);
    return &prevSamples;
}

} // namespace qv
