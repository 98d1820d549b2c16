/*
 * Checks the JSON records of a three-track preset and of a group button in both directions. Each
 * test writes an object with toJson or builds a record by hand, reads it through fromJson into a
 * shared pointer, and compares fields or the kind of DecodingError. The two types differ in
 * strictness: the preset fills in what an empty object lacks, while the button rejects a record
 * that lacks a key.
 */
#include "ProjectTestSupport.h"
#include "support/JsonKeys.h"

#include "project/GroupButton.h"
#include "project/VortellePreset.h"
#include "render/mix/ISFMixer.h"
#include "values/BoolValue.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::keysOf;

TEST (VortellePresetRecord, WritesTheThreeTracksThenTheNameAndReadsThemBackWithANewId)
{
    VortellePreset preset ("Night", test::plainTrack ("video"), test::plainTrack ("effects"), test::plainTrack ("text"));
    const auto record = toJson (preset);
    // keysOf gives a vector, so the order of the keys is checked along with their names.
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "video_track", "video_effect_track", "text_track", "name" }));

    const auto first = fromJson<std::shared_ptr<VortellePreset>> (record);
    const auto second = fromJson<std::shared_ptr<VortellePreset>> (record);
    // No id is among the keys above, so each read has to make one; two reads of the same record
    // must not agree either.
    EXPECT_NE (first->id(), second->id());
    EXPECT_NE (first->id(), preset.id());
    EXPECT_EQ (first->name(), "Night");
    EXPECT_EQ (first->videoTrack()->name().get(), "video");
    EXPECT_EQ (first->videoEffectTrack()->name().get(), "effects");
    // The track inside keeps its id through the record, unlike the preset around it.
    EXPECT_EQ (first->textTrack()->id(), preset.textTrack()->id());
}

TEST (VortellePresetRecord, TheEmptyObjectGivesThreeNewChainlessTracksAndNoName)
{
    const auto preset = fromJson<std::shared_ptr<VortellePreset>> (Json::object());
    EXPECT_EQ (preset->name(), "");
    const std::shared_ptr<Track> tracks[] = { preset->videoTrack(), preset->videoEffectTrack(), preset->textTrack() };
    for (const auto& track : tracks)
    {
        ASSERT_NE (track, nullptr);
        EXPECT_TRUE (track->modules().get().empty());
        EXPECT_FALSE (track->mixer().blackOut().isOn());
    }
    // Distinct ids show that the defaults are separate tracks and not one track used in both
    // places.
    EXPECT_NE (tracks[0]->id(), tracks[1]->id());
}

TEST (VortellePresetRecord, AFailureInsideBecomesThePresetsOwnErrorAfterOneLine)
{
    auto trackWithoutModules = toJson (*test::plainTrack());
    trackWithoutModules.erase ("modules");
    // A failure inside a nested track, a field of the wrong type and a record that is not an
    // object must all end in the same error.
    const Json cases[] = {
        Json { { "text_track", trackWithoutModules } },
        Json { { "name", 4 } },
        Json::array(),
    };
    for (const auto& record : cases)
    {
        SCOPED_TRACE (record.dump());
        ::testing::internal::CaptureStderr();
        try
        {
            fromJson<std::shared_ptr<VortellePreset>> (record);
            ADD_FAILURE() << "read";
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for VortellePreset");
        }
        // Fetching the text also ends the capture, which must happen before the next round starts
        // another.
        EXPECT_FALSE (::testing::internal::GetCapturedStderr().empty());
    }
}

TEST (VortellePresetRecord, APresetWithoutItsTracksCannotBeWritten)
{
    EXPECT_THROW (toJson (VortellePreset()), EncodingError);
}

TEST (GroupButtonRecord, WritesCamelCaseKeysAndNeedsAllThree)
{
    GroupButton button;
    EXPECT_EQ (button.fadeSpeed(), 0.1f);
    EXPECT_FALSE (button.isPressed());
    EXPECT_FALSE (button.isActive());
    button.setPressed (true);
    const auto record = toJson (button);
    EXPECT_EQ (record, (Json { { "fadeSpeed", 0.1 }, { "isPressed", true }, { "isActive", false } }));
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "fadeSpeed", "isPressed", "isActive" }));

    const auto back = fromJson<std::shared_ptr<GroupButton>> (record);
    EXPECT_EQ (back->fadeSpeed(), 0.1f);
    EXPECT_TRUE (back->isPressed());

    struct Bad
    {
        const char* what;
        Json record;
        DecodingError::Kind kind;
    };
    // Each record spoils one field and keeps the other two valid: an absent key, a wrong type and
    // a null give three different kinds.
    const Bad cases[] = {
        { "no isActive", Json { { "fadeSpeed", 0.5 }, { "isPressed", true } }, DecodingError::Kind::keyNotFound },
        { "a text speed", Json { { "fadeSpeed", "fast" }, { "isPressed", true }, { "isActive", true } }, DecodingError::Kind::typeMismatch },
        { "null pressed", Json { { "fadeSpeed", 0.5 }, { "isPressed", nullptr }, { "isActive", true } }, DecodingError::Kind::valueNotFound },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        try
        {
            fromJson<std::shared_ptr<GroupButton>> (each.record);
            ADD_FAILURE() << "read";
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.kind(), each.kind);
        }
    }
}

} // namespace
} // namespace qv
