/*
 * Exercises a single macro and then the project's set of macros, through their setters and their
 * JSON form. For one macro it follows a set value to both the main and the rendered reading, and
 * through encoding and decoding. For the set it fixes the fresh state, the keys written, and which
 * of two stored forms, a list or eight numbered keys, is read back. Whole sets are compared as
 * ordered name and value pairs, so a failure covers count, order and content together while ids
 * stay out of it.
 */
#include "values/ManualModSources.h"

#include "support/JsonKeys.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::test {

namespace {

// Names and values of the global macros, for comparing a whole set at once.
std::vector<std::pair<std::string, float>> globalsOf (const ManualModSources& sources)
{
    std::vector<std::pair<std::string, float>> macros;
    for (const auto& macro : sources.globals())
        macros.emplace_back (macro->name(), macro->value());
    return macros;
}

Json macroJson (const std::string& name, float value)
{
    return { { "name", name }, { "value", value } };
}

} // namespace

//==============================================================================
// One macro.

TEST (ModMacro, ValueSetsBothSidesUnclamped)
{
    ModMacro macro ("Wobble");
    EXPECT_EQ (macro.name(), "Wobble");
    EXPECT_EQ (macro.renderedValue(), 0.0f);

    // 1.5 lies above the usual 0 to 1 span and has to come back unchanged. The rendered side is
    // read straight after the setter, with no queue to drain first.
    macro.setValue (1.5f);
    EXPECT_EQ (macro.value(), 1.5f);
    EXPECT_EQ (macro.renderedValue(), 1.5f);

    // The setter refuses NaN and keeps the held 1.5. A stored NaN would fail both checks, since it
    // compares unequal to everything.
    macro.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (macro.value(), 1.5f);
    EXPECT_EQ (macro.renderedValue(), 1.5f);
}

TEST (ModMacro, JsonReadsThroughTheSettersAndPassesErrorsOn)
{
    ModMacro macro ("Drift");
    macro.setValue (0.25f);
    // Comparing the text also fixes the key order, name before value. 0.25 has an exact binary
    // form, so its spelling is certain.
    EXPECT_EQ (toJson (macro).dump(), R"({"name":"Drift","value":0.25})");

    const auto decoded = fromJson<std::shared_ptr<ModMacro>> (toJson (macro));
    EXPECT_EQ (decoded->name(), "Drift");
    EXPECT_EQ (decoded->renderedValue(), 0.25f);
    // The text above carries no id, so a decoded macro gets one of its own and counts as a
    // different macro.
    EXPECT_NE (decoded->id(), macro.id());

    try
    {
        fromJson<std::shared_ptr<ModMacro>> (Json { { "name", "Drift" } });
        FAIL() << "decoded a macro without a value";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.kind(), DecodingError::Kind::keyNotFound);
    }
}

//==============================================================================
// The project's set of macros.

TEST (ManualModSources, NewSetHasColourAndEightNamedGlobals)
{
    const ManualModSources sources;
    EXPECT_EQ (sources.color().name(), "Color");
    EXPECT_EQ (globalsOf (sources), (std::vector<std::pair<std::string, float>> {
        { "Global 1", 0.0f }, { "Global 2", 0.0f }, { "Global 3", 0.0f }, { "Global 4", 0.0f },
        { "Global 5", 0.0f }, { "Global 6", 0.0f }, { "Global 7", 0.0f }, { "Global 8", 0.0f } }));
    // A fresh set reports the same as default-constructed TrackMods.
    EXPECT_EQ (sources.hasMods(), TrackMods {});
}

TEST (ManualModSources, EncodesNineKeysWithoutTheColourMacro)
{
    ManualModSources sources;
    // Set away from 0 so that the macro would have something to write; the key list below shows
    // that it still leaves no trace.
    sources.color().setValue (0.7f);
    sources.globals()[2]->setValue (0.5f);

    const auto json = toJson (sources);
    // The order is checked along with the names.
    EXPECT_EQ (keysOf (json), (std::vector<std::string> { "global1", "global2", "global3", "global4", "global5",
                                                          "global6", "global7", "global8", "globals" }));
    EXPECT_EQ (json["global3"], macroJson ("Global 3", 0.5f));
    ASSERT_EQ (json["globals"].size(), 8u);
    // Each global is written twice, under its number and in the list. The list counts from 0, so
    // entry 2 is the macro of key global3.
    EXPECT_EQ (json["globals"][2], json["global3"]);
}

TEST (ManualModSources, DecodingChoosesTheListOrTheNumberedKeys)
{
    Json numbered = Json::object();
    // Multiples of 0.125 are exact in a float (n = 3 gives 0.375), so the decoded values can be
    // compared with ==.
    for (int n = 1; n <= 8; ++n)
        numbered["global" + std::to_string (n)] = macroJson ("Numbered " + std::to_string (n), 0.125f * static_cast<float> (n));

    const auto list = Json::array ({ macroJson ("A", 0.1f), macroJson ("B", 0.2f), macroJson ("C", 0.3f) });

    auto withoutThird = numbered;
    withoutThird.erase ("global3");

    // The numbered keys stay beside the damaged list, so there is something to fall back on. Only
    // the second entry loses its value, yet A and C have to disappear as well: the list counts as
    // a whole or not at all.
    auto brokenList = numbered;
    brokenList["globals"] = list;
    brokenList["globals"][1].erase ("value");

    // A string where an object belongs. Unlike a damaged list entry, this costs only the one
    // macro.
    auto brokenNumbered = numbered;
    brokenNumbered["global5"] = "five";

    auto listAndNumbered = numbered;
    listAndNumbered["globals"] = list;

    using Macros = std::vector<std::pair<std::string, float>>;
    const Macros fromNumbered {
        { "Numbered 1", 0.125f }, { "Numbered 2", 0.25f }, { "Numbered 3", 0.375f }, { "Numbered 4", 0.5f },
        { "Numbered 5", 0.625f }, { "Numbered 6", 0.75f }, { "Numbered 7", 0.875f }, { "Numbered 8", 1.0f } };
    // Index 2 belongs to global3 and index 4 below to global5. The replacement has an empty name,
    // not the "Global 3" that a new set would give it.
    auto thirdNew = fromNumbered;
    thirdNew[2] = { "", 0.0f };
    auto fifthNew = fromNumbered;
    fifthNew[4] = { "", 0.0f };

    struct Row
    {
        const char* what;
        Json json;
        Macros globals;
    };
    const Row rows[] = {
        { "the list wins, whatever its length", listAndNumbered, { { "A", 0.1f }, { "B", 0.2f }, { "C", 0.3f } } },
        { "no list: the numbered keys", numbered, fromNumbered },
        { "a missing numbered key: a new unnamed macro", withoutThird, thirdNew },
        { "a broken macro in the list: all eight from the numbered keys", brokenList, fromNumbered },
        { "a broken numbered key: a new unnamed macro", brokenNumbered, fifthNew },
        { "nothing at all: eight new unnamed macros", Json::object(), Macros (8, { "", 0.0f }) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto sources = fromJson<std::shared_ptr<ManualModSources>> (row.json);
        EXPECT_EQ (globalsOf (*sources), row.globals);
        // Decoding has to fill the rendered side too, or a loaded project would render stale
        // values until the next change.
        for (const auto& macro : sources->globals())
            EXPECT_EQ (macro->renderedValue(), macro->value());
        // The JSON holds nothing about this macro, so after decoding it stands at its starting
        // name and value in all six rows.
        EXPECT_EQ (sources->color().name(), "Color");
        EXPECT_EQ (sources->color().value(), 0.0f);
    }
}

TEST (ManualModSources, RoundTripKeepsTheGlobalsAndDropsTheColour)
{
    ManualModSources sources;
    sources.color().setValue (0.9f);
    // Renaming the last global shows that names come from the JSON and are not rebuilt from the
    // position.
    sources.globals()[7]->setName ("Last");
    sources.globals()[7]->setValue (0.6f);

    const auto decoded = fromJson<std::shared_ptr<ManualModSources>> (toJson (sources));
    EXPECT_EQ (globalsOf (*decoded), globalsOf (sources));
    EXPECT_EQ (decoded->color().value(), 0.0f);
}

TEST (ManualModSources, ANonObjectFailsToDecode)
{
    // The top level has to be an object, although an empty object is accepted and gives eight
    // unnamed macros.
    EXPECT_THROW (fromJson<std::shared_ptr<ManualModSources>> (Json::array()), DecodingError);
}

} // namespace qv::test
