// The running instance's MIDI client on the real ALSA sequencer: other programs list it as
// "QuorvelaMIDI", and it connects to a controller's port. Skipped where the machine has no
// sequencer.

#include "AppInstanceSupport.h"

#include "control/MIDIModule.h"
#include "platform/midi/MIDIManager.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace qv::test {
namespace {

// A controller on the sequencer: a client of its own with one port that sends and receives.
class SequencerPad
{
public:
    SequencerPad()
    {
        if (snd_seq_open (&handle, "default", SND_SEQ_OPEN_DUPLEX, 0) != 0)
        {
            handle = nullptr;
            return;
        }
        snd_seq_set_client_name (handle, "QuorvelaTestPad");
        port = snd_seq_create_simple_port (handle, "Pad",
                                           SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                               | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }

    ~SequencerPad()
    {
        if (handle != nullptr)
            snd_seq_close (handle);
    }

    SequencerPad (const SequencerPad&) = delete;
    SequencerPad& operator= (const SequencerPad&) = delete;

    bool isOpen() const noexcept { return handle != nullptr && port >= 0; }

    // The names of every client the sequencer lists now.
    std::vector<std::string> clientNames() const
    {
        std::vector<std::string> names;
        snd_seq_client_info_t* info = nullptr;
        snd_seq_client_info_alloca (&info);
        snd_seq_client_info_set_client (info, -1);
        while (snd_seq_query_next_client (handle, info) == 0)
            names.emplace_back (snd_seq_client_info_get_name (info));
        return names;
    }

    // How many ports read from or write to the pad's port.
    int subscribers() const
    {
        int count = 0;
        for (const auto type : { SND_SEQ_QUERY_SUBS_READ, SND_SEQ_QUERY_SUBS_WRITE })
        {
            snd_seq_query_subscribe_t* query = nullptr;
            snd_seq_query_subscribe_alloca (&query);
            snd_seq_addr_t address { static_cast<unsigned char> (snd_seq_client_id (handle)), static_cast<unsigned char> (port) };
            snd_seq_query_subscribe_set_root (query, &address);
            snd_seq_query_subscribe_set_type (query, type);
            snd_seq_query_subscribe_set_index (query, 0);
            while (snd_seq_query_port_subscribers (handle, query) == 0)
            {
                ++count;
                snd_seq_query_subscribe_set_index (query, snd_seq_query_subscribe_get_index (query) + 1);
            }
        }
        return count;
    }

private:
    snd_seq_t* handle = nullptr;
    int port = -1;
};

using SequencerApp = SmallInstanceTest<>;

TEST_F (SequencerApp, TheClientIsListedAsQuorvelaMIDIAndConnectsToAController)
{
    std::error_code error;
    if (! std::filesystem::exists ("/dev/snd/seq", error))
        GTEST_SKIP() << "This machine has no ALSA sequencer (/dev/snd/seq): the MIDI client cannot be listed here.";
    SequencerPad pad;
    ASSERT_TRUE (pad.isOpen()) << "the sequencer exists but a client could not be opened on it";

    auto& module = *instance->globalState()->midiModule();
    const auto& manager = module.midiManager();
    const auto named = [] (const std::vector<MIDIEndpoint>& endpoints) -> std::optional<MIDIEndpoint>
    {
        const auto found = std::find_if (endpoints.begin(), endpoints.end(), [] (const MIDIEndpoint& e) { return e.name == "Pad"; });
        return found == endpoints.end() ? std::nullopt : std::optional<MIDIEndpoint> (*found);
    };
    std::optional<MIDIEndpoint> source;
    ASSERT_TRUE (waitUntil ([&] { return (source = named (manager->sources())).has_value(); }));
    const auto destination = named (manager->destinations());
    ASSERT_TRUE (destination.has_value());

    module.connectInput (*source, destination);
    EXPECT_TRUE (manager->hasOutputConnection (std::string (MIDIModule::outputTag)));
    const auto names = pad.clientNames();
    EXPECT_NE (std::find (names.begin(), names.end(), "QuorvelaMIDI"), names.end())
        << "the sequencer lists no client named QuorvelaMIDI";
    // The input reads from the pad and the feedback writes to it.
    EXPECT_EQ (pad.subscribers(), 2);
}

} // namespace
} // namespace qv::test
