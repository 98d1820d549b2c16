// External control through the running instance: a MIDI controller learnt, played and lit, its
// mappings saved and found again by the next instance; OSC echo datagrams moving a knob that
// follows a channel; the Link session joined as the preference says, setting the renderer's clock
// and taking its tempo from MIDI.

#include "AppInstanceSupport.h"

#include "control/LinkManager.h"
#include "control/MIDIModule.h"
#include "platform/files/AtomicFile.h"
#include "platform/settings/UserDefaults.h"
#include "project/Project.h"
#include "render/renderer/ISFRenderer.h"
#include "support/FakeMIDIManager.h"
#include "values/ParameterSourceData.h"

#include <ableton/Link.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::test {
namespace {

constexpr std::int32_t padID = 42;

std::vector<std::uint8_t> bytes (std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (const auto value : values)
        out.push_back (static_cast<std::uint8_t> (value));
    return out;
}

// The MIDI client is chosen when the app-wide state is made: the fake goes in first.
struct FakeMIDIFirst
{
    testing::ScopedFakeMIDI midi;
};

class ExternalControlApp : public FakeMIDIFirst, public SmallInstanceTest<>
{
protected:
    ExternalControlApp()
    {
        midi.manager->sourceList = { { "Pad", padID, "Pad" } };
        midi.manager->destinationList = { { "Pad", 43, "Pad" } };
    }

    std::shared_ptr<Project> openExample()
    {
        if (package.empty())
            package = exampleCopy ("Set");
        const auto opened = instance->openPackage (package);
        EXPECT_TRUE (opened);
        settle();
        EXPECT_TRUE (waitUntil ([&] { return instance->project() != nullptr && instance->project()->tracks().get().size() == 2; }));
        return instance->project();
    }

    std::filesystem::path package;

    MIDIModule& module() { return *instance->globalState()->midiModule(); }
    MIDIMaps& maps() { return *module().mappings().get(); }

    void play (std::initializer_list<int> message)
    {
        ASSERT_TRUE (midi.manager->receive (padID, bytes (message)));
        MainQueue::shared().pump();
    }

    Json savedMidiModule() const
    {
        std::error_code error;
        if (! std::filesystem::exists (GlobalState::file(), error))
            return {};
        return parseJson (readWholeFile (GlobalState::file()))["midi_module"];
    }
};

TEST_F (ExternalControlApp, AControllerIsLearntPlayedLitAndFoundAgainByTheNextInstance)
{
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    module().connectInput (midi.manager->sourceList[0], midi.manager->destinationList[0]);

    // Learn: global macro 1 from knob 7, the pad of track 1's first chain from note 36.
    maps().setActiveMap (maps().globals[0]);
    play ({ 0xb0, 7, 10 });
    maps().setActiveMap (maps().module[0][0]);
    play ({ 0x90, 36, 100 });
    ASSERT_EQ (maps().globals[0]->controller, 7);
    ASSERT_EQ (maps().module[0][0]->controller, 36);

    // The model saves the learnt set into globalState.json by itself.
    ASSERT_TRUE (waitUntil ([&] {
        const auto saved = savedMidiModule();
        return saved.is_object() && saved["mappings"]["module"][0][0]["controller"] == 36;
    }));
    EXPECT_EQ (savedMidiModule()["selected_connection"], padID);

    // Play: the knob moves the macro; the pad lights in its track's colour, active.
    play ({ 0xb0, 7, 127 });
    EXPECT_FLOAT_EQ (project->modSources().globals()[0]->renderedValue(), 1.0f);
    play ({ 0xb0, 7, 64 });
    EXPECT_FLOAT_EQ (project->modSources().globals()[0]->renderedValue(), 0.5f);
    const auto& track = *project->tracks().get()[0];
    (void) midi.manager->takeSent();
    module().sendFeedback (std::nullopt, std::nullopt, false);
    const auto active = MIDIModule::padVelocity (track.color().get(), true);
    EXPECT_EQ (midi.manager->takeSent(), bytes ({ 0x80, 36, 127, 0x90, 36, static_cast<int> (active) }));

    // A change of the project's tracks asks for a feedback pass.
    project->setTracks (project->tracks().get());
    EXPECT_TRUE (waitUntil ([&] { return ! midi.manager->takeSent().empty(); }));

    // The next instance reads the same mappings and connects to the same controller again.
    instance.reset();
    settle();
    midi.manager->removeAllConnections();
    instance = std::make_unique<PluginInstance> (panel, hostModel);
    const auto& restored = *instance->globalState()->midiModule()->mappings().get();
    EXPECT_EQ (JsonCoder<std::shared_ptr<MIDIMaps>>::encode (restored)["globals"][0]["controller"], 7);
    EXPECT_EQ (restored.noteMapDict().at (0).at (36), restored.module[0][0]);
    EXPECT_EQ (midi.manager->inputTags(), std::vector<std::string> { "QuorvelaInputs" });
    EXPECT_TRUE (midi.manager->hasOutputConnection ("QuorvelaOutput"));
}

TEST_F (ExternalControlApp, WithNoProjectShownValuesGoNowhere)
{
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    module().connectInput (midi.manager->sourceList[0], std::nullopt);
    maps().setActiveMap (maps().masterOutput);
    play ({ 0xb3, 9, 1 });
    play ({ 0xb3, 9, 64 });
    EXPECT_FLOAT_EQ (project->masterOutput().get(), 0.5f);

    instance->fileManager().closeProject();
    settle();
    EXPECT_EQ (module().project(), nullptr);
    play ({ 0xb3, 9, 127 });
    EXPECT_FLOAT_EQ (project->masterOutput().get(), 0.5f);
}

TEST_F (ExternalControlApp, PadsGoDarkWhenTheProjectClosesAndWhenTheInstanceEnds)
{
    ASSERT_NE (openExample(), nullptr);
    module().connectInput (midi.manager->sourceList[0], midi.manager->destinationList[0]);
    // Track 1's first chain on note 36 of channel 0, track 2's on note 40 of channel 2.
    maps().setActiveMap (maps().module[0][0]);
    play ({ 0x90, 36, 100 });
    maps().setActiveMap (maps().module[1][0]);
    play ({ 0x92, 40, 100 });
    ASSERT_EQ (maps().activeMap(), nullptr);
    // Every pass after the project went: the two Note Offs and no colour. The project's closing
    // also asks for a feedback pass of its own, which repeats them.
    const auto dark = [&]
    {
        const auto offs = bytes ({ 0x80, 36, 127, 0x82, 40, 127 });
        const auto sent = midi.manager->takeSent();
        if (sent.empty() || sent.size() % offs.size() != 0)
            return false;
        for (std::size_t at = 0; at < sent.size(); at += offs.size())
            if (! std::equal (offs.begin(), offs.end(), sent.begin() + static_cast<std::ptrdiff_t> (at)))
                return false;
        return true;
    };

    const auto lit = [&]
    {
        (void) midi.manager->takeSent();
        module().sendFeedback (std::nullopt, std::nullopt, false);
        const auto sent = midi.manager->takeSent();
        return std::count (sent.begin(), sent.end(), std::uint8_t { 0x90 }) == 1
            && std::count (sent.begin(), sent.end(), std::uint8_t { 0x92 }) == 1;
    };
    ASSERT_TRUE (lit());

    // Closing the project turns each lit pad off at once, and lights none after.
    instance->fileManager().closeProject();
    EXPECT_TRUE (dark());
    settle();
    MainQueue::shared().pump();
    const auto later = midi.manager->takeSent();
    EXPECT_EQ (std::count (later.begin(), later.end(), std::uint8_t { 0x90 }), 0);
    EXPECT_EQ (std::count (later.begin(), later.end(), std::uint8_t { 0x92 }), 0);

    // Shown again, the pads light up; the instance ending turns them off once more.
    ASSERT_NE (openExample(), nullptr);
    ASSERT_TRUE (lit());
    instance.reset();
    EXPECT_TRUE (dark());
}

TEST_F (ExternalControlApp, AFaderSetFromMIDIEasesFromWhereItStood)
{
    // A slow controller smoothing, so that any dip on connecting would last for many frames.
    module().setControllerSmoothing (0.99f);
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    auto& fader = project->tracks().get()[0]->fader();
    ASSERT_EQ (fader.inputValue(), 1.0f);
    const auto framesRun = [&] (float beats)
    {
        const auto before = onRenderQueue ([&] { return project->clock().lastTime(); });
        return waitUntil ([&] { return onRenderQueue ([&] { return project->clock().lastTime(); }) > before + beats; });
    };
    ASSERT_TRUE (framesRun (0.5f));
    EXPECT_EQ (fader.renderedValue(), 1.0f) << "the fader left where it stood when the smoothing took hold";

    // A knob mapped to the fader turns it to 0.5: it eases down from 1 to 0.5 and no further.
    module().setControllerSmoothing (0.4f);
    module().connectInput (midi.manager->sourceList[0], std::nullopt);
    maps().setActiveMap (maps().dryWetConnections[0]);
    play ({ 0xb0, 21, 1 });
    play ({ 0xb0, 21, 64 });
    float lowest = 1.0f;
    EXPECT_TRUE (waitUntil ([&] {
        lowest = std::min (lowest, fader.renderedValue());
        return std::abs (fader.renderedValue() - 0.5f) < 1e-4f;
    })) << fader.renderedValue();
    EXPECT_GE (lowest, 0.5f - 1e-6f);
    EXPECT_EQ (fader.inputValue(), 0.5f);
}

// Sends "/quorvela/echo/value" ,if to the OSC input's port on loopback.
void sendEcho (std::int32_t channel, float value)
{
    std::vector<std::uint8_t> packet;
    const auto text = [&] (const std::string& s)
    {
        packet.insert (packet.end(), s.begin(), s.end());
        do
            packet.push_back (0);
        while (packet.size() % 4 != 0);
    };
    const auto word = [&] (std::uint32_t w)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            packet.push_back (static_cast<std::uint8_t> (w >> shift));
    };
    text ("/quorvela/echo/value");
    text (",if");
    word (static_cast<std::uint32_t> (channel));
    std::uint32_t raw;
    std::memcpy (&raw, &value, sizeof raw);
    word (raw);

    const int sender = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons (8000);
    to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    (void) ::sendto (sender, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*> (&to), sizeof to);
    ::close (sender);
}

TEST_F (ExternalControlApp, EchoDatagramsMoveAKnobThatFollowsAChannel)
{
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    auto& knob = project->tracks().get()[1]->mod2();
    module().setControllerSmoothing (0.0f);
    knob.setMap (ParameterSourceData (ParameterSource::quorvelaListener, 3));

    // The input starts listening once the knob first reads its channel; datagrams sent before
    // it listens are lost, so the sender repeats, as the companion does.
    EXPECT_TRUE (waitUntil ([&] {
        sendEcho (3, 0.75f);
        return std::abs (knob.renderedValue() - 0.75f) < 0.01f;
    })) << knob.renderedValue();
    EXPECT_TRUE (waitUntil ([&] {
        sendEcho (3, 0.25f);
        return std::abs (knob.renderedValue() - 0.25f) < 0.01f;
    })) << knob.renderedValue();
}

TEST_F (ExternalControlApp, LinkJoinsAsThePreferenceSaysAndDrivesTheClock)
{
    const auto& link = instance->globalState()->linkKit();
    auto project = openExample();
    ASSERT_NE (project, nullptr);
    EXPECT_FALSE (link->isEnabled().get()) << "the preference was never set";
    instance->fileManager().closeProject();
    settle();

    ASSERT_TRUE (UserDefaults::standard().setValue (LinkManager::enabledKey, true));
    project = openExample();
    ASSERT_NE (project, nullptr);
    ASSERT_TRUE (link->isEnabled().get());

    // Another Link application on the same network.
    ableton::Link peer (120.0);
    peer.enable (true);
    ASSERT_TRUE (waitUntil ([&] { return peer.numPeers() >= 1; }));

    // The session is the renderer's beat: a tempo the peer sets is the one the clock runs at.
    EXPECT_EQ (instance->globalState()->renderer()->beatSource(), link);
    {
        auto state = peer.captureAppSessionState();
        state.setTempo (150.0, peer.clock().micros());
        peer.commitAppSessionState (state);
    }
    EXPECT_TRUE (waitUntil ([&] { return std::abs (link->tempo() - 150.0) < 1e-3 && std::abs (link->tempoValue().get() - 150.0) < 1e-3; }));
    // And the clock moves on with the session's beat, frame after frame.
    const auto before = onRenderQueue ([&] { return project->clock().lastTime(); });
    EXPECT_TRUE (waitUntil ([&] { return onRenderQueue ([&] { return project->clock().lastTime(); }) > before + 1.0f; }));

    // A control mapped to the tempo sets the session's tempo: 0.25 gives 90 BPM.
    module().connectInput (midi.manager->sourceList[0], std::nullopt);
    maps().setActiveMap (maps().globalTime);
    play ({ 0xb0, 20, 1 });
    play ({ 0xb0, 20, 32 });
    EXPECT_TRUE (waitUntil ([&] { return std::abs (peer.captureAppSessionState().tempo() - 90.0) < 1e-3; }))
        << peer.captureAppSessionState().tempo();

    // The project going takes the instance out of the session.
    instance->fileManager().closeProject();
    settle();
    EXPECT_FALSE (link->isEnabled().get());
    EXPECT_TRUE (waitUntil ([&] { return peer.numPeers() == 0; }));
}

} // namespace
} // namespace qv::test

