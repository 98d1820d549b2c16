/*
 * Shared helpers for the plug-in tests: a unit that is ready to render, a repeatable signal, and
 * stereo storage that can be seen as a buffer list or as plain channel pointers.
 */
#pragma once

#include "plugin/ParameterSpecs.h"
#include "plugin/Quorvela_AuV3AudioUnit.h"

#include <memory>
#include <vector>

namespace qv::testing {

// A unit with the plug-in's parameter tree installed and render resources allocated.
inline std::shared_ptr<Quorvela_AuV3AudioUnit> makeAllocatedUnit (AUAudioFrameCount maxFrames = 1024)
{
    auto unit = std::make_shared<Quorvela_AuV3AudioUnit> (Quorvela_AuV3AudioUnit::ownDescription);
    unit->setupParameterTree (std::make_shared<AUParameterTree> (buildParameterNodes (quorvelaParameterTreeSpec().children)));
    // The frame limit has to be set before allocation, which works from it. An allocation error
    // comes back as a value and is thrown here, so a test never goes on with a half-ready unit.
    unit->setMaximumFramesToRender (maxFrames);
    if (auto error = unit->allocateRenderResources())
        throw *error;
    return unit;
}

// Deterministic, distinct test signals per channel.
inline std::vector<float> testSignal (std::size_t frames, int channel)
{
    std::vector<float> samples (frames);
    std::uint32_t state = 0x9e3779b9u * static_cast<std::uint32_t> (channel + 1);
    for (auto& sample : samples)
    {
        state = state * 1664525u + 1013904223u;
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run. Read
        // as signed and divided by 2^31, the state gives samples from -1 to 1.
        sample = static_cast<float> (static_cast<std::int32_t> (state)) / 2147483648.0f;
    }
    return samples;
}

// A stereo buffer with its own storage and a buffer list aimed at it.
struct StereoBuffer
{
    explicit StereoBuffer (std::size_t frames, bool withSignal = false)
    {
        // The fill of -7 lies outside the signal's range, so samples that were never written stand
        // out.
        for (int channel = 0; channel < 2; ++channel)
            channels.push_back (withSignal ? testSignal (frames, channel) : std::vector<float> (frames, -7.0f));
    }

    // The list points into channels without copying, so it is valid only while this buffer lives
    // and its vectors aren't resized. For 512 frames each entry holds 512 * 4 = 2048 bytes.
    AudioBufferList list (std::size_t frames)
    {
        AudioBufferList result;
        result.numberBuffers = 2;
        for (std::uint32_t channel = 0; channel < 2; ++channel)
            result.buffers[channel] = { 1, static_cast<std::uint32_t> (frames * sizeof (float)), channels[channel].data() };
        return result;
    }

    std::vector<float*> pointers() { return { channels[0].data(), channels[1].data() }; }

    std::vector<std::vector<float>> channels;
};

} // namespace qv::testing
