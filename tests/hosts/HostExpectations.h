#pragma once

// What every host should observe of the built plug-in, whatever the format: the parameter list,
// a test signal that it must pass through untouched, and the values in its saved state. Written
// from the outside on purpose, without the product's headers, so a change in the product that a
// host would notice shows up here as a failure.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::hosts {

constexpr double hostSampleRate = 48000.0;
constexpr int hostBlockSize = 512;
constexpr int parameterCount = 35;

// Identifiers in the order of the parameter tree: per track mod 3, mod 2, mod 1, fader; then
// colour, speed, master.
inline std::vector<std::string> expectedParameterIds()
{
    std::vector<std::string> ids;
    for (int track = 1; track <= 8; ++track)
        for (const auto* prefix : { "mod3_", "mod2_", "mod1_", "fader_" })
            ids.push_back (prefix + std::to_string (track));
    ids.insert (ids.end(), { "color", "speed", "master" });
    return ids;
}

// The name a host shows for a parameter: "Mod 3 (1)", "Fader (1)", "Color" ...
inline std::string expectedParameterName (std::string_view id)
{
    const auto underscore = id.find ('_');
    if (underscore == std::string_view::npos)
    {
        std::string name (id);
        name[0] = static_cast<char> (name[0] - 'a' + 'A');
        return name;
    }
    const auto kind = id.substr (0, underscore);
    const auto track = std::string (id.substr (underscore + 1));
    if (kind == "fader")
        return "Fader (" + track + ")";
    return "Mod " + std::string (kind.substr (3)) + " (" + track + ")";
}

// A distinct whole percentage per parameter, none of them the default 100, so a value restored
// into the wrong slot or not restored at all is visible.
inline double distinctPercent (std::size_t parameterIndex)
{
    return static_cast<double> ((parameterIndex * 7 + 3) % 100);
}

// Two different deterministic channels: white noise on the left, a sine on the right. Both carry
// values that arithmetic on the way would change even where it looks harmless: negative zero
// (lost by adding 0), subnormals (lost with flush-to-zero) and values beyond full scale (lost by
// clipping).
class StereoSignal
{
public:
    void fill (float* left, float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++position)
        {
            left[i] = special (position, 0).value_or (nextNoise());
            right[i] = special (position, 1).value_or (static_cast<float> (
                0.8 * std::sin (2.0 * std::numbers::pi * 441.0 * static_cast<double> (position) / hostSampleRate)));
        }
    }

private:
    static std::optional<float> special (std::uint64_t sample, int channel)
    {
        static constexpr float values[] = { -0.0f, std::numeric_limits<float>::denorm_min(), -1.0e-40f,
                                            3.5f, -7.25f };
        static constexpr std::uint64_t spacing = 61;
        const auto slot = sample + static_cast<std::uint64_t> (channel) * 29;
        if (slot % spacing != 0)
            return std::nullopt;
        return values[(slot / spacing) % std::size (values)];
    }

    float nextNoise()
    {
        // xorshift32: the same sequence on every run and every machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / static_cast<float> (std::numeric_limits<std::uint32_t>::max()) * 2.0f - 1.0f;
    }

    std::uint64_t position = 0;
    std::uint32_t state = 0x9e3779b9u;
};

// Compares the bit patterns, so -0 against +0 counts as a change.
inline ::testing::AssertionResult bitIdentical (const float* expected, const float* actual, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t a = 0, b = 0;
        std::memcpy (&a, expected + i, sizeof (a));
        std::memcpy (&b, actual + i, sizeof (b));
        if (a != b)
            return ::testing::AssertionFailure() << "sample " << i << " went in as " << expected[i] << " (0x" << std::hex
                                                 << a << ") and came out as " << actual[i] << " (0x" << b << ")";
    }
    return ::testing::AssertionSuccess();
}

// The parameter values of a saved host state, in the order the state lists them.
inline std::vector<std::pair<std::string, double>> savedParameterValues (std::string_view stateText)
{
    const auto state = nlohmann::ordered_json::parse (stateText);
    std::vector<std::pair<std::string, double>> values;
    for (const auto& [id, value] : state.at ("parameters").items())
        values.emplace_back (id, value.get<double>());
    return values;
}

// The saved state holds every parameter once, in tree order, with the given percentages.
inline ::testing::AssertionResult stateHoldsValues (std::string_view stateText, const std::vector<double>& percents)
{
    std::vector<std::pair<std::string, double>> saved;
    try
    {
        saved = savedParameterValues (stateText);
    }
    catch (const nlohmann::json::exception& error)
    {
        return ::testing::AssertionFailure() << "the state is not a parameter object (" << error.what() << "):\n" << stateText;
    }
    const auto ids = expectedParameterIds();
    if (saved.size() != ids.size())
        return ::testing::AssertionFailure() << "the state holds " << saved.size() << " values:\n" << stateText;

    auto result = ::testing::AssertionSuccess();
    bool allMatch = true;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        // The plug-in keeps single-precision percentages; a normalised 0.07 comes back as 7.0000005.
        if (saved[i].first != ids[i] || std::abs (saved[i].second - percents[i]) > 1.0e-3)
        {
            if (allMatch)
                result = ::testing::AssertionFailure();
            allMatch = false;
            result << "\n  entry " << i << ": expected " << ids[i] << " = " << percents[i] << ", saved "
                   << saved[i].first << " = " << saved[i].second;
        }
    }
    return result;
}

} // namespace qv::hosts
