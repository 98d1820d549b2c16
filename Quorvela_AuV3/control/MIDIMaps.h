#pragma once

#include "control/MIDIMap.h"
#include "platform/dispatch/Signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class Project;

// The complete MIDI mapping set: three fixed mappings, seven lists of eight per-track and global
// mappings, the 8 by 5 grid of chain choices, the learn state (the mapping waiting for a control,
// a running auto-map sequence) and the two lookup tables that find the mapping of an incoming
// message. Owned by the MIDI module; everything runs on the main thread.
class MIDIMaps
{
public:
    using MapList = std::vector<MIDIMapPtr>;
    // Channel, then controller or note number, to the shared mapping.
    using Lookup = std::map<std::uint8_t, std::map<std::uint8_t, MIDIMapPtr>>;
    // Sets the Link session tempo in beats per minute.
    using TempoSetter = std::function<void (double bpm)>;

    static constexpr int trackCount = 8;
    static constexpr int gridColumns = 5;

    // The default set (99 mappings, none learnt), idle, tables empty.
    MIDIMaps();

    MIDIMapPtr masterOutput;
    MIDIMapPtr globalTime;
    MIDIMapPtr color;
    MapList dryWetConnections;
    MapList mod1;
    MapList mod2;
    MapList mod3;
    MapList globals;
    MapList prevModule;
    MapList nextModule;
    // Row = track, column = chain.
    std::vector<MapList> module;

    //==============================================================================
    // Learning.

    const MIDIMapPtr& activeMap() const noexcept { return waiting; }
    // Stores the mapping to learn; unset moves a running auto-map sequence on.
    void setActiveMap (MIDIMapPtr map);
    const std::optional<MapList>& activeAutoMap() const noexcept { return autoMap; }
    const std::optional<int>& currentAutoMapIndex() const noexcept { return autoMapIndex; }
    // The sequence entry learnt one step before the waiting one, or null.
    MIDIMapPtr previousAutoMap() const;

    void learnController (std::uint8_t controller, std::uint8_t channel);
    void learnNote (std::uint8_t note, std::uint8_t channel);
    // Ignores an empty list.
    void startAutoMap (MapList maps);
    void stopAutoMap();
    void advanceAutoMap();

    // Forgets the learnt numbers of one mapping (the views' clear button) and rebuilds the
    // tables, so the control it had no longer reaches it.
    void clearMapping (const MIDIMapPtr& map);

    //==============================================================================
    // Lookup and application.

    void rebuildLookup();
    const Lookup& ccMapDict() const noexcept { return ccTable; }
    const Lookup& noteMapDict() const noexcept { return noteTable; }

    // Applies a value (0 to 1) to the target of the mapping the message finds; nothing when
    // none is learnt for it or the target does not exist in the project.
    void applyValue (std::uint8_t number, std::uint8_t channel, bool note, Project& project, float value,
                     const TempoSetter& setTempo = {});

    // After every learn or clear: the set's owner saves it.
    [[nodiscard]] Subscription subscribeLearnt (std::function<void()> slot) const { return learnt.connect (std::move (slot)); }
    // After any change of the learn state, for the views.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const { return changed.connect (std::move (slot)); }

private:
    void learn (std::uint8_t number, std::uint8_t channel);

    MIDIMapPtr waiting;
    std::optional<MapList> autoMap;
    std::optional<int> autoMapIndex;
    Lookup ccTable;
    Lookup noteTable;
    mutable Signal<> learnt;
    mutable Signal<> changed;

    friend struct JsonCoder<std::shared_ptr<MIDIMaps>>;
};

// The mapping file's form and the "mappings" of the MIDI module: eleven members; the learn
// state and the tables are never stored. "dry_wet_connections", "color", "global_time" and
// "master_output" are required ("Wrong type for MIDIMaps"); a bad optional list keeps its default.
template <>
struct JsonCoder<std::shared_ptr<MIDIMaps>>
{
    static Json encode (const std::shared_ptr<MIDIMaps>& maps);
    static Json encode (const MIDIMaps& maps);
    static std::shared_ptr<MIDIMaps> decode (const Json& json, const CodingPath& path);
};

} // namespace qv
