// The MIDI module over an injected MIDI client: messages in, values out, pad feedback, its saved
// form, reconnection and the mapping files.

#include "control/MIDIModule.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/files/AtomicFile.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"
#include "support/FakeMIDIManager.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace qv {
namespace {

using testing::FakeMIDIManager;

// Feeds raw MIDI bytes into a module through a fake client and checks what comes out: values in a
// project, pad messages, saves, connections and files. The fixture connects the module, attaches a
// project and clears the fake's record, so each fixture test starts with no bytes pending. An
// incoming message takes effect once the main queue is pumped, so tests deliver, pump and then
// look. Mappings written directly need rebuildLookup before messages can find them, and a test
// that counts outgoing bytes empties the record each time it reads it.
constexpr std::int32_t padID = 42;

// Lets messages be written as plain integers, since a braced list of ints such as 0xb2 may come
// from variables that would not narrow implicitly. Values have to lie between 0 and 255 to survive
// the cast.
std::vector<std::uint8_t> bytes (std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (const auto value : values)
        out.push_back (static_cast<std::uint8_t> (value));
    return out;
}

void learn (const MIDIMapPtr& map, int controller, int channel)
{
    map->controller = static_cast<std::uint8_t> (controller);
    map->channel = static_cast<std::uint8_t> (channel);
}

// A module connected to the pad controller "Pad" (source and destination), with a project of two
// tracks of three chains attached.
struct ModuleFixture : ::testing::Test
{
    ModuleFixture()
    {
        fake->sourceList = { { "Pad", padID, "Pad" }, { "Keys", 7, "Keys" } };
        // The pad's destination has its own identifier, 43 against the source's 42, and comes
        // second in the list, so the name is what ties the two together.
        fake->destinationList = { { "Other", 3, "Other" }, { "Pad", 43, "Pad" } };
        module->connectInput (fake->sourceList[0], fake->destinationList[1]);

        Project::TrackList tracks;
        for (const auto colour : { TrackColor::red, TrackColor::blue })
        {
            Track::ChainList chains;
            for (int c = 0; c < 3; ++c)
                chains.push_back (std::make_shared<Chain>());
            auto track = Track::make (std::move (chains), false);
            track->setColor (colour);
            tracks.push_back (std::move (track));
        }
        project->setTracks (std::move (tracks));
        module->setProject (project);
        // Runs what the set-up queued before the record is emptied. In the other order, those
        // tasks could send pad bytes that would turn up in a test's first comparison.
        MainQueue::shared().pump();
        (void) fake->takeSent();
    }

    // Delivers the message and handles it as the main thread does.
    void receive (std::initializer_list<int> message)
    {
        // A failed ASSERT in a helper leaves the helper, not the test that called it: the pump is
        // skipped, but the test body goes on.
        ASSERT_TRUE (fake->receive (padID, bytes (message)));
        MainQueue::shared().pump();
    }

    // Takes 0 or 1, the two tracks made by the constructor; the index is not checked here.
    Track& track (int index) { return *project->tracks().get()[static_cast<std::size_t> (index)]; }
    float fader (int index) { return test::onRenderQueue ([&] { return track (index).fader().manualValue(); }); }
    MIDIMaps& maps() { return *module->mappings().get(); }

    // Declared first, so the temporary home is in place before the module is created and outlives
    // it on destruction. The fake has to precede the module for the same reason, as it is passed
    // to create.
    testing::TemporaryHome home;
    std::shared_ptr<FakeMIDIManager> fake = std::make_shared<FakeMIDIManager>();
    std::shared_ptr<MIDIModule> module = MIDIModule::create (fake);
    std::shared_ptr<Project> project = Project::make();
};

struct MessageCase
{
    const char* name;
    std::vector<int> message;
    float fader0;     // track 0's fader afterwards (mapped to CC 7 on channel 2)
    int selected1;    // track 1's selected chain afterwards (pad note 36 on channel 2 picks chain 2)
};

class IncomingMessages : public ModuleFixture, public ::testing::WithParamInterface<MessageCase>
{
};

// Each case sends one message at two mappings on channel 2, a fader on control change 7 and a
// chain button on note 36, and checks both targets, so a message that reaches the wrong one shows
// up too.
TEST_P (IncomingMessages, ReachTheirMappedTargets)
{
    learn (maps().dryWetConnections[0], 7, 2);
    learn (maps().module[1][2], 36, 2);
    maps().rebuildLookup();
    // 0.3 differs from the result of each control change case that should move the fader, so an
    // untouched fader can be told from one that was set.
    test::onRenderQueue ([&] { track (0).fader().setValueFromControl (0.3f); });

    ASSERT_TRUE (fake->receive (padID, bytes ({ GetParam().message[0], GetParam().message[1], GetParam().message[2] })));
    MainQueue::shared().pump();
    EXPECT_NEAR (fader (0), GetParam().fader0, 1e-4f);
    EXPECT_EQ (track (1).selectedIndex().get(), GetParam().selected1);
}

// The centre value 64 gives exactly 0.5, and the upper half is spread over the 63 steps that
// remain: 0.5 + (v - 64) / 126. So 65 gives about 0.508, 126 about 0.992 and 127 exactly 1. A Note
// On counts as full whatever its velocity: 10 of 127 would otherwise fall short of the half that a
// chain button needs.
INSTANTIATE_TEST_SUITE_P (Cases, IncomingMessages, ::testing::Values (
    MessageCase { "ControlChange0", { 0xb2, 7, 0 }, 0.0f, 0 },
    MessageCase { "ControlChange64IsHalf", { 0xb2, 7, 64 }, 0.5f, 0 },
    MessageCase { "ControlChange65", { 0xb2, 7, 65 }, 0.5f + 1.0f / 126.0f, 0 },
    MessageCase { "ControlChange126", { 0xb2, 7, 126 }, 0.5f + 62.0f / 126.0f, 0 },
    MessageCase { "ControlChange127IsOne", { 0xb2, 7, 127 }, 1.0f, 0 },
    MessageCase { "OtherChannelChangesNothing", { 0xb3, 7, 127 }, 0.3f, 0 },
    MessageCase { "NoteOnIsOneForItsPad", { 0x92, 36, 10 }, 0.3f, 2 },
    MessageCase { "NoteOnOfVelocityZeroIsANoteOff", { 0x92, 36, 0 }, 0.3f, 0 },
    MessageCase { "NoteOffSelectsNothing", { 0x82, 36, 64 }, 0.3f, 0 },
    MessageCase { "NoteOnOtherChannel", { 0x91, 36, 100 }, 0.3f, 0 },
    MessageCase { "PitchBendIsIgnored", { 0xe2, 7, 127 }, 0.3f, 0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (ModuleFixture, WithoutAProjectNothingIsAppliedButLearningWorks)
{
    // The fixture still holds the project, so its fader can be read to show that the detached
    // module left it alone.
    module->setProject (nullptr);
    learn (maps().dryWetConnections[0], 7, 0);
    maps().rebuildLookup();
    receive ({ 0xb0, 7, 127 });
    EXPECT_NEAR (fader (0), 0.0f, 1e-6f);

    maps().setActiveMap (maps().mod1[1]);
    // Learning takes the number and the channel; the low value 5 doesn't matter.
    receive ({ 0xb0, 21, 5 });
    EXPECT_EQ (maps().mod1[1]->controller, 21);
    // A Note On of velocity 0 is a Note Off: it learns nothing.
    maps().setActiveMap (maps().module[0][0]);
    receive ({ 0x90, 50, 0 });
    // The mapping is still waiting after the Note Off, so the next message, at the lowest velocity
    // that counts as Note On, can complete it.
    EXPECT_EQ (maps().activeMap(), maps().module[0][0]);
    receive ({ 0x90, 50, 1 });
    EXPECT_EQ (maps().module[0][0]->controller, 50);
}

TEST_F (ModuleFixture, FeedbackLightsEachMappedPadInItsTrackColour)
{
    learn (maps().module[0][0], 36, 0);
    learn (maps().module[0][1], 37, 0);
    learn (maps().module[1][0], 40, 1);
    learn (maps().module[1][4], 44, 1); // track 1 has no fifth chain: Note Off only
    maps().module[1][3]->channel = 1;   // a channel but no controller: no feedback
    maps().module[0][2]->controller = 38; // no channel: channel 0
    maps().rebuildLookup();

    module->sendFeedback (std::nullopt, std::nullopt, false);
    // Each pad gets a Note Off and, if its chain exists, a Note On whose velocity picks the
    // colour. The low four bits of the status byte carry the channel, so 0x91, 40, 37 lights note
    // 40 on channel 1 in the blue of an active chain.
    EXPECT_EQ (fake->takeSent(), bytes ({
        0x80, 36, 127, 0x90, 36, 5,  // red, active chain
        0x80, 37, 127, 0x90, 37, 7,  // red, inactive
        0x80, 38, 127, 0x90, 38, 7,
        0x81, 40, 127, 0x91, 40, 37, // blue, active
        0x81, 44, 127 }));

    // Turning off sends the Note Offs alone.
    module->sendFeedback (std::nullopt, std::nullopt, true);
    EXPECT_EQ (fake->takeSent(), bytes ({ 0x80, 36, 127, 0x80, 37, 127, 0x80, 38, 127, 0x81, 40, 127, 0x81, 44, 127 }));

    // A Note Off refreshes the pads of its channel or its note.
    receive ({ 0x81, 37, 0 });
    EXPECT_EQ (fake->takeSent(), bytes ({ 0x80, 37, 127, 0x90, 37, 7, 0x81, 40, 127, 0x91, 40, 37, 0x81, 44, 127 }));

    // "PingMIDIUpdate" answers with a full pass on the main thread.
    NotificationCenter centre;
    module->observe (centre);
    centre.post (notifications::pingMIDIUpdate);
    // Posting alone sends nothing; the pass runs when the main queue is pumped.
    EXPECT_TRUE (fake->takeSent().empty());
    MainQueue::shared().pump();
    // Four lit pads take two messages each and pad 44 takes its Note Off alone: 4 * 2 + 1 = 9
    // messages of three bytes.
    EXPECT_EQ (fake->takeSent().size(), 9u * 3u);
}

TEST_F (ModuleFixture, PadVelocitiesFollowTheColourTable)
{
    struct Row
    {
        TrackColor colour;
        int active;
        int inactive;
    };
    // Six of these rows put the inactive shade two above the active one. Gray and pink break that
    // pattern, so the velocities can't be derived by adding 2. Red is covered by the feedback
    // test, which also checks the active blue.
    for (const auto& row : { Row { TrackColor::orange, 9, 11 }, Row { TrackColor::yellow, 13, 15 }, Row { TrackColor::green, 22, 24 },
                             Row { TrackColor::indigo, 41, 43 }, Row { TrackColor::violet, 49, 51 }, Row { TrackColor::brown, 124, 126 },
                             Row { TrackColor::gray, 114, 15 }, Row { TrackColor::pink, 8, 1 } })
    {
        EXPECT_EQ (MIDIModule::padVelocity (row.colour, true), row.active);
        EXPECT_EQ (MIDIModule::padVelocity (row.colour, false), row.inactive);
    }
}

TEST_F (ModuleFixture, LearningSavesTheStateOnceAfterABurstAndReportsAFailure)
{
    int saves = 0;
    bool succeed = true;
    module->setSaver ([&] { ++saves; return succeed; });
    maps().setActiveMap (maps().mod1[0]);
    receive ({ 0xb0, 1, 1 });
    maps().setActiveMap (maps().mod1[1]);
    // Both mappings are learnt before waitSaves starts to pump for the save, so the two changes
    // should share it. The count of exactly one below would catch a save per learn.
    receive ({ 0xb0, 2, 1 });
    const auto waitSaves = [&] (int count)
    {
        // Saves arrive later on the main queue, so the wait pumps it until the count is reached;
        // the 30 seconds only limit a run in which no save comes.
        return MainQueue::shared().pumpUntil ([&] { return saves >= count; }, std::chrono::seconds (30));
    };
    ASSERT_TRUE (waitSaves (1));
    EXPECT_EQ (saves, 1);
    EXPECT_FALSE (module->saveError().get().has_value());

    succeed = false;
    // Clearing a mapping asks for a save just as learning does. The saver now returns false, and
    // that result has to surface in saveError.
    maps().clearMapping (maps().mod1[0]);
    ASSERT_TRUE (waitSaves (2));
    EXPECT_TRUE (module->saveError().get().has_value());
}

TEST_F (ModuleFixture, ReconnectsToTheSavedSourceWhenTheSetupChanges)
{
    EXPECT_EQ (module->selectedConnection().get(), padID);
    EXPECT_EQ (fake->inputTags(), std::vector<std::string> { "QuorvelaInputs" });
    EXPECT_TRUE (fake->hasOutputConnection ("QuorvelaOutput"));

    // The saved source gone: the connections stay.
    fake->sourceList = { { "Keys", 7, "Keys" } };
    // Taken as a baseline because the fixture's own connection may already have counted removals.
    const int removals = fake->removals;
    fake->announceSetupChange();
    MainQueue::shared().pump();
    // An unchanged count shows that the connections weren't torn down when the source vanished.
    EXPECT_EQ (fake->removals, removals);

    // Back, without a destination of its name: the input alone, rebuilt from scratch.
    fake->sourceList = { { "Pad", padID, "Pad" } };
    fake->destinationList = {};
    fake->announceSetupChange();
    MainQueue::shared().pump();
    // One removal for the whole rebuild. The output is gone afterwards because the destination
    // list is empty, while the input is made again under the same tag.
    EXPECT_EQ (fake->removals, removals + 1);
    EXPECT_EQ (fake->inputTags(), std::vector<std::string> { "QuorvelaInputs" });
    EXPECT_FALSE (fake->hasOutputConnection ("QuorvelaOutput"));
}

TEST_F (ModuleFixture, SavedFormHoldsFourKeys)
{
    // The tables are not rebuilt here. Encoding works from the lists, and the restored set finds
    // the mapping because decoding builds its own tables.
    learn (maps().globals[2], 12, 4);
    module->selectedName = std::string ("Pad");
    module->setControllerSmoothing (0.25f);
    const auto json = module->encode();
    EXPECT_EQ (json.size(), 4u);
    EXPECT_EQ (json["selected_connection"], padID);
    EXPECT_EQ (json["selected_name"], "Pad");
    // 0.25 is exact in both float and double, so plain equality holds; a value such as 0.4 would
    // differ after widening.
    EXPECT_EQ (json["controller_smoothing"], 0.25);

    const auto restored = MIDIModule::decode (json, CodingPath(), std::make_shared<FakeMIDIManager>());
    EXPECT_EQ (restored->mappings().get()->ccMapDict().at (4).at (12)->source().kind, MIDIMapSource::Kind::global3);
    EXPECT_EQ (restored->selectedConnection().get(), padID);
    EXPECT_FLOAT_EQ (restored->controllerSmoothing().get(), 0.25f);

    const auto empty = MIDIModule::decode (parseJson (R"({"selected_connection": null})"), CodingPath(), std::make_shared<FakeMIDIManager>());
    EXPECT_FLOAT_EQ (empty->controllerSmoothing().get(), 0.0f) << "an absent smoothing reads as 0";
    EXPECT_FALSE (empty->selectedConnection().get().has_value());
    // A new module starts at 0.4, unlike one decoded without the key, which reads as 0.
    EXPECT_FLOAT_EQ (MIDIModule::create (std::make_shared<FakeMIDIManager>())->controllerSmoothing().get(), 0.4f);

    try
    {
        (void) MIDIModule::decode (parseJson (R"({"selected_name": 5})"), CodingPath(), std::make_shared<FakeMIDIManager>());
        // Without this line, a decode that wrongly succeeded would skip the catch block and the
        // test would pass.
        ADD_FAILURE() << "decoded";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.description(), "Wrong type for MIDIModule");
    }
}

TEST_F (ModuleFixture, SmoothingReachesEveryTrackOfTheProject)
{
    module->setControllerSmoothing (0.8f);
    // Checks four values on each of two tracks, eight in all, so a value left out of the update is
    // noticed.
    for (int index = 0; index < 2; ++index)
        for (const auto* value : { &track (index).fader(), &track (index).mod1(), &track (index).mod2(), &track (index).mod3() })
            EXPECT_FLOAT_EQ (value->manualSmoothing(), 0.8f);
}

TEST_F (ModuleFixture, MappingFilesAreListedByNameAndDeleted)
{
    learn (maps().mod2[0], 3, 3);
    ASSERT_TRUE (module->saveMappingFile ("Live Set"));
    ASSERT_TRUE (module->saveMappingFile ("../Escape"));
    const auto folder = home.tree() / "mappings";
    // The extension is .txt, yet the file is listed, and its name loses the inner .json:
    // notes.json.txt becomes notes.txt.
    std::ofstream (folder / "notes.json.txt") << "x";

    module->listSavedMappings();
    std::vector<std::string> names;
    for (const auto& entry : module->availableMaps().get())
    {
        names.push_back (entry.name);
        EXPECT_EQ (entry.url.parent_path(), folder);
    }
    // The name that tried to leave the folder was written inside it.
    ASSERT_EQ (names.size(), 3u);
    EXPECT_NE (std::find (names.begin(), names.end(), "Live Set"), names.end());
    EXPECT_NE (std::find (names.begin(), names.end(), "notes.txt"), names.end());
    // The written file is the set itself, compact.
    const auto text = readWholeFile (folder / "Live Set.json");
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (fromJson<std::shared_ptr<MIDIMaps>> (parseJson (text))->mod2[0]->controller, 3);

    // An unknown name is ignored and leaves the list as it was.
    module->deleteMapping ("Not Listed");
    EXPECT_EQ (module->availableMaps().get().size(), 3u);
    module->deleteMapping ("Live Set");
    // The list shrinks without another call to listSavedMappings, so deleting refreshes it.
    EXPECT_EQ (module->availableMaps().get().size(), 2u);
    EXPECT_FALSE (std::filesystem::exists (folder / "Live Set.json"));
}

TEST (MIDIEventDecoding, MessagesBecomeEvents)
{
    EXPECT_EQ (MIDIEvent::fromBytes (bytes ({ 0x93, 60, 0 })).kind, MIDIEvent::Kind::noteOff);
    EXPECT_EQ (MIDIEvent::fromBytes (bytes ({ 0x93, 60, 1 })), (MIDIEvent { MIDIEvent::Kind::noteOn, 60, 1, 3 }));
    // Data bytes are cut to seven bits, so 0xff becomes 127, and the low four bits of 0xbf give
    // channel 15.
    EXPECT_EQ (MIDIEvent::fromBytes (bytes ({ 0xbf, 0xff, 0xff })), (MIDIEvent { MIDIEvent::Kind::controlChange, 127, 127, 15 }));
    // A Note On needs three bytes. A shorter message becomes an event of kind other instead of
    // being read past its end.
    EXPECT_EQ (MIDIEvent::fromBytes (bytes ({ 0x90, 60 })).kind, MIDIEvent::Kind::other);
    EXPECT_EQ (MIDIEvent::fromBytes (bytes ({ 0xf8 })).kind, MIDIEvent::Kind::other);
}

} // namespace
} // namespace qv
