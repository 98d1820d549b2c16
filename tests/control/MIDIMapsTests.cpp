// The MIDI mapping set: its stored form, the lookup precedence, learning and auto-mapping, and
// applying values to a project.

#include "control/MIDIMaps.h"

#include "platform/dispatch/MainQueue.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Kind = MIDIMapSource::Kind;

// Drives a mapping set from its JSON form through lookup and learning to changes in a project.
// Mappings are shared pointers: the same object sits in a member list and in one of two lookup
// tables, keyed by channel and then by number. Tests that write a mapping's fields directly call
// rebuildLookup before they look it up or apply values, while learnController, learnNote and
// clearMapping bring the tables up to date themselves. Faders and knobs are found through the
// control change table, chain buttons through the note table.
Json mapsJson (const MIDIMaps& maps)
{
    return JsonCoder<std::shared_ptr<MIDIMaps>>::encode (maps);
}

std::shared_ptr<MIDIMaps> decodeMaps (const Json& json)
{
    return fromJson<std::shared_ptr<MIDIMaps>> (json);
}

// Turns the outcome into a string so that it can be compared directly: the error's description on
// failure, an empty string when decoding succeeded. Exceptions of other types pass through and
// fail the test.
std::string decodeFailure (const Json& json)
{
    try
    {
        (void) decodeMaps (json);
    }
    catch (const DecodingError& error)
    {
        return error.description();
    }
    return "";
}

// Sets both fields without going through the learning path, so no subscriber is told and the
// active mapping plays no part. The casts keep the low eight bits, so callers pass numbers that
// already fit.
void learn (const MIDIMapPtr& map, int controller, int channel)
{
    map->controller = static_cast<std::uint8_t> (controller);
    map->channel = static_cast<std::uint8_t> (channel);
}

TEST (MIDIMapsCoding, ADefaultSetWritesElevenMembersOfUnlearntMappings)
{
    const MIDIMaps maps;
    const auto json = mapsJson (maps);
    ASSERT_EQ (json.size(), 11u);
    EXPECT_EQ (json["module"].size(), 8u);
    EXPECT_EQ (json["module"][0].size(), 5u);
    // Unlearnt numbers are written as explicit nulls, not left out, so the comparison is with the
    // whole object.
    EXPECT_EQ (json["color"], parseJson (R"({"controller": null, "channel": null, "source": {"color": {}}})"));
    EXPECT_EQ (json["dry_wet_connections"][3]["source"], parseJson (R"({"group": {"index": 3}})"));
    // List positions count from zero while the global keys count from one: globals[4] is written
    // as global5. The group source above keeps its zero-based index in the payload instead.
    EXPECT_EQ (json["globals"][4]["source"], parseJson (R"({"global5": {}})"));
    EXPECT_TRUE (maps.ccMapDict().empty());
    EXPECT_TRUE (maps.noteMapDict().empty());
}

TEST (MIDIMapsCoding, AGridMappingWritesItsIndexAndNumber)
{
    MIDIMaps maps;
    learn (maps.module[2][4], 7, 0);
    EXPECT_EQ (mapsJson (maps)["module"][2][4],
               parseJson (R"({"controller": 7, "channel": 0, "source": {"module": {"index": 2, "number": 4}}})"));
}

struct SourceCase
{
    const char* name;
    const char* source;
    const char* failure; // empty: decodes
};

class MIDIMapSourceDecoding : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P (MIDIMapSourceDecoding, NeedsExactlyOneCaseKey)
{
    try
    {
        const auto source = fromJson<MIDIMapSource> (parseJson (GetParam().source));
        // Reached when decoding succeeded, so a case that expects a failure text fails here and
        // names the key it was decoded as.
        EXPECT_STREQ (GetParam().failure, "") << "decoded as " << source.caseInfo().key;
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.description(), GetParam().failure);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, MIDIMapSourceDecoding, ::testing::Values (
    SourceCase { "ExtraMemberIgnored", R"({"color": {}, "comment": 1})", "" },
    SourceCase { "TwoCaseKeys", R"({"color": {}, "group": {"index": 1}})", "Invalid number of keys found, expected one." },
    SourceCase { "NoCaseKey", R"({})", "Invalid number of keys found, expected one." },
    SourceCase { "ModuleWithNumber", R"({"module": {"index": 1, "number": 2}})", "" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (MIDIMapsCoding, MappingNumbersOutsideMIDIFailTheMapping)
{
    const auto decodeMap = [] (const char* text) -> std::string
    {
        try
        {
            const auto map = fromJson<MIDIMapPtr> (parseJson (text));
            return map->controller.has_value() ? "learnt" : "unset";
        }
        catch (const DecodingError& error)
        {
            return error.description();
        }
    };
    // A missing controller is accepted and leaves the mapping unset, unlike a controller that is
    // present but out of range.
    EXPECT_EQ (decodeMap (R"({"channel": 1, "source": {"color": {}}})"), "unset");
    // 128 is one past the highest 7-bit number, and the channel 16 below is one past the last
    // zero-based channel, 15.
    EXPECT_EQ (decodeMap (R"({"controller": 128, "channel": 1, "source": {"color": {}}})"), "Wrong type for MIDIMap");
    EXPECT_EQ (decodeMap (R"({"controller": 1, "channel": 16, "source": {"color": {}}})"), "Wrong type for MIDIMap");
    // The source's own complaint about two keys does not surface here: the mapping reports its own
    // type as wrong, whatever member failed.
    EXPECT_EQ (decodeMap (R"({"controller": 1, "channel": 1, "source": {"color": {}, "group": {"index": 0}}})"), "Wrong type for MIDIMap");
}

TEST (MIDIMapsCoding, OptionalListsFallBackWholeRequiredMembersFailTheSet)
{
    MIDIMaps maps;
    learn (maps.dryWetConnections[1], 10, 2);
    learn (maps.mod1[0], 11, 2);
    auto json = mapsJson (maps);
    json.erase ("mod2");
    // One bad entry is enough to discard the list: mod1[0], learnt as 11 on channel 2, is lost
    // along with it.
    json["mod1"][3]["controller"] = 500;
    // A grid of another shape is taken as it stands. The three rows, two of them empty, are
    // neither padded to eight rows of five nor rejected.
    json["module"] = parseJson (R"([[{"controller": 1, "channel": 0, "source": {"module": {"index": 0, "number": 0}}},
                                      {"controller": 2, "channel": 0, "source": {"module": {"index": 0, "number": 1}}}],
                                     [], []])");
    const auto decoded = decodeMaps (json);
    EXPECT_EQ (decoded->mod2.size(), 8u);
    EXPECT_FALSE (decoded->mod1[0]->controller.has_value()) << "a broken mod1 list keeps the whole default";
    ASSERT_EQ (decoded->module.size(), 3u);
    EXPECT_EQ (decoded->module[0].size(), 2u);
    EXPECT_EQ (decoded->activeMap(), nullptr);
    EXPECT_FALSE (decoded->activeAutoMap().has_value());
    // The tables hold exactly the learnt mappings.
    EXPECT_EQ (decoded->ccMapDict().at (2).at (10), decoded->dryWetConnections[1]);
    // Both notes come from the replaced grid, numbers 1 and 2 on channel 0, which shows that
    // decoding fills the tables without a call to rebuildLookup.
    EXPECT_EQ (decoded->noteMapDict().at (0).size(), 2u);

    for (const char* required : { "global_time", "dry_wet_connections", "color", "master_output" })
    {
        // Encoded afresh on each pass so that exactly one required member is missing at a time.
        auto without = mapsJson (maps);
        without.erase (required);
        EXPECT_EQ (decodeFailure (without), "Wrong type for MIDIMaps") << required;
    }
}

TEST (MIDIMapsCoding, DisplayNamesLeaveThePayloadOut)
{
    EXPECT_EQ ((MIDIMapSource { Kind::global5 }).displayName(), "Global 5");
    EXPECT_EQ ((MIDIMapSource { Kind::group, 6 }).displayName(), "Fader");
}

// Two mappings may hold the same number and channel, but a table has one slot for them. Control
// change 20 goes to the fader over the colour, and note 30 to the grid entry over the
// previous-chain button.
TEST (MIDIMapsLookup, LaterListsWinASharedControl)
{
    MIDIMaps maps;
    learn (maps.color, 20, 1);
    learn (maps.dryWetConnections[0], 20, 1);
    learn (maps.prevModule[1], 30, 1);
    learn (maps.module[1][2], 30, 1);
    maps.rebuildLookup();
    EXPECT_EQ (maps.ccMapDict().at (1).at (20), maps.dryWetConnections[0]);
    EXPECT_EQ (maps.noteMapDict().at (1).at (30), maps.module[1][2]);

    // A controller without a channel is never found.
    maps.mod3[0]->controller = 40;
    maps.rebuildLookup();
    // The lookup with at (1) relies on control change 20 still being learnt on channel 1; without
    // an entry for that channel it would throw.
    EXPECT_FALSE (maps.ccMapDict().at (1).contains (40));
}

TEST (MIDIMapsLearning, AutoMapLearnsARowAndIgnoresTheControlJustLearnt)
{
    MIDIMaps maps;
    int learns = 0;
    const auto watch = maps.subscribeLearnt ([&] { ++learns; });
    const MIDIMaps::MapList row { maps.dryWetConnections[0], maps.dryWetConnections[1], maps.dryWetConnections[2] };
    maps.startAutoMap (row);
    EXPECT_EQ (maps.currentAutoMapIndex(), 0);
    EXPECT_EQ (maps.activeMap(), row[0]);

    maps.learnController (1, 0); // knob A
    EXPECT_EQ (maps.activeMap(), row[1]);
    // Turning a knob sends a run of control changes, so without this rule a single turn would fill
    // the rest of the row with the same number.
    maps.learnController (1, 0); // knob A again: ignored
    EXPECT_EQ (maps.activeMap(), row[1]);
    EXPECT_FALSE (row[1]->controller.has_value());
    maps.learnController (2, 0); // knob B
    maps.learnNote (3, 0);       // pad C
    EXPECT_EQ (maps.activeMap(), nullptr);
    EXPECT_FALSE (maps.activeAutoMap().has_value());
    EXPECT_FALSE (maps.currentAutoMapIndex().has_value());
    EXPECT_EQ (row[2]->controller, 3);
    // Four learn calls give three notifications, because the ignored repeat tells no one.
    EXPECT_EQ (learns, 3);
    // A note learnt onto a fader answers control changes of its number.
    EXPECT_EQ (maps.ccMapDict().at (0).at (3), row[2]);
}

TEST (MIDIMapsLearning, ClearingALearntMappingTakesItOutOfTheTables)
{
    MIDIMaps maps;
    maps.setActiveMap (maps.mod2[4]);
    maps.learnController (9, 3);
    ASSERT_TRUE (maps.ccMapDict().at (3).contains (9));
    int learns = 0;
    const auto watch = maps.subscribeLearnt ([&] { ++learns; });
    maps.clearMapping (maps.mod2[4]);
    EXPECT_FALSE (maps.mod2[4]->controller.has_value());
    // Accepts a table that dropped the emptied channel as well as one that kept it. The empty
    // check comes first because at (3) would throw on an empty table.
    EXPECT_TRUE (maps.ccMapDict().empty() || ! maps.ccMapDict().at (3).contains (9));
    EXPECT_EQ (learns, 1);
}

// A project of tracks with chains, for applying values.
struct ProjectFixture : ::testing::Test
{
    // Two tracks of three chains make indexes 2 and above for tracks, and 3 and above for chains,
    // the out-of-range cases in the tests below.
    ProjectFixture()
    {
        Project::TrackList tracks;
        for (int t = 0; t < 2; ++t)
        {
            Track::ChainList chains;
            for (int c = 0; c < 3; ++c)
                chains.push_back (std::make_shared<Chain>());
            tracks.push_back (Track::make (std::move (chains), false));
        }
        project->setTracks (std::move (tracks));
    }

    Track& track (int index) { return *project->tracks().get()[static_cast<std::size_t> (index)]; }

    std::shared_ptr<Project> project = Project::make();
    MIDIMaps maps;
    std::optional<double> tempo;
    // Records the last tempo passed on. The optional stays empty until a value reaches the tempo
    // mapping, so an untouched tempo can't pass for a set one.
    MIDIMaps::TempoSetter setTempo = [this] (double bpm) { tempo = bpm; };
};

TEST_F (ProjectFixture, ValuesReachTheirTargets)
{
    learn (maps.dryWetConnections[1], 1, 0);
    learn (maps.mod3[0], 2, 0);
    learn (maps.masterOutput, 3, 0);
    learn (maps.globalTime, 4, 0);
    learn (maps.color, 5, 0);
    learn (maps.globals[6], 6, 0);
    learn (maps.dryWetConnections[5], 7, 0); // no sixth track
    maps.rebuildLookup();

    maps.applyValue (1, 0, false, *project, 0.25f, setTempo);
    maps.applyValue (2, 0, false, *project, 0.75f, setTempo);
    maps.applyValue (3, 0, false, *project, 0.5f, setTempo);
    maps.applyValue (4, 0, false, *project, 0.25f, setTempo);
    maps.applyValue (5, 0, false, *project, 0.4f, setTempo);
    maps.applyValue (6, 0, false, *project, 0.6f, setTempo);
    // Aims at a sixth track in a project of two. The call has to return without touching the other
    // targets, whose values are checked below.
    maps.applyValue (7, 0, false, *project, 0.9f, setTempo);
    maps.applyValue (1, 0, true, *project, 0.9f, setTempo); // a note finds no fader

    // Track values are read on the render queue, while the project's own values further down are
    // read directly.
    EXPECT_FLOAT_EQ (test::onRenderQueue ([&] { return track (1).fader().manualValue(); }), 0.25f);
    EXPECT_FLOAT_EQ (test::onRenderQueue ([&] { return track (0).mod3().manualValue(); }), 0.75f);
    EXPECT_FLOAT_EQ (project->masterOutput().get(), 0.5f);
    // A value of 0.25 lands a quarter of the way from 20 to 300 BPM: 20 + 0.25 * 280 = 90.
    EXPECT_EQ (tempo, 90.0);
    EXPECT_FLOAT_EQ (project->modSources().color().value(), 0.4f);
    EXPECT_FLOAT_EQ (project->modSources().globals()[6]->renderedValue(), 0.6f);
}

TEST_F (ProjectFixture, ChainStepsNeedMoreThanHalf)
{
    learn (maps.prevModule[0], 10, 0);
    learn (maps.nextModule[1], 11, 0);
    learn (maps.module[0][2], 12, 0);
    learn (maps.module[1][4], 13, 0); // track 1 has three chains
    maps.rebuildLookup();

    // Exactly one half is still too little. The 0.51 below is enough, and the step back from chain
    // 0 wraps round to chain 2, the last of three.
    maps.applyValue (10, 0, true, *project, 0.5f);
    EXPECT_EQ (track (0).selectedIndex().get(), 0);
    maps.applyValue (10, 0, true, *project, 0.51f);
    EXPECT_EQ (track (0).selectedIndex().get(), 2);
    maps.applyValue (12, 0, true, *project, 1.0f);
    // The zero of a released button must leave the chain chosen by the press in place.
    maps.applyValue (12, 0, true, *project, 0.0f);
    EXPECT_EQ (track (0).selectedIndex().get(), 2);
    maps.applyValue (13, 0, true, *project, 1.0f);
    EXPECT_EQ (track (1).selectedIndex().get(), 0);

    // The next step waits for the message to be handled.
    maps.applyValue (11, 0, true, *project, 1.0f);
    EXPECT_EQ (track (1).selectedIndex().get(), 0);
    MainQueue::shared().pump();
    EXPECT_EQ (track (1).selectedIndex().get(), 1);
    maps.applyValue (11, 0, true, *project, 0.0f);
    // Pumped before the check so that a step wrongly queued by the zero would have run and would
    // show.
    MainQueue::shared().pump();
    EXPECT_EQ (track (1).selectedIndex().get(), 1);
}

} // namespace
} // namespace qv
