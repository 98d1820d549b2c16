#pragma once

#include "audio/FFTHelper.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// Turns one buffer of mono samples into one level per frequency bin (N / 2 for N samples) on a
// 0-to-1 scale shifted by a gain, and holds each bin's level so that it rises at once and falls
// back by 30 % of the gap per call. Owned by one analyser; used only on the render queue.
class FFTCalculator
{
public:
    static constexpr float initialSampleRate = 44100.0f;
    // Decibel values below this read as level 0; 0 dB and above read as 1.
    static constexpr float silenceDecibels = -100.0f;
    // Part of the gap to a lower level that a held level falls back per call.
    static constexpr float fallBack = 0.3f;

    // Sized for buffers of sampleCount samples; the transform starts at 1024.
    explicit FFTCalculator (int sampleCount);

    // The samples of one buffer of 32-bit floats in the machine's byte order. A buffer of another
    // size than the last is dropped (empty result) while the calculator re-sizes for it, so the
    // next one of that size loads.
    std::vector<float> loadSamples (std::span<const std::byte> bytes);

    // The held levels, one per bin; none when the rate differs from the last one seen (which is
    // then stored) or when there are fewer than two samples.
    std::optional<std::vector<float>> process (std::span<const float> samples, float sampleRate, float gain);
    // process without the copy: the held levels themselves (valid until the next call), or null
    // where process gives none. A given copy receives the held levels as well, written in the
    // same pass (and resized to them), when there are any.
    const std::vector<float>* update (std::span<const float> samples, float sampleRate, float gain,
                                      std::vector<float>* copy = nullptr);

    // The level of one decibel value under a gain, before the hold:
    // sqrt ((10 ^ ((60 x gain + d) / 20) - 0.00001) x 1.00001), 0 below -100 dB, 1 from 0 dB.
    static float levelFromDecibels (float decibels, float gain) noexcept;

    int sampleCount() const noexcept { return static_cast<int> (floatArray.size()); }
    float sampleRate() const noexcept { return rate; }
    const FFTHelper& helper() const noexcept { return transform; }
    const std::vector<float>& heldLevels() const noexcept { return prevSamples; }

private:
    FFTHelper transform { 1024 };
    std::vector<float> floatArray;
    float rate = initialSampleRate;
    std::vector<float> prevSamples;
    std::vector<float> powers;
    // The gain of the last call and its factor 10 ^ (3 x gain), which is 1 at gain 0. A gain that
    // is not a number never equals the last, so its factor is made anew.
    float factorGain = 0.0f;
    float factor = 1.0f;
};

} // namespace qv
