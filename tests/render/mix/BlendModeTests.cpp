/*
 * Checks the blend mode table: the order and spelling of the stored names, the names shown, the
 * black-out form of each mode, the menu lists and the shader file for each mode. Most tests walk
 * the table through allModes and compare the stored names as text, so a failure shows which mode
 * is out of place.
 */
#include "render/mix/BlendMode.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

namespace {

// The parameter is a template in short form, so it takes both the vector from allModes and the
// menu lists, and keeps their order.
std::vector<std::string> rawValues (auto modes)
{
    std::vector<std::string> names;
    for (const auto mode : modes)
        names.emplace_back (rawValue (mode));
    return names;
}

std::vector<BlendMode> allModes()
{
    std::vector<BlendMode> modes;
    for (const auto& row : blendModeTable)
        modes.push_back (row.mode);
    return modes;
}

} // namespace

TEST (BlendMode, CasesStandInTheirStoredOrder)
{
    // The last nine are not in the order of their base modes: mixBO before maxBO, sidesBO
    // before centerBO.
    const std::vector<std::string> expected {
        "max", "mix", "alphaBlack", "diff", "add", "subtract", "hue", "center", "sides", "left", "right", "top",
        "bottom", "mixBO", "maxBO", "alphaBlackBO", "diffBO", "addBO", "subBO", "hueBO", "sidesBO", "centerBO"
    };
    EXPECT_EQ (rawValues (allModes()), expected);
}

TEST (BlendMode, BlackOutModesShowTheNameOfTheirBaseMode)
{
    // The names shown are not all spelt alike: alphaBlackBO shows "alpha black" in two words,
    // while alphaBlack itself shows its stored name.
    const std::vector<std::pair<BlendMode, std::string_view>> cases {
        { BlendMode::subBO, "subtract" },  { BlendMode::alphaBlackBO, "alpha black" },
        { BlendMode::mixBO, "mix" },       { BlendMode::centerBO, "center" },
        { BlendMode::alphaBlack, "alphaBlack" }, { BlendMode::subtract, "subtract" },
    };
    for (const auto& [mode, name] : cases)
        EXPECT_EQ (displayName (mode), name) << rawValue (mode);
}

TEST (BlendMode, BlackOutChangesExactlyTheEightModesThatHaveAForm)
{
    std::vector<std::string> changed;
    for (const auto mode : allModes())
    {
        if (blackOutForm (mode) != mode)
        {
            changed.emplace_back (rawValue (mode));
            // A black-out form renders as it is.
            EXPECT_EQ (blackOutForm (blackOutForm (mode)), blackOutForm (mode));
        }
    }
    // hue is missing here although hueBO exists: hue maps to itself, so the switch does not change
    // it. The wipes and the black-out modes map to themselves as well.
    EXPECT_EQ (changed, (std::vector<std::string> { "max", "mix", "alphaBlack", "diff", "add", "subtract", "center", "sides" }));
    EXPECT_EQ (blackOutForm (BlendMode::subtract), BlendMode::subBO);
    EXPECT_EQ (blackOutForm (BlendMode::hue), BlendMode::hue);
    EXPECT_EQ (blackOutForm (BlendMode::hueBO), BlendMode::hueBO);
}

TEST (BlendMode, MenusListTheirThirteenModes)
{
    // Both menus hold nine blends and the four wipes, and their order is their own: hue stands
    // fourth here but seventh in the table.
    EXPECT_EQ (rawValues (layerBlendModes), (std::vector<std::string> {
        "max", "mix", "alphaBlack", "hue", "diff", "add", "subtract", "center", "sides", "left", "right", "top", "bottom" }));
    EXPECT_EQ (rawValues (fxBlendModes), (std::vector<std::string> {
        "mixBO", "maxBO", "alphaBlackBO", "diffBO", "addBO", "subBO", "hueBO", "centerBO", "sidesBO", "left", "right", "top", "bottom" }));
}

TEST (BlendMode, NamesMatchExactlyWithTheirLetterCase)
{
    for (const auto mode : allModes())
    {
        EXPECT_EQ (blendModeNamed (rawValue (mode)), mode);
        EXPECT_EQ (fromJson<BlendMode> (toJson (mode)), mode);
    }
    // Names are neither trimmed nor matched without regard to case, and shortened ones are not
    // completed: "sub" is no mode, although subBO and subtract are.
    for (const std::string_view unknown : { "Max", "sub", "alphablackBO", "", "max " })
    {
        EXPECT_FALSE (blendModeNamed (unknown).has_value()) << unknown;
        EXPECT_THROW (fromJson<BlendMode> (Json (std::string (unknown))), DecodingError) << unknown;
    }
}

TEST (BlendMode, EveryModeShipsItsShader)
{
    // The stored name doubles as the shader's file name, so mixBO needs mixBO.fs. Renaming a mode
    // means renaming its file too.
    const std::filesystem::path folder = test::sourcePath ("resources/shaders");
    for (const auto mode : allModes())
        EXPECT_TRUE (std::filesystem::is_regular_file (folder / (std::string (rawValue (mode)) + ".fs"))) << rawValue (mode);
}

} // namespace qv::test
