/*
 * Checks how a Project turns into JSON and back through its coder. The tests build a project,
 * write it with toJson or encodeJsonText, alter the record where needed, then read it into a new
 * project or into an existing one. What they pin down is which state is carried, which is reset,
 * and how far damage spreads: a bad player record costs only the player, while a bad track, save
 * info or macro section fails the whole read. Failed reads are also checked for what reaches
 * stderr and for leaving the target project untouched.
 */
#include "ProjectTestSupport.h"
#include "support/JsonKeys.h"
#include "support/RenderQueue.h"

#include "audio/MediaPlayer.h"
#include "values/FloatValue.h"
#include "values/TimeRange.h"
#include "values/ManualModSources.h"
#include "values/ModMacro.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

using test::keysOf;
using test::namesOf;
using test::plainTracks;

// Builds a new project on each call, so reading one record twice gives two separate objects. Tests
// that care about what the target held beforehand call decodeInto on their own instance instead.
std::shared_ptr<Project> readProject (const Json& record)
{
    return fromJson<std::shared_ptr<Project>> (record);
}

TEST (ProjectRecord, WritesItsFourKeysAndTheSaveInfoOnlyWhenThereIsOne)
{
    auto project = Project::make();
    const auto unsaved = toJson (*project);
    // Compares vectors, so the order of the keys counts as well as their presence. With no save
    // info the key is left out, not written as null.
    EXPECT_EQ (keysOf (unsaved), (std::vector<std::string> { "mod_sources", "tracks", "media_player" }));
    EXPECT_TRUE (unsaved["tracks"].is_array());
    EXPECT_TRUE (unsaved["tracks"].empty());

    project->setSaveInfo (ProjectSaveData { "Show", "file:///tmp/Show.qvl", "/tmp/Show.qvl" });
    project->setTracks (plainTracks (2));
    const auto saved = toJson (*project);
    EXPECT_EQ (keysOf (saved), (std::vector<std::string> { "save_info", "mod_sources", "tracks", "media_player" }));
    EXPECT_EQ (saved["save_info"], (Json { { "name", "Show" }, { "url", "file:///tmp/Show.qvl" }, { "path", "/tmp/Show.qvl" } }));
    EXPECT_EQ (saved["tracks"].size(), 2u);
}

TEST (ProjectRecord, TheEmptyObjectReadsAsAnEmptyProjectThatPostsNothing)
{
    // Declared before the project and attached before decoding, so a ping posted in the middle of
    // the read would be counted too.
    test::PingCounter pings;
    auto project = std::make_shared<Project>();
    project->attachNotifications (pings.centre);
    JsonCoder<Project>::decodeInto (*project, Json::object(), CodingPath());

    EXPECT_TRUE (project->tracks().get().empty());
    EXPECT_FALSE (project->saveInfo().get().has_value());
    EXPECT_EQ (project->modSources().globals().size(), 8u);
    // The default player writes its buffer size and nothing else: absent clips and an absent
    // source leave no keys.
    EXPECT_EQ (toJson (project->mediaPlayer()), (Json { { "buffer_size", 512 } }));
    EXPECT_EQ (pings.count, 0);
}

TEST (ProjectRecord, RoundTripsTracksSaveInfoMacrosAndTheKeptPlayerButNotTheRest)
{
    auto project = Project::make();
    project->setTracks (plainTracks (3));
    project->setSaveInfo (ProjectSaveData { "Show", "file:///tmp/Show.qvl", "/tmp/Show.qvl" });
    // 0.75 has an exact binary form, which is why the value can be compared with plain equality
    // after the round trip.
    project->modSources().globals()[2]->setValue (0.75f);
    // This and the blend mode are moved off the values a fresh project shows, 1.0 and mix.
    // Otherwise the checks at the end could not tell a reset from a carried value.
    project->setMasterOutput (0.3f);
    project->mixer().setBlendMode (BlendMode::add);

    auto record = toJson (*project);
    // A player as an older version wrote it: its clip, a video clip of the video layers' own form
    // and a source, besides the buffer size.
    const Json range = toJson (TimeRange());
    record["media_player"] = Json { { "video_clip", Json { { "asset_u_r_l", "file:///tmp/v.mov" }, { "time_range", range } } },
                                    { "audio_clip", Json { { "asset_u_r_l", "file:///tmp/Song.wav" }, { "time_range", range } } },
                                    { "audio_source", 1 },
                                    { "buffer_size", 1024 } };
    // An unknown key must be ignored, not make the read fail.
    record["not_a_project_key"] = true;

    const auto first = readProject (record);
    const auto second = readProject (record);

    // The project's own id is new on each read, whereas the tracks below keep the ids from the
    // record.
    EXPECT_NE (first->id(), second->id());
    EXPECT_NE (first->id(), project->id());
    EXPECT_EQ (namesOf (first->tracks().get()), (std::vector<std::string> { "T1", "T2", "T3" }));
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (first->tracks().get()[i]->id(), project->tracks().get()[i]->id());
        EXPECT_EQ (first->tracks().get()[i]->trackIndex().get(), static_cast<int> (i));
        EXPECT_EQ (*first->tracks().get()[i], *second->tracks().get()[i]);
    }
    EXPECT_EQ (first->saveInfo().get(), project->saveInfo().get());
    EXPECT_EQ (first->modSources().globals()[2]->value(), 0.75f);
    EXPECT_EQ (first->mediaPlayer().bufferSize().get(), 1024);
    auto written = toJson (*first)["media_player"];
    auto expected = record["media_player"];
    // A time range gets a new id whenever it is read; everything else comes back as it was.
    written["audio_clip"]["time_range"].erase ("id");
    // Only the audio clip's range loses its id here. The video clip is compared with its range id
    // included, so it has to come back exactly as it was given.
    expected["audio_clip"]["time_range"].erase ("id");
    EXPECT_EQ (written, expected) << "read back unchanged";
    EXPECT_EQ (first->masterOutput().get(), 1.0f) << "the master output is not carried";
    EXPECT_EQ (first->mixer().blendMode(), BlendMode::mix) << "nor the mixers";
}

TEST (ProjectRecord, APlayerThatDoesNotReadGivesAFreshPlayerAndKeepsTheTracks)
{
    auto project = Project::make();
    project->setTracks (plainTracks (2));
    const Json clipWithoutRange { { "asset_u_r_l", "file:///tmp/Song.wav" } };
    // Each entry breaks the player in a different way: not an object, a source number that does
    // not read (1 does, in the test above), a clip lacking its time range, and text where a number
    // belongs.
    for (const auto& player : { Json ("loud"), Json { { "audio_source", 5 } }, Json { { "audio_clip", clipWithoutRange } },
                                Json { { "buffer_size", "big" } } })
    {
        SCOPED_TRACE (player.dump());
        auto record = toJson (*project);
        record["media_player"] = player;
        const auto read = readProject (record);
        EXPECT_EQ (namesOf (read->tracks().get()), (std::vector<std::string> { "T1", "T2" }));
        // One bad field discards the whole player record, so the buffer size is back at 512 and no
        // clip remains.
        EXPECT_EQ (toJson (read->mediaPlayer()), (Json { { "buffer_size", 512 } }));
    }

    // A buffer size from outside is kept within bounds.
    auto record = toJson (*project);
    record["media_player"] = Json { { "buffer_size", -4 } };
    EXPECT_EQ (readProject (record)->mediaPlayer().bufferSize().get(), MediaPlayer::minimumBufferSize);
}

struct BadRecordCase
{
    const char* what;
    Json record;
    // True when the fault lies under one of the project's keys: the project prints a line and
    // throws its own error. False when the top level is no object, where the decoder's error
    // arrives unchanged and nothing is printed.
    bool printsAndWraps;
};

TEST (ProjectRecord, BadRecordsFailAsTheProjectOrAsTheDecoderSays)
{
    auto track = toJson (*test::plainTrack());
    auto trackWithoutModules = track;
    trackWithoutModules.erase ("modules");

    const BadRecordCase cases[] = {
        { "a track without modules", Json { { "tracks", Json::array ({ trackWithoutModules }) } }, true },
        { "tracks that are no list", Json { { "tracks", "many" } }, true },
        { "save info without a path", Json { { "save_info", Json { { "name", "a" }, { "url", "b" } } } }, true },
        { "macros of the wrong type", Json { { "mod_sources", 3 } }, true },
        { "an array at the top", Json::array ({ Json::object() }), false },
        { "a string at the top", Json ("project"), false },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        ::testing::internal::CaptureStderr();
        // A try block instead of EXPECT_THROW, because the error's contents are checked.
        // ADD_FAILURE does not leave the test, so a read that wrongly succeeds still reaches the
        // end of the capture; googletest allows only one stderr capture at a time.
        try
        {
            readProject (each.record);
            ADD_FAILURE() << "read";
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            if (each.printsAndWraps)
            {
                EXPECT_EQ (error.description(), "Wrong type for Project");
                EXPECT_EQ (error.underlying(), nullptr);
            }
            else
            {
                EXPECT_NE (error.description(), "Wrong type for Project");
            }
        }
        const auto console = ::testing::internal::GetCapturedStderr();
        if (each.printsAndWraps)
            EXPECT_FALSE (console.empty());
        else
            EXPECT_EQ (console, "");
    }
}

TEST (ProjectRecord, AFailingTrackPrintsOneLineAndLeavesTheProjectAsItWas)
{
    auto trackWithoutModules = toJson (*test::plainTrack());
    trackWithoutModules.erase ("modules");
    auto project = std::make_shared<Project>();
    project->setTracks (plainTracks (1));
    // A copy of the list, so the later comparison is by pointer: the project must still hold the
    // very same track object, not an equal one.
    const auto kept = project->tracks().get();

    ::testing::internal::CaptureStderr();
    // The first track and the save info are both good and only the second track fails. A reader
    // that assigned values as it went would leave one of them behind, which the last two checks
    // would show.
    EXPECT_THROW (JsonCoder<Project>::decodeInto (*project,
                                                  Json { { "tracks", Json::array ({ toJson (*kept[0]), trackWithoutModules }) },
                                                         { "save_info", Json { { "name", "a" }, { "url", "b" }, { "path", "c" } } } },
                                                  CodingPath()),
                  DecodingError);
    const auto console = ::testing::internal::GetCapturedStderr();

    // The track's line only: the project passes the failure on without printing it again.
    EXPECT_EQ (std::count (console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_EQ (project->tracks().get(), kept);
    EXPECT_FALSE (project->saveInfo().get().has_value());
}

TEST (ProjectRecord, ValuesDrivenToExtremesStillWriteTextThatReadsBack)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float huge = std::numeric_limits<float>::max();
    constexpr float tiny = std::numeric_limits<float>::denorm_min();

    auto project = Project::make();
    project->setTracks (plainTracks (2));
    auto& first = *project->tracks().get()[0];
    auto& second = *project->tracks().get()[1];
    first.fader().setValueFromControl (inf);
    first.mod1().setValueFromControl (nan);
    first.mod2().setValueFromControl (-huge);
    first.mod3().setValueFromControl (tiny);
    first.fader().setManualSmoothing (inf);
    second.fader().setValueFromControl (huge);
    project->modSources().color().setValue (nan);
    project->modSources().globals()[0]->setValue (inf);
    project->modSources().globals()[1]->setValue (-huge);
    project->setMasterOutput (inf);

    std::string text;
    ASSERT_NO_THROW (text = encodeJsonText (*project));
    EXPECT_EQ (text.find ("nan"), std::string::npos);
    // The search covers the whole text, keys included, and "save_info" contains "inf". The project
    // must therefore have no save info in this test.
    EXPECT_EQ (text.find ("inf"), std::string::npos);

    std::shared_ptr<Project> back;
    ASSERT_NO_THROW (back = decodeJsonText<std::shared_ptr<Project>> (text));
    ASSERT_EQ (back->tracks().get().size(), 2u);
    // Compared with the parsed text, not with the project, so the second writing is measured
    // against what the first one really put down.
    EXPECT_EQ (toJson (*back), parseJson (text)) << "what was written is what reads back";
}

TEST (ProjectRecord, ANonFiniteValueAtTheRenderHalfIsRefusedAndTheFileKeepsANumber)
{
    auto project = Project::make();
    project->setTracks (plainTracks (1));
    auto& fader = project->tracks().get()[0]->fader();
    fader.setValueFromControl (0.4f);
    // The bad values go in through applyInputValue on the render queue, not through the control
    // setter used above. The lambda borrows its variables by reference, so it has to have run
    // before onRenderQueue returns.
    for (const float bad : { -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        test::onRenderQueue ([&] { fader.applyInputValue (bad); });

    std::string text;
    ASSERT_NO_THROW (text = encodeJsonText (*project));
    // Both refused values leave the earlier 0.4 in place, in the file and in the rendered value.
    // 0.4 has no exact binary form, hence the comparison with a small tolerance.
    EXPECT_FLOAT_EQ (parseJson (text)["tracks"][0]["fader"]["input_value"].get<float>(), 0.4f);
    EXPECT_FLOAT_EQ (fader.renderedValue(), 0.4f);
}

} // namespace
} // namespace qv
