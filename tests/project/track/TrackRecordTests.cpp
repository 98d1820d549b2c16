/*
 * Checks how a track becomes a JSON record and how a record becomes a track again. Most tests
 * build a small record with onlyModules, change members through withMember, and pass it to
 * readTrack, which decodes and then settles the queues so that the track's setup is done before
 * anything is compared. Records that must be refused go through failingRead instead, which hands
 * back the error together with the console text. Between them the tests fix the key order, the
 * default for each absent key, the older autoplay key, and the rule that a failed read changes
 * nothing.
 */
#include "TrackTestSupport.h"

#include "support/JsonKeys.h"

#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {

namespace {

// Decodes a new track and lets its queued setup finish, so callers can look at derived state such
// as the active chain straight away. A DecodingError passes through to the caller, and settle() is
// then not reached.
std::shared_ptr<Track> readTrack (const Json& json)
{
    auto track = fromJson<std::shared_ptr<Track>> (json);
    settle();
    return track;
}

// The smallest record a track reads: one chain without items.
Json onlyModules()
{
    Json record = Json::object();
    record["modules"] = Json::array ({ toJson (*chainNamed ("Bus")) });
    return record;
}

// Takes the record by value, so the caller's record stays as it was and calls can be nested to add
// several members. A key that is already present is replaced.
Json withMember (Json record, const std::string& key, Json value)
{
    record[key] = std::move (value);
    return record;
}

// Runs the read and gives the error it throws, with the console line it printed.
struct FailedRead
{
    // Stays empty when the read succeeds, so a test has to assert has_value() before it looks
    // inside.
    std::optional<DecodingError> error;
    std::string console;
};

// The capture starts before the read and is collected after the handler, so the console text is
// available whether or not the read threw. GoogleTest allows one stderr capture at a time, so this
// can't be called inside another capture.
FailedRead failingRead (const Json& json)
{
    FailedRead result;
    testing::internal::CaptureStderr();
    try
    {
        readTrack (json);
    }
    catch (const DecodingError& error)
    {
        // Copied out, because the caught reference is not valid once the handler has ended.
        result.error = error;
    }
    result.console = testing::internal::GetCapturedStderr();
    return result;
}

} // namespace

// Comparing whole vectors makes a missing, extra, renamed or moved key fail alike. The odd
// spelling "is_pre_f_x_enabled" belongs to the stored format, with an underscore before each
// capital of FX, and tidying it would make a different key.
TEST (TrackRecord, WritesItsTwentyKeysInOrder)
{
    const auto track = settledTrack (chains (2));
    EXPECT_EQ (keysOf (toJson (*track)),
               (std::vector<std::string> { "modules", "mixer", "fader", "name", "mod1", "mod2", "mod3", "color", "id",
                                           "track_auto_play", "feedback", "is_pre_f_x_enabled", "is_post_f_x_enabled",
                                           "locked_effects", "locked_pre_effects", "selected_index",
                                           "override_rendering", "override_aspect_ratio", "override_render_size",
                                           "background_render" }));
}

// Sets the fields to values that differ from the defaults of a sparse record, so that a field
// dropped on either side shows up as its default in the copy.
TEST (TrackRecord, ReadsBackWhatItWrote)
{
    const auto original = settledTrack (chains (3));
    original->setName ("Lights");
    original->setColor (TrackColor::indigo);
    original->setSelectedIndex (2);
    original->setOverrideRendering (true);
    original->setOverrideAspectRatio (false);
    original->setOverrideRenderSize (RenderSize (RenderSize::Size::p640x360, RenderSize::AspectRatio::r4x3));
    original->setBackgroundRender (true);
    // The test never switches the post effects on itself, yet expects them on in the copy: a
    // stored list that isn't empty is enough to turn the switch on during a read.
    original->setLockedEffects ({ std::make_shared<VideoEffect>() });
    original->isPreFXEnabled().setIsOn (true);
    original->trackAutoPlay().setPlayback (AutoPlayer::Playback::twoBars);
    original->fader().setValueFromControl (0.25f);
    original->mod2().setValueFromControl (0.75f);
    original->feedback().dryWet().setValueFromControl (0.4f);
    // Set only to show that it is left out of the record: the copy below comes back with 0, not 5.
    original->setTrackIndex (5);
    // Lets the work queued by the setters finish before the record is written from the track.
    settle();

    const auto copy = readTrack (toJson (*original));

    EXPECT_EQ (copy->id(), original->id());
    // Fatal on purpose, since the loop below indexes three chains in both lists.
    ASSERT_EQ (copy->modules().get().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (copy->modules().get()[i]->id(), original->modules().get()[i]->id());
        EXPECT_EQ (copy->modules().get()[i]->name().get(), original->modules().get()[i]->name().get());
    }
    EXPECT_EQ (copy->name().get(), "Lights");
    EXPECT_EQ (copy->color().get(), TrackColor::indigo);
    EXPECT_EQ (copy->selectedIndex().get(), 2);
    EXPECT_EQ (copy->selectedChainIndex().get(), 2) << "the initial activation shows the selection";
    EXPECT_EQ (copy->activeModule(), copy->modules().get()[2]);
    EXPECT_TRUE (copy->overrideRendering().get());
    EXPECT_FALSE (copy->overrideAspectRatio().get());
    EXPECT_EQ (copy->overrideRenderSize().get(), original->overrideRenderSize().get());
    // The cached size is held apart from the override size, so the read has to fill it as well.
    // Checking only the override size would miss a stale cache.
    EXPECT_EQ (copy->cachedOverrideSize(), original->overrideRenderSize().get());
    EXPECT_TRUE (copy->backgroundRender().get());
    ASSERT_EQ (copy->lockedEffects().get().size(), 1u);
    EXPECT_EQ (copy->lockedEffects().get()[0]->id(), original->lockedEffects().get()[0]->id());
    EXPECT_TRUE (copy->isPostFXEnabled().isOn());
    EXPECT_TRUE (copy->isPreFXEnabled().isOn());
    EXPECT_EQ (copy->trackAutoPlay().playback(), AutoPlayer::Playback::twoBars);
    EXPECT_FLOAT_EQ (copy->fader().inputValue(), 0.25f);
    EXPECT_FLOAT_EQ (copy->mod2().inputValue(), 0.75f);
    EXPECT_FLOAT_EQ (copy->feedback().dryWet().inputValue(), 0.4f);
    // Compares only whether each mixer amount has a map, not what the map holds.
    EXPECT_EQ (copy->mixer().dryWet().map().has_value(), original->mixer().dryWet().map().has_value());

    // Not carried: the position in a project, and the flags that setup sets again.
    EXPECT_EQ (copy->trackIndex().get(), 0);
    EXPECT_TRUE (copy->focusFirstEffect());
    // Because equality goes by id alone, this would pass even if every other field differed. The
    // checks above are what compare the contents.
    EXPECT_EQ (*copy, *original) << "tracks are equal by id";
}

// Reads equal records twice, because a single read could not show that a missing id is generated
// afresh instead of being a fixed default.
TEST (TrackRecord, ARecordOfOnlyModulesTakesEveryDefault)
{
    const auto first = readTrack (onlyModules());
    const auto second = readTrack (onlyModules());

    EXPECT_NE (first->id(), second->id()) << "each gets a new id";
    ASSERT_EQ (first->modules().get().size(), 1u);
    EXPECT_EQ (first->modules().get()[0]->name().get(), "Bus");
    EXPECT_EQ (first->mixer().blendMode(), BlendMode::max);
    EXPECT_TRUE (first->mixer().blackOut().isOn());
    EXPECT_FALSE (first->mixer().dryWet().map().has_value()) << "a read mixer follows no fader";
    EXPECT_FLOAT_EQ (first->fader().inputValue(), 1.0f);
    EXPECT_FLOAT_EQ (first->mod1().inputValue(), 0.5f);
    EXPECT_FLOAT_EQ (first->mod2().inputValue(), 0.5f);
    EXPECT_FLOAT_EQ (first->mod3().inputValue(), 0.5f);
    EXPECT_EQ (first->name().get(), "Track");
    EXPECT_EQ (first->color().get(), TrackColor::red);
    EXPECT_EQ (first->trackAutoPlay().playback(), AutoPlayer::Playback::none);
    EXPECT_FLOAT_EQ (first->feedback().dryWet().inputValue(), 0.0f);
    EXPECT_FALSE (first->isPreFXEnabled().isOn());
    EXPECT_FALSE (first->isPostFXEnabled().isOn());
    EXPECT_TRUE (first->lockedEffects().get().empty());
    EXPECT_TRUE (first->lockedPreEffects().get().empty());
    EXPECT_EQ (first->selectedIndex().get(), 0);
    EXPECT_FALSE (first->overrideRendering().get());
    EXPECT_TRUE (first->overrideAspectRatio().get());
    // With overriding on and the aspect flag at its default of true, this size gives 180 x 180
    // pixels: the preset's height of 180 at a ratio of 1:1.
    EXPECT_EQ (first->overrideRenderSize().get(), RenderSize (RenderSize::Size::p320x180, RenderSize::AspectRatio::r1x1));
    EXPECT_FALSE (first->backgroundRender().get());
    EXPECT_EQ (first->activeModule(), first->modules().get()[0]);
}

// Whatever member is at fault, the caller sees the same outer error, a type mismatch for Track,
// and finds the cause in underlying(). The console text must not contain the outer description,
// because it reports the inner error.
TEST (TrackRecord, ABadRecordFailsWholePrintingOneLine)
{
    // Values are not converted to fit: the string "2" is no index and a bare 0.5 is no knob. An
    // unknown older autoplay name fails the whole read too, and does not fall back to none.
    const struct { const char* what; Json record; } cases[] = {
        { "no modules", Json::object ({ { "name", "Lead" } }) },
        { "modules of the wrong type", Json::object ({ { "modules", "FX Bus" } }) },
        { "a colour outside the ten", withMember (onlyModules(), "color", "purple") },
        { "a broken chain", Json::object ({ { "modules", Json::array ({ Json::object ({ { "name", 3 } }) }) } }) },
        { "a mod knob of the wrong type", withMember (onlyModules(), "mod2", 0.5) },
        { "an index of the wrong type", withMember (onlyModules(), "selected_index", "2") },
        { "an old autoplay name outside the list", withMember (onlyModules(), "autoplay", "sometimes") },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto read = failingRead (each.record);
        // Fatal, because the lines below look into the optional.
        ASSERT_TRUE (read.error.has_value());
        EXPECT_EQ (read.error->kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ (read.error->description(), "Wrong type for Track");
        EXPECT_NE (read.error->underlying(), nullptr);
        EXPECT_FALSE (read.console.empty());
        EXPECT_EQ (read.console.find ("Wrong type for Track"), std::string::npos) << "the line is the inner error";
    }
}

// An array can't hold a track's members at all, so the error arrives without the "Wrong type for
// Track" wrapping that a bad member gets.
TEST (TrackRecord, AValueThatIsNoObjectFailsAsItIs)
{
    const auto read = failingRead (Json::array());
    ASSERT_TRUE (read.error.has_value());
    EXPECT_NE (read.error->description(), "Wrong type for Track");
}

// Decodes into a track that already exists. The new name and id are both valid and only the colour
// is bad, so a decoder that assigned each member as it read it could leave the track half changed.
// Nothing may be assigned until the whole record has been read.
TEST (TrackRecord, AFailedReadLeavesTheTrackAsItWas)
{
    const auto track = settledTrack (chains (2));
    track->setName ("Kept");
    const auto id = track->id();

    Json record = toJson (*track);
    record["name"] = "Lost";
    record["id"] = Uuid::random().toString();
    record["color"] = "purple";

    EXPECT_THROW (JsonCoder<Track>::decodeInto (*track, record, CodingPath()), DecodingError);
    EXPECT_EQ (track->name().get(), "Kept");
    EXPECT_EQ (track->id(), id);
    EXPECT_EQ (track->modules().get().size(), 2u);
}

// Each colour is written, read and written again. The loop takes its names from the writer, so it
// would not notice a colour being renamed; the two literal names at the end fix the spelling for
// gray and pink.
TEST (TrackRecord, TheColourIsItsRawName)
{
    for (const auto colour : allTrackColors)
    {
        const auto name = toJson (colour).get<std::string>();
        SCOPED_TRACE (name);
        const auto track = readTrack (withMember (onlyModules(), "color", name));
        EXPECT_EQ (track->color().get(), colour);
        EXPECT_EQ (toJson (*track)["color"], name);
    }
    EXPECT_EQ (toJson (TrackColor::gray), "gray");
    EXPECT_EQ (toJson (TrackColor::pink), "pink");
}

// The older key holds a bare name while the newer one holds an object. When both are present they
// disagree here, fourBars against oneBar, so the result tells which one was used.
TEST (TrackRecord, TheOlderAutoplayKeyIsReadOnlyWithoutTheNewOne)
{
    Json player = Json::object ({ { "playback", "oneBar" }, { "multiplier", nullptr } });
    const struct { const char* what; Json record; AutoPlayer::Playback expected; } cases[] = {
        { "older key alone", withMember (onlyModules(), "autoplay", "fourBars"), AutoPlayer::Playback::fourBars },
        { "neither key", onlyModules(), AutoPlayer::Playback::none },
        { "both keys", withMember (withMember (onlyModules(), "autoplay", "fourBars"), "track_auto_play", player),
          AutoPlayer::Playback::oneBar },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto track = readTrack (each.record);
        EXPECT_EQ (track->trackAutoPlay().playback(), each.expected);
    }
}

// The switch after a read is the stored switch or a list that isn't empty. One effect with a
// stored false therefore gives true, while an empty list leaves a stored true alone.
TEST (TrackRecord, StoredEffectsTurnTheirSwitchOnButNeverOff)
{
    const Json oneEffect = Json::array ({ toJson (VideoEffect()) });
    const Json off = toJson (BoolValue (false));
    const Json on = toJson (BoolValue (true));
    const struct { const char* what; Json effects; Json storedSwitch; bool expected; } cases[] = {
        { "one effect, switch off", oneEffect, off, true },
        { "no effects, switch on", Json::array(), on, true },
        { "no effects, switch off", Json::array(), off, false },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        Json record = onlyModules();
        // Both pairs get the same values, so one read checks the rule for the post effects and for
        // the pre effects.
        record["locked_effects"] = each.effects;
        record["is_post_f_x_enabled"] = each.storedSwitch;
        record["locked_pre_effects"] = each.effects;
        record["is_pre_f_x_enabled"] = each.storedSwitch;
        const auto track = readTrack (record);
        EXPECT_EQ (track->isPostFXEnabled().isOn(), each.expected);
        EXPECT_EQ (track->isPreFXEnabled().isOn(), each.expected);
    }
}

// Unlike the members in ABadRecordFailsWholePrintingOneLine, this flag doesn't fail the read when
// its type is wrong: a string or null counts as absent and gives true.
TEST (TrackRecord, AnAspectRatioFlagThatIsNoBoolKeepsTheOverridesOwnRatio)
{
    const struct { const char* what; std::optional<Json> stored; bool expected; } cases[] = {
        { "false", Json (false), false },
        { "true", Json (true), true },
        { "absent", std::nullopt, true },
        { "a string", Json ("no"), true },
        { "null", Json (nullptr), true },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        Json record = onlyModules();
        // An empty optional leaves the key out altogether, which is a different case from storing
        // a JSON null.
        if (each.stored)
            record["override_aspect_ratio"] = *each.stored;
        EXPECT_EQ (readTrack (record)->overrideAspectRatio().get(), each.expected);
    }
}

// The index is neither clamped nor refused. With one chain the only valid index is 0, so a stored
// 4 is kept as 4 and the track simply has no active chain.
TEST (TrackRecord, AStoredIndexOutsideTheListLeavesNoActiveChain)
{
    const auto track = readTrack (withMember (onlyModules(), "selected_index", 4));
    EXPECT_EQ (track->selectedIndex().get(), 4);
    EXPECT_EQ (track->activeModule(), nullptr);
    EXPECT_EQ (track->selectedChain(), nullptr);
}

} // namespace qv::test
