// The built LV2 bundle loaded through lilv, the library most Linux hosts use, with the features a
// host must offer and every port connected, the way a DAW runs it.

#include "HostExpectations.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

// The frames the plug-in shares are read as any other program reads them, through the client of
// the frame-share format.
#include "platform/frameshare/FrameShareClient.h"
#include "platform/frameshare/FrameShareError.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qv::hosts {
namespace {

constexpr const char* pluginUri = "https://tessellumstudio.com/plugins/quorvela";

template <auto release>
struct Releaser
{
    template <typename T>
    void operator() (T* object) const noexcept
    {
        release (object);
    }
};

using World = std::unique_ptr<LilvWorld, Releaser<lilv_world_free>>;
using Node = std::unique_ptr<LilvNode, Releaser<lilv_node_free>>;
using Nodes = std::unique_ptr<LilvNodes, Releaser<lilv_nodes_free>>;
using Instance = std::unique_ptr<LilvInstance, Releaser<lilv_instance_free>>;
using State = std::unique_ptr<LilvState, Releaser<lilv_state_free>>;
using LilvText = std::unique_ptr<char, Releaser<lilv_free>>;

// urid:map and urid:unmap. Plug-ins may map from any of their threads, so it locks.
class UridMap
{
public:
    UridMap() = default;
    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID map (const char* uri)
    {
        const std::scoped_lock lock (mutex);
        const auto [entry, inserted] = ids.try_emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
        if (inserted)
            uris.emplace_back (uri);
        return entry->second;
    }

    const char* unmap (LV2_URID id)
    {
        const std::scoped_lock lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapData { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapData { this, [] (LV2_URID_Unmap_Handle self, LV2_URID id) { return static_cast<UridMap*> (self)->unmap (id); } };

private:
    std::mutex mutex;
    std::unordered_map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // a deque keeps the strings where unmap handed them out
};

// An atom port buffer, 64-bit aligned as atoms must be, and larger than the rsz:minimumSize the
// plug-in declares.
class AtomBuffer
{
public:
    static constexpr std::uint32_t capacity = 16384;

    LV2_Atom_Sequence* sequence() noexcept { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
    std::uint8_t* bytes() noexcept { return reinterpret_cast<std::uint8_t*> (storage.data()); }

    // What a host hands an output port before each cycle: an empty chunk telling its capacity.
    void prepareForOutput (LV2_URID chunkType) noexcept
    {
        sequence()->atom = { capacity - static_cast<std::uint32_t> (sizeof (LV2_Atom)), chunkType };
    }

private:
    std::vector<std::uint64_t> storage = std::vector<std::uint64_t> (capacity / sizeof (std::uint64_t));
};

// JUCE's LV2 wrapper stores the processor's state as one atom:String holding JUCE's own base64
// variant: the byte count, a dot, then six bits per character, least significant bits first.
std::string decodeJuceBase64 (std::string_view text)
{
    static constexpr std::string_view alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    if (dot == std::string_view::npos)
        return {};
    std::string bytes (std::stoul (std::string (text.substr (0, dot))), '\0');
    std::size_t bit = 0;
    for (const auto c : text.substr (dot + 1))
    {
        const auto digit = alphabet.find (c);
        if (digit == std::string_view::npos)
            break;
        for (std::size_t b = 0; b < 6; ++b, ++bit)
            if (((digit >> b) & 1) != 0 && bit / 8 < bytes.size())
                bytes[bit / 8] = static_cast<char> (bytes[bit / 8] | (1 << (bit % 8)));
    }
    return bytes;
}

// The host heard every parameter once, with the given percentages in tree order.
::testing::AssertionResult announces (const std::map<std::string, float>& announced, const std::vector<double>& percents)
{
    const auto ids = expectedParameterIds();
    auto result = ::testing::AssertionSuccess();
    bool allMatch = true;
    const auto fail = [&]() -> ::testing::AssertionResult&
    {
        if (allMatch)
            result = ::testing::AssertionFailure();
        allMatch = false;
        return result;
    };
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const auto found = announced.find (ids[i]);
        if (found == announced.end())
            fail() << "\n  " << ids[i] << " was not announced";
        // Sent as a normalised value scaled back: 7 % arrives as 7.0000005.
        else if (std::abs (found->second - percents[i]) > 1.0e-3)
            fail() << "\n  " << ids[i] << " announced as " << found->second << ", holds " << percents[i];
    }
    if (announced.size() > ids.size())
        fail() << "\n  " << announced.size() << " values announced";
    return result;
}

struct StoredProperty
{
    LV2_URID type;
    std::string value;
};

class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const Node bundle { lilv_new_file_uri (world.get(), nullptr, (test::buildPath (QV_LV2_BUNDLE).string() + "/").c_str()) };
        lilv_world_load_bundle (world.get(), bundle.get());
        const Node uri { lilv_new_uri (world.get(), pluginUri) };
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
        ASSERT_NE (plugin, nullptr) << "no " << pluginUri << " in " << test::buildPath (QV_LV2_BUNDLE).string();

        {
            const std::set<std::string> offered { LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                                  LV2_BUF_SIZE__boundedBlockLength };
            const Nodes required { lilv_plugin_get_required_features (plugin) };
            LILV_FOREACH (nodes, i, required.get())
            {
                const std::string feature = lilv_node_as_uri (lilv_nodes_get (required.get(), i));
                EXPECT_TRUE (offered.contains (feature)) << "the plug-in requires " << feature;
            }
        }

        instantiate();
        if (HasFatalFailure())
            return;
        activate();
    }

    void TearDown() override
    {
        deactivate();
    }

    // A new instance with every port connected, in place of the one before, as a host makes one
    // when it loads a session.
    void instantiate()
    {
        deactivate();
        instance.reset();
        instance.reset (lilv_plugin_instantiate (plugin, hostSampleRate, features));
        ASSERT_NE (instance, nullptr);
        connectPorts();
    }

    void activate()
    {
        lilv_instance_activate (instance.get());
        active = true;
    }

    void deactivate()
    {
        if (active)
            lilv_instance_deactivate (instance.get());
        active = false;
    }

    Node uriNode (const char* uri) const { return Node { lilv_new_uri (world.get(), uri) }; }

    void connectPorts()
    {
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.assign (numPorts, 0.0f);
        std::vector<float> defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        const auto inputClass = uriNode (LV2_CORE__InputPort), audioClass = uriNode (LV2_CORE__AudioPort),
                   controlClass = uriNode (LV2_CORE__ControlPort), atomClass = uriNode (LV2_ATOM__AtomPort);
        int atomInputs = 0, atomOutputs = 0;
        audioIn.clear();
        audioOut.clear();
        audioIn.reserve (2);
        audioOut.reserve (2);
        for (std::uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass.get());
            void* location = nullptr;
            if (lilv_port_is_a (plugin, port, audioClass.get()))
            {
                auto& channels = isInput ? audioIn : audioOut;
                ASSERT_LT (channels.size(), 2u) << "more than two audio ports one way";
                location = channels.emplace_back (hostBlockSize).data();
            }
            else if (lilv_port_is_a (plugin, port, controlClass.get()))
            {
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                location = &controls[index];
            }
            else if (lilv_port_is_a (plugin, port, atomClass.get()))
            {
                ASSERT_EQ (isInput ? atomInputs++ : atomOutputs++, 0) << "more than one atom port one way";
                location = (isInput ? atomIn : atomOut).sequence();
            }
            ASSERT_NE (location, nullptr) << "port " << index << " is of a kind this host does not know";
            lilv_instance_connect_port (instance.get(), index, location);
        }
        ASSERT_EQ (audioIn.size(), 2u);
        ASSERT_EQ (audioOut.size(), 2u);
        ASSERT_EQ (atomInputs, 1);
        ASSERT_EQ (atomOutputs, 1);

        enabledPort = designatedPort (LV2_CORE__InputPort, LV2_CORE__enabled);
        freeWheelingPort = designatedPort (LV2_CORE__InputPort, LV2_CORE__freeWheeling);
        latencyPort = designatedPort (LV2_CORE__OutputPort, LV2_CORE__latency);
    }

    // Hosts find the ports they drive themselves by designation, not by index or symbol.
    std::uint32_t designatedPort (const char* direction, const char* designation) const
    {
        const auto* port = lilv_plugin_get_port_by_designation (plugin, uriNode (direction).get(), uriNode (designation).get());
        EXPECT_NE (port, nullptr) << "no port designated " << designation;
        return port == nullptr ? 0 : lilv_port_get_index (plugin, port);
    }

    // The writable parameters the bundle declares, by identifier (the end of their URI).
    std::map<std::string, Node> writableParameters() const
    {
        std::map<std::string, Node> result;
        const std::string prefix = std::string (pluginUri) + ":";
        const Nodes writable { lilv_plugin_get_value (plugin, uriNode (LV2_PATCH__writable).get()) };
        LILV_FOREACH (nodes, i, writable.get())
        {
            const auto* node = lilv_nodes_get (writable.get(), i);
            const std::string uri = lilv_node_as_uri (node);
            EXPECT_TRUE (uri.starts_with (prefix)) << uri;
            result.emplace (uri.substr (prefix.size()), Node { lilv_node_duplicate (node) });
        }
        return result;
    }

    LV2_URID parameterUrid (const std::string& id)
    {
        return urids.map ((std::string (pluginUri) + ":" + id).c_str());
    }

    // One cycle with the test signal and the given patch:Set messages, percent values by
    // identifier; checks the audio comes out unchanged and the output port holds a sequence.
    void runBlock (int numSamples, const std::vector<std::pair<std::string, float>>& sets = {})
    {
        forgeInput (sets);
        atomOut.prepareForOutput (urids.map (LV2_ATOM__Chunk));
        signal.fill (audioIn[0].data(), audioIn[1].data(), numSamples);

        lilv_instance_run (instance.get(), static_cast<std::uint32_t> (numSamples));

        for (std::size_t channel = 0; channel < 2; ++channel)
            EXPECT_TRUE (bitIdentical (audioIn[channel].data(), audioOut[channel].data(), numSamples))
                << "channel " << channel << " of a block of " << numSamples;
        EXPECT_EQ (atomOut.sequence()->atom.type, urids.map (LV2_ATOM__Sequence));
        EXPECT_LE (atomOut.sequence()->atom.size, AtomBuffer::capacity - sizeof (LV2_Atom));
    }

    void forgeInput (const std::vector<std::pair<std::string, float>>& sets)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.mapData);
        lv2_atom_forge_set_buffer (&forge, atomIn.bytes(), AtomBuffer::capacity);

        LV2_Atom_Forge_Frame sequenceFrame;
        ASSERT_NE (lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0), 0u);
        for (const auto& [id, percent] : sets)
        {
            LV2_Atom_Forge_Frame objectFrame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &objectFrame, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, parameterUrid (id));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            ASSERT_NE (lv2_atom_forge_float (&forge, percent), 0u) << "the input buffer is too small";
            lv2_atom_forge_pop (&forge, &objectFrame);
        }
        lv2_atom_forge_pop (&forge, &sequenceFrame);
    }

    void setAll (const std::vector<double>& percents)
    {
        std::vector<std::pair<std::string, float>> sets;
        const auto ids = expectedParameterIds();
        for (std::size_t i = 0; i < ids.size(); ++i)
            sets.emplace_back (ids[i], static_cast<float> (percents[i]));
        runBlock (hostBlockSize, sets);
    }

    // The plug-in's saved state, read through its state interface as a host saving a project does.
    std::string savedState()
    {
        const auto* interface = static_cast<const LV2_State_Interface*> (
            lilv_instance_get_extension_data (instance.get(), LV2_STATE__interface));
        if (interface == nullptr)
        {
            ADD_FAILURE() << "no state interface";
            return {};
        }

        std::vector<StoredProperty> stored;
        const auto store = [] (LV2_State_Handle handle, std::uint32_t, const void* value, std::size_t size,
                               std::uint32_t type, std::uint32_t)
        {
            static_cast<std::vector<StoredProperty>*> (handle)->push_back (
                { type, std::string (static_cast<const char*> (value), size) });
            return LV2_STATE_SUCCESS;
        };
        EXPECT_EQ (interface->save (lilv_instance_get_handle (instance.get()), store, &stored,
                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features),
                   LV2_STATE_SUCCESS);

        if (stored.size() != 1 || stored[0].type != urids.map (LV2_ATOM__String))
        {
            ADD_FAILURE() << "expected the state as one string property, got " << stored.size() << " properties";
            return {};
        }
        // An atom:String's size counts its terminating null.
        auto text = stored[0].value;
        if (! text.empty() && text.back() == '\0')
            text.pop_back();
        return decodeJuceBase64 (text);
    }

    // The parameter values the plug-in announced on its output port in the last cycle, as
    // patch:Set messages, by identifier.
    std::map<std::string, float> announcedValues()
    {
        const auto objectType = urids.map (LV2_ATOM__Object), setType = urids.map (LV2_PATCH__Set),
                   propertyKey = urids.map (LV2_PATCH__property), valueKey = urids.map (LV2_PATCH__value),
                   uridType = urids.map (LV2_ATOM__URID), floatType = urids.map (LV2_ATOM__Float);
        const std::string prefix = std::string (pluginUri) + ":";

        std::map<std::string, float> announced;
        const auto* sequence = atomOut.sequence();
        for (const auto* event = lv2_atom_sequence_begin (&sequence->body);
             ! lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event); event = lv2_atom_sequence_next (event))
        {
            if (event->body.type != objectType)
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != setType)
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, propertyKey, &property, valueKey, &value, 0);
            if (property == nullptr || property->type != uridType || value == nullptr || value->type != floatType)
            {
                ADD_FAILURE() << "a patch:Set without a parameter URID and a float value";
                continue;
            }
            const std::string uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            EXPECT_TRUE (uri.starts_with (prefix)) << uri;
            const auto id = uri.substr (prefix.size());
            EXPECT_TRUE (announced.emplace (id, reinterpret_cast<const LV2_Atom_Float*> (value)->body).second)
                << id << " announced twice in one cycle";
        }
        return announced;
    }

    // A state saved the way a host saves a project: a lilv state written out as Turtle.
    std::string savedProject()
    {
        const State state { lilv_state_new_from_instance (plugin, instance.get(), &urids.mapData, nullptr, nullptr, nullptr,
                                                          nullptr, portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                          features) };
        if (state == nullptr)
        {
            ADD_FAILURE() << "no state from the instance";
            return {};
        }
        const LilvText text { lilv_state_to_string (world.get(), &urids.mapData, &urids.unmapData, state.get(),
                                                    "urn:quorvela:test:project", nullptr) };
        EXPECT_NE (text, nullptr);
        return text != nullptr ? text.get() : "";
    }

    // Reads the saved project back and restores it through the plug-in's state interface.
    void restoreProject (const std::string& turtle)
    {
        const State restored { lilv_state_new_from_string (world.get(), &urids.mapData, turtle.c_str()) };
        ASSERT_NE (restored, nullptr) << turtle;
        lilv_state_restore (restored.get(), instance.get(), setPortValue, this, 0, features);
    }

    // The values of the control input ports go into a lilv state and come back out of it.
    static const void* portValue (const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type)
    {
        auto& host = *static_cast<Lv2Host*> (self);
        *size = sizeof (float);
        *type = host.urids.map (LV2_ATOM__Float);
        return &host.controls[host.portIndex (symbol)];
    }

    static void setPortValue (const char* symbol, void* self, const void* value, std::uint32_t size, std::uint32_t type)
    {
        auto& host = *static_cast<Lv2Host*> (self);
        ASSERT_EQ (size, sizeof (float));
        ASSERT_EQ (type, host.urids.map (LV2_ATOM__Float));
        std::memcpy (&host.controls[host.portIndex (symbol)], value, sizeof (float));
    }

    std::uint32_t portIndex (const char* symbol) const
    {
        const Node node { lilv_new_string (world.get(), symbol) };
        return lilv_port_get_index (plugin, lilv_plugin_get_port_by_symbol (plugin, node.get()));
    }

    UridMap urids;
    World world { lilv_world_new() };
    const LilvPlugin* plugin = nullptr;

    std::int32_t maxBlockLength = hostBlockSize;
    LV2_Options_Option options[2] = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t),
          urids.map (LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[5] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    Instance instance;
    bool active = false;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<float> controls;
    AtomBuffer atomIn, atomOut;
    std::uint32_t enabledPort = 0, freeWheelingPort = 0, latencyPort = 0;
    StereoSignal signal;
};

TEST_F (Lv2Host, DeclaresTheThirtyFiveParameters)
{
    const auto parameters = writableParameters();
    const auto ids = expectedParameterIds();
    ASSERT_EQ (parameters.size(), ids.size());

    const auto label = uriNode (LILV_NS_RDFS "label"), minimum = uriNode (LV2_CORE__minimum),
               maximum = uriNode (LV2_CORE__maximum), defaultValue = uriNode (LV2_CORE__default);
    const auto number = [this] (const LilvNode* subject, const LilvNode* predicate)
    {
        const Node value { lilv_world_get (world.get(), subject, predicate, nullptr) };
        return value != nullptr ? lilv_node_as_float (value.get()) : -1.0f;
    };
    for (const auto& id : ids)
    {
        SCOPED_TRACE (id);
        ASSERT_TRUE (parameters.contains (id));
        const auto* parameter = parameters.at (id).get();
        const Node name { lilv_world_get (world.get(), parameter, label.get(), nullptr) };
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (lilv_node_as_string (name.get()), expectedParameterName (id));
        EXPECT_EQ (number (parameter, minimum.get()), 0.0f);
        EXPECT_EQ (number (parameter, maximum.get()), 100.0f);
        EXPECT_EQ (number (parameter, defaultValue.get()), 100.0f);
    }
}

TEST_F (Lv2Host, PassesAudioThroughBitIdentically)
{
    for (const auto numSamples : { 512, 512, 512, 100, 1, 511, 512, 37, 512 })
        runBlock (numSamples);
    EXPECT_EQ (controls[latencyPort], 0.0f);
}

TEST_F (Lv2Host, PassesAudioThroughWhileDisabledAndFreeWheeling)
{
    struct Step
    {
        float enabled;
        float freeWheeling;
    };
    // Each edge of "enabled" (0 means the host bypasses the plug-in), online and offline.
    const Step steps[] = { { 1, 0 }, { 0, 0 }, { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 1 }, { 1, 1 }, { 0, 0 }, { 1, 0 } };
    for (std::size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i));
        controls[enabledPort] = steps[i].enabled;
        controls[freeWheelingPort] = steps[i].freeWheeling;
        runBlock (hostBlockSize);
    }
}

TEST_F (Lv2Host, PatchSetOfFaderReachesThePluginState)
{
    ASSERT_TRUE (stateHoldsValues (savedState(), std::vector<double> (parameterCount, 100.0)));

    runBlock (hostBlockSize, { { "fader_1", 50.0f } });

    auto expected = std::vector<double> (parameterCount, 100.0);
    expected[3] = 50.0;
    EXPECT_TRUE (stateHoldsValues (savedState(), expected));

    // Later cycles without messages leave the value where the host put it, also once the
    // plug-in's message thread has passed the change on to its visual side.
    runBlock (hostBlockSize);
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    runBlock (hostBlockSize);
    EXPECT_TRUE (stateHoldsValues (savedState(), expected));
}

TEST_F (Lv2Host, SavedProjectRestoresEveryValue)
{
    std::vector<double> saved;
    for (std::size_t i = 0; i < parameterCount; ++i)
        saved.push_back (distinctPercent (i));
    setAll (saved);
    ASSERT_TRUE (stateHoldsValues (savedState(), saved));

    const auto turtle = savedProject();
    ASSERT_FALSE (turtle.empty());

    setAll (std::vector<double> (parameterCount, 100.0));
    ASSERT_TRUE (stateHoldsValues (savedState(), std::vector<double> (parameterCount, 100.0)));

    restoreProject (turtle);
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_TRUE (stateHoldsValues (savedState(), saved));
    // The next cycle tells the host every restored value; processing on keeps them.
    runBlock (hostBlockSize);
    EXPECT_TRUE (announces (announcedValues(), saved));
    EXPECT_TRUE (stateHoldsValues (savedState(), saved));
}

TEST_F (Lv2Host, AnnouncesEveryValueOnceWhenLoaded)
{
    // Without this the host lists every parameter at 0 until it moves.
    runBlock (hostBlockSize);
    EXPECT_TRUE (announces (announcedValues(), std::vector<double> (parameterCount, 100.0)));

    // Once only: a host may count every patch:Set as a change to its session.
    runBlock (hostBlockSize);
    EXPECT_TRUE (announcedValues().empty());

    // A value the host sets itself is not echoed back either.
    runBlock (hostBlockSize, { { "master", 30.0f } });
    EXPECT_TRUE (announcedValues().empty());
}

TEST_F (Lv2Host, ReloadedSessionAnnouncesTheSavedValues)
{
    std::vector<double> saved;
    for (std::size_t i = 0; i < parameterCount; ++i)
        saved.push_back (distinctPercent (i));
    setAll (saved);
    const auto turtle = savedProject();
    ASSERT_FALSE (turtle.empty());

    // As a host reopens the session: a fresh instance, its saved state restored before it runs.
    instantiate();
    ASSERT_FALSE (HasFatalFailure());
    restoreProject (turtle);
    ASSERT_FALSE (HasFatalFailure());
    activate();

    runBlock (hostBlockSize);
    EXPECT_TRUE (announces (announcedValues(), saved));
    EXPECT_TRUE (stateHoldsValues (savedState(), saved));
}

TEST_F (Lv2Host, TheBundleNamesItsPresetAndItsAuthor)
{
    const Nodes presets { lilv_plugin_get_related (plugin, uriNode (LV2_PRESETS__Preset).get()) };
    ASSERT_NE (presets, nullptr);
    ASSERT_EQ (lilv_nodes_size (presets.get()), 1u);
    const auto* preset = lilv_nodes_get_first (presets.get());
    lilv_world_load_resource (world.get(), preset);
    const Node label { lilv_world_get (world.get(), preset, uriNode (LILV_NS_RDFS "label").get(), nullptr) };
    ASSERT_NE (label, nullptr);
    EXPECT_STRNE (lilv_node_as_string (label.get()), "");

    // Choosing the preset keeps the values the host set.
    setAll (std::vector<double> (parameterCount, 40.0));
    const State presetState { lilv_state_new_from_world (world.get(), &urids.mapData, preset) };
    ASSERT_NE (presetState, nullptr);
    lilv_state_restore (presetState.get(), instance.get(), setPortValue, this, 0, features);
    EXPECT_TRUE (stateHoldsValues (savedState(), std::vector<double> (parameterCount, 40.0)));

    const Node name { lilv_plugin_get_author_name (plugin) };
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name.get()), "Tessellum Studio");
    const Node homepage { lilv_plugin_get_author_homepage (plugin) };
    ASSERT_NE (homepage, nullptr);
    EXPECT_STREQ (lilv_node_as_uri (homepage.get()), "https://tessellumstudio.com");
    // There is no e-mail address to give; a mailbox must never name a file of the bundle.
    const Node email { lilv_plugin_get_author_email (plugin) };
    if (email != nullptr)
        EXPECT_TRUE (std::string (lilv_node_as_string (email.get())).starts_with ("mailto:")) << lilv_node_as_string (email.get());
}

// The plug-in in a home of its own, as a user who set it up has one: globalState.json turns frame
// sharing on at a small size and puts the high band's edge below 1 kHz, and the project is a
// shader whose grey level is the high band. The host plays blocks at the pace of real time.
class Lv2HostAudioReactive : public Lv2Host
{
protected:
    void SetUp() override
    {
        const auto config = home.path / ".config";
        environment.set ("HOME", home.path.string());
        environment.set ("XDG_CONFIG_HOME", config.string());
        environment.set ("XDG_DOCUMENTS_DIR", (home.path / "Documents").string());
        environment.set ("XDG_CACHE_HOME", (home.path / ".cache").string());
        environment.set ("XDG_DATA_HOME", (home.path / ".local" / "share").string());
        environment.set ("XDG_RUNTIME_DIR", (home.path / "run").string());

        std::filesystem::create_directories (config / "Quorvela");
        std::ofstream (config / "Quorvela" / "globalState.json") << globalState;
        const auto package = home.path / "Band.qvl";
        std::filesystem::create_directories (package / "shaders");
        std::filesystem::copy_file (test::sourcePath ("tests/tools/qv-render/fixtures/AudioBand.json"), package / "project");
        environment.set ("QUORVELA_TEST_PROJECT", package.string());

        Lv2Host::SetUp();
    }

    void TearDown() override
    {
        Lv2Host::TearDown();
        instance.reset();
    }

    // One cycle of a tone (0 Hz: silence) on both channels; the audio must come out unchanged.
    void playBlock (double hertz, float amplitude)
    {
        forgeInput ({});
        atomOut.prepareForOutput (urids.map (LV2_ATOM__Chunk));
        for (int i = 0; i < hostBlockSize; ++i, phase += 2.0 * std::numbers::pi * hertz / hostSampleRate)
            audioIn[0][static_cast<std::size_t> (i)] = audioIn[1][static_cast<std::size_t> (i)]
                = static_cast<float> (amplitude * std::sin (phase));
        lilv_instance_run (instance.get(), hostBlockSize);
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            ASSERT_TRUE (bitIdentical (audioIn[channel].data(), audioOut[channel].data(), hostBlockSize)) << "channel " << channel;
        }
    }

    // Plays blocks at the pace of real time, reading the shared frames, until the grey level of
    // the newest one passes the test or a generous time is up. Gives the last grey level read.
    std::optional<int> playUntil (double hertz, float amplitude, const std::function<bool (int)>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        std::optional<int> grey;
        while (std::chrono::steady_clock::now() < end)
        {
            playBlock (hertz, amplitude);
            if (HasFatalFailure())
                return grey;
            if (const auto newest = newestGrey())
            {
                grey = newest;
                if (done (*grey))
                    return grey;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (static_cast<int> (1.0e6 * hostBlockSize / hostSampleRate)));
        }
        ADD_FAILURE() << "the shared frames did not get there in time; the last grey level was "
                      << (grey ? std::to_string (*grey) : "none");
        return grey;
    }

    // The red channel in the middle of the newest shared frame, when one came since the last read.
    std::optional<int> newestGrey()
    {
        try
        {
            if (! client)
                client.emplace (qv::FrameShareClient::connectByName ("Quorvela"));
            if (! client->pull (frame) || frame.width == 0 || frame.height == 0)
                return std::nullopt;
            const auto middle = (static_cast<std::size_t> (frame.height / 2) * frame.width + frame.width / 2) * 4;
            return frame.pixels.at (middle);
        }
        catch (const qv::FrameShareError&)
        {
            // Not serving yet.
            return std::nullopt;
        }
    }

    static constexpr const char* globalState = R"({
        "midi_module": {},
        "auth_a_p_i": {},
        "dsp_processor": {
            "filters": [
                { "position": 0.25, "name": "Low End", "is_envelope": true, "type": "lowPass",
                  "envelope": { "attack": 0.0, "release": 0.8, "fall_speed": 0.1, "treshold": 1.0 } },
                { "position": 0.4, "name": "High End", "is_envelope": true, "type": "highPass",
                  "envelope": { "attack": 0.0, "release": 0.8, "fall_speed": 0.1, "treshold": 1.0 } }
            ],
            "gain": 0.4
        },
        "render_settings": {
            "render_size": { "width": 160.0, "height": 90.0, "render_size": 1, "aspect_ratio": 1 },
            "fps": 30,
            "syphon_settings": { "output_enabled": true }
        }
    })";

    testing::TemporaryFolder home;
    testing::ScopedEnvironment environment;
    std::optional<qv::FrameShareClient> client;
    qv::SharedFrame frame;
    double phase = 0.0;
};

TEST_F (Lv2HostAudioReactive, ABurstRaisesTheValueMappedToItsBandInTheSharedPictureAndSilenceLetsItFall)
{
    // Silence: the plug-in shares its picture, and the value rests at 0 (black).
    const auto resting = playUntil (0.0, 0.0f, [] (int grey) { return grey < 10; });
    ASSERT_FALSE (HasFailure());
    ASSERT_TRUE (resting.has_value());

    // A 1 kHz burst lies in the high band (from about 844 Hz): the grey level follows it up.
    const auto raised = playUntil (1000.0, 0.5f, [] (int grey) { return grey > 150; });
    ASSERT_FALSE (HasFailure()) << "grey " << raised.value_or (-1);

    // Silence lets it fall again.
    const auto fallen = playUntil (0.0, 0.0f, [] (int grey) { return grey < 50; });
    EXPECT_FALSE (HasFailure()) << "grey " << fallen.value_or (-1);
}

// A host that removes the plug-in and adds it again: the toolkit closes its X display with the
// last instance, and the instance made after it renders and shares its picture again.
TEST_F (Lv2HostAudioReactive, AnInstanceMadeAfterTheLastOneWentRendersAgain)
{
    ASSERT_TRUE (playUntil (0.0, 0.0f, [] (int grey) { return grey < 10; }).has_value());
    ASSERT_FALSE (HasFailure());

    client.reset();
    instantiate();
    ASSERT_FALSE (HasFatalFailure());
    activate();

    const auto raised = playUntil (1000.0, 0.5f, [] (int grey) { return grey > 150; });
    EXPECT_FALSE (HasFailure()) << "grey " << raised.value_or (-1);
}

} // namespace
} // namespace qv::hosts
