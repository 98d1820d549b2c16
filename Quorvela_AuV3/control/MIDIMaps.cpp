/*
 * Holds the set of MIDI mappings, learns controls into them and turns incoming values into changes
 * of the project. Learning writes number and channel into the waiting mapping, rebuilds the two
 * lookup tables and, while a sequence runs, moves on to its next entry. Incoming values go through
 * applyValue, which finds a mapping by channel and number and acts on its target. The tables are
 * derived from the lists, so code that changes a list or a learnt number must call rebuildLookup
 * afterwards. The JSON coder stores the lists, not the tables.
 */
#include "control/MIDIMaps.h"

#include "platform/dispatch/MainQueue.h"
#include "project/Project.h"
#include "project/Track.h"

#include <utility>

namespace qv {

namespace {

MIDIMapPtr makeMap (MIDIMapSource::Kind kind, std::int64_t index = 0, std::int64_t number = 0)
{
    return std::make_shared<MIDIMap> (MIDIMapSource { kind, index, number });
}

MIDIMaps::MapList perTrack (MIDIMapSource::Kind kind)
{
    MIDIMaps::MapList list;
    for (int index = 0; index < MIDIMaps::trackCount; ++index)
        list.push_back (makeMap (kind, index));
    return list;
}

// Tables are keyed by channel first and number second, and applyValue searches them in that order.
// An entry already in that place is overwritten.
void enter (MIDIMaps::Lookup& table, const MIDIMapPtr& map)
{
    if (map == nullptr || ! map->isLearnt())
        return;
    table[*map->channel][*map->controller] = map;
}

void enterAll (MIDIMaps::Lookup& table, const MIDIMaps::MapList& list)
{
    for (const auto& map : list)
        enter (table, map);
}

// A track of the project by position, or null outside the list.
std::shared_ptr<Track> trackAt (const Project& project, std::int64_t index)
{
    const auto& tracks = project.tracks().get();
    if (index < 0 || static_cast<std::size_t> (index) >= tracks.size())
        return nullptr;
    return tracks[static_cast<std::size_t> (index)];
}

} // namespace

// Creates the mappings unlearnt, so the tables built at the end stay empty until a control is
// learnt.
MIDIMaps::MIDIMaps()
    : masterOutput (makeMap (MIDIMapSource::Kind::masterOutput)),
      globalTime (makeMap (MIDIMapSource::Kind::globalTime)),
      color (makeMap (MIDIMapSource::Kind::color)),
      dryWetConnections (perTrack (MIDIMapSource::Kind::group)),
      mod1 (perTrack (MIDIMapSource::Kind::mod1)),
      mod2 (perTrack (MIDIMapSource::Kind::mod2)),
      mod3 (perTrack (MIDIMapSource::Kind::mod3)),
      prevModule (perTrack (MIDIMapSource::Kind::prevModule)),
      nextModule (perTrack (MIDIMapSource::Kind::nextModule))
{
    // Relies on global1 to global8 being consecutive in Kind: macro 2 gives global3.
    for (int macro = 0; macro < 8; ++macro)
        globals.push_back (makeMap (static_cast<MIDIMapSource::Kind> (static_cast<int> (MIDIMapSource::Kind::global1) + macro)));
    // The row is the track position and the column the chain position; they become the target's
    // index and number.
    for (int row = 0; row < trackCount; ++row)
    {
        MapList columns;
        for (int column = 0; column < gridColumns; ++column)
            columns.push_back (makeMap (MIDIMapSource::Kind::module, row, column));
        module.push_back (std::move (columns));
    }
    rebuildLookup();
}

// Starts from empty tables, so a cleared or relearnt mapping leaves no entry at its old number.
// The list decides the table: chain steps and chain choices go to the notes, the rest to the
// controllers.
void MIDIMaps::rebuildLookup()
{
    Lookup cc;
    Lookup notes;
    // The order is the precedence among mappings that share a control: the last one entered wins.
    enter (cc, color);
    enter (cc, globalTime);
    enter (cc, masterOutput);
    // Entered after the three single targets, so a fader that shares controller 7 on channel 0
    // with color takes the value.
    enterAll (cc, dryWetConnections);
    enterAll (cc, mod1);
    enterAll (cc, mod2);
    enterAll (cc, mod3);
    enterAll (cc, globals);
    enterAll (notes, prevModule);
    enterAll (notes, nextModule);
    for (const auto& row : module)
        enterAll (notes, row);
    ccTable = std::move (cc);
    noteTable = std::move (notes);
}

// A null map ends the wait. While a sequence runs it also moves on to the next entry, so passing
// null skips the current one. Listeners of changed are told that nothing is waiting before the
// next entry is set.
void MIDIMaps::setActiveMap (MIDIMapPtr map)
{
    waiting = std::move (map);
    changed.emit();
    if (waiting == nullptr)
        advanceAutoMap();
}

// Gives null outside a sequence and also at its first entry, where index 0 leads to -1.
MIDIMapPtr MIDIMaps::previousAutoMap() const
{
    if (! autoMap.has_value() || ! autoMapIndex.has_value())
        return nullptr;
    const int previous = *autoMapIndex - 1;
    if (previous < 0 || static_cast<std::size_t> (previous) >= autoMap->size())
        return nullptr;
    return (*autoMap)[static_cast<std::size_t> (previous)];
}

void MIDIMaps::learn (std::uint8_t number, std::uint8_t channel)
{
    // While a sequence runs, the control learnt one step earlier keeps sending: ignore it rather
    // than learn it into the next entry too.
    if (const auto previous = previousAutoMap();
        previous != nullptr && previous->controller == number && previous->channel == channel)
        return;
    // With nothing waiting the number is dropped, but the steps below still run.
    if (waiting != nullptr)
    {
        waiting->controller = number;
        waiting->channel = channel;
    }
    // Comes before setActiveMap so that the tables already hold the new control when changed is
    // emitted.
    rebuildLookup();
    setActiveMap (nullptr);
    learnt.emit();
}

// The mapping keeps number and channel, not whether a controller or a note sent them;
// rebuildLookup picks the table from the list that holds the mapping.
void MIDIMaps::learnController (std::uint8_t controller, std::uint8_t channel)
{
    learn (controller, channel);
}

void MIDIMaps::learnNote (std::uint8_t note, std::uint8_t channel)
{
    learn (note, channel);
}

void MIDIMaps::startAutoMap (MapList maps)
{
    // An empty list is ignored and leaves a running sequence as it is.
    if (maps.empty())
        return;
    // Copied out before the list is moved from. List and index are then set before setActiveMap
    // emits changed, so listeners see the sequence as running.
    auto first = maps.front();
    autoMap = std::move (maps);
    autoMapIndex = 0;
    setActiveMap (std::move (first));
}

void MIDIMaps::stopAutoMap()
{
    // Must be cleared first: setActiveMap (nullptr) calls advanceAutoMap, which would otherwise go
    // on to the next entry or, at the last one, call back here without end.
    autoMap.reset();
    setActiveMap (nullptr);
    autoMapIndex.reset();
    // setActiveMap emitted changed while the index was still set; this one tells listeners that it
    // is gone.
    changed.emit();
}

void MIDIMaps::advanceAutoMap()
{
    if (! autoMap.has_value() || ! autoMapIndex.has_value())
        return;
    // With three entries, index 2 gives next 3, which is past the end and stops the sequence.
    const int next = *autoMapIndex + 1;
    if (static_cast<std::size_t> (next) >= autoMap->size())
    {
        stopAutoMap();
        return;
    }
    setActiveMap ((*autoMap)[static_cast<std::size_t> (next)]);
    autoMapIndex = next;
}

// Resets the shared object itself, so the list that holds it sees the change, and the rebuild then
// drops its table entry.
void MIDIMaps::clearMapping (const MIDIMapPtr& map)
{
    if (map == nullptr)
        return;
    map->controller.reset();
    map->channel.reset();
    rebuildLookup();
    changed.emit();
    learnt.emit();
}

// A control without a learnt mapping is ignored, and so is a mapping whose track position lies
// outside the project's list.
void MIDIMaps::applyValue (std::uint8_t number, std::uint8_t channel, bool note, Project& project, float value,
                           const TempoSetter& setTempo)
{
    const auto& table = note ? noteTable : ccTable;
    const auto row = table.find (channel);
    if (row == table.end())
        return;
    const auto found = row->second.find (number);
    if (found == row->second.end())
        return;
    // Held here: stepping a chain may rebuild nothing, but the mapping must outlive the call.
    const MIDIMapPtr map = found->second;
    const auto& source = map->source();
    using Kind = MIDIMapSource::Kind;

    switch (source.kind)
    {
        case Kind::group:
        case Kind::mod1:
        case Kind::mod2:
        case Kind::mod3:
        {
            const auto track = trackAt (project, source.index);
            if (track == nullptr)
                return;
            auto& target = source.kind == Kind::group ? track->fader()
                         : source.kind == Kind::mod1  ? track->mod1()
                         : source.kind == Kind::mod2  ? track->mod2()
                                                      : track->mod3();
            target.setValueFromControl (value);
            return;
        }
        case Kind::nextModule:
            // Only a value above 0.5 steps, so a release that sends 0 does not step a second time.
            // The queued task holds the track weakly and does nothing if the track is gone by
            // then.
            if (value > 0.5f)
                if (const auto track = trackAt (project, source.index))
                    // After the current message has been handled.
                    MainQueue::shared().post ([weak = std::weak_ptr<Track> (track)]
                    {
                        if (const auto alive = weak.lock())
                            alive->selectNextChain();
                    });
            return;
        case Kind::prevModule:
            if (value > 0.5f)
                if (const auto track = trackAt (project, source.index))
                    track->selectPreviousChain();
            return;
        case Kind::module:
            // The number is checked before it is narrowed to int, since a decoded one may be any
            // 64-bit value. Whether such a chain exists is not tested here.
            if (value > 0.5f)
                if (const auto track = trackAt (project, source.index))
                    if (source.number >= 0 && source.number <= std::numeric_limits<int>::max())
                        track->selectChain (static_cast<int> (source.number));
            return;
        case Kind::masterOutput:
            project.setMasterOutput (value);
            return;
        case Kind::globalTime:
            // Maps 0 to 20 BPM, 0.5 to 160 and 1 to 300, the same limits that
            // LinkManager::setTempo clamps to. Without a setter the tempo stays as it is.
            if (setTempo)
                setTempo (static_cast<double> (value) * 280.0 + 20.0);
            return;
        case Kind::color:
            project.modSources().color().setValue (value);
            return;
        default:
        {
            // Only the eight global kinds get here, and the distance from global1 is the macro's
            // position: global3 gives 2. A position past the end of the macro list is ignored.
            const auto position = static_cast<std::size_t> (static_cast<int> (source.kind) - static_cast<int> (Kind::global1));
            const auto& macros = project.modSources().globals();
            if (position < macros.size())
                macros[position]->setValue (value);
            return;
        }
    }
}

//==============================================================================
namespace {

// A null entry makes the mapping's coder throw, so a partial list is not returned.
Json encodeList (const MIDIMaps::MapList& list)
{
    Json array = Json::array();
    for (const auto& map : list)
        array.push_back (JsonCoder<MIDIMapPtr>::encode (map));
    return array;
}

// One bad entry fails the whole list, with its position added to the path. The length is not
// compared with trackCount.
MIDIMaps::MapList decodeList (const Json& json, const CodingPath& path)
{
    if (! json.is_array())
        detail::throwUnexpectedValue ("Array<MIDIMap>", json, path);
    MIDIMaps::MapList list;
    std::size_t position = 0;
    for (const auto& entry : json)
        list.push_back (JsonCoder<MIDIMapPtr>::decode (entry, path.child (position++)));
    return list;
}

// A lenient member: absent, null or any failure inside keeps the default.
template <class Decode>
void decodeLenient (const Json& object, std::string_view key, const CodingPath& path, Decode decode)
{
    // get_ref needs a JSON object; decode checks that with requireObject before it gets here.
    const auto* found = detail::findMember (object.get_ref<const Json::object_t&>(), key);
    if (found == nullptr || found->is_null())
        return;
    try
    {
        // The callbacks assign only once their decoding has succeeded, so a failure leaves the
        // default list whole rather than half filled.
        decode (*found, path.child (key));
    }
    catch (const DecodingError&)
    {
    }
}

MIDIMapPtr requiredMap (const Json& object, std::string_view key, const CodingPath& path)
{
    return decodeMember<MIDIMapPtr> (object, key, path);
}

} // namespace

Json JsonCoder<std::shared_ptr<MIDIMaps>>::encode (const std::shared_ptr<MIDIMaps>& maps)
{
    if (maps == nullptr)
        throw EncodingError ("a missing MIDI mapping set");
    return encode (*maps);
}

// Writes unlearnt mappings too, so each keeps its position in its list. The keys must match those
// that decode reads.
Json JsonCoder<std::shared_ptr<MIDIMaps>>::encode (const MIDIMaps& set)
{
    const auto* maps = &set;
    Json object = Json::object();
    object["dry_wet_connections"] = encodeList (maps->dryWetConnections);
    object["mod1"] = encodeList (maps->mod1);
    object["mod2"] = encodeList (maps->mod2);
    object["mod3"] = encodeList (maps->mod3);
    object["prev_module"] = encodeList (maps->prevModule);
    object["next_module"] = encodeList (maps->nextModule);
    Json grid = Json::array();
    for (const auto& row : maps->module)
        grid.push_back (encodeList (row));
    object["module"] = std::move (grid);
    object["color"] = JsonCoder<MIDIMapPtr>::encode (maps->color);
    object["globals"] = encodeList (maps->globals);
    object["global_time"] = JsonCoder<MIDIMapPtr>::encode (maps->globalTime);
    object["master_output"] = JsonCoder<MIDIMapPtr>::encode (maps->masterOutput);
    return object;
}

std::shared_ptr<MIDIMaps> JsonCoder<std::shared_ptr<MIDIMaps>>::decode (const Json& json, const CodingPath& path)
{
    // Starts from a full default set, which supplies the optional lists that the JSON lacks.
    auto maps = std::make_shared<MIDIMaps>();
    requireObject (json, path);
    try
    {
        // Unlike the other lists this one is required: a missing member becomes a null Json, which
        // decodeList rejects because it is not an array.
        maps->dryWetConnections = decodeList (json.contains ("dry_wet_connections") ? json.at ("dry_wet_connections") : Json(),
                                              path.child ("dry_wet_connections"));
        decodeLenient (json, "mod1", path, [&] (const Json& v, const CodingPath& p) { maps->mod1 = decodeList (v, p); });
        decodeLenient (json, "mod2", path, [&] (const Json& v, const CodingPath& p) { maps->mod2 = decodeList (v, p); });
        decodeLenient (json, "mod3", path, [&] (const Json& v, const CodingPath& p) { maps->mod3 = decodeList (v, p); });
        decodeLenient (json, "next_module", path, [&] (const Json& v, const CodingPath& p) { maps->nextModule = decodeList (v, p); });
        decodeLenient (json, "prev_module", path, [&] (const Json& v, const CodingPath& p) { maps->prevModule = decodeList (v, p); });
        decodeLenient (json, "module", path, [&] (const Json& v, const CodingPath& p)
        {
            if (! v.is_array())
                detail::throwUnexpectedValue ("Array<Array<MIDIMap>>", v, p);
            std::vector<MIDIMaps::MapList> grid;
            std::size_t position = 0;
            for (const auto& row : v)
                grid.push_back (decodeList (row, p.child (position++)));
            maps->module = std::move (grid);
        });
        decodeLenient (json, "globals", path, [&] (const Json& v, const CodingPath& p) { maps->globals = decodeList (v, p); });
        // These three have no fallback: a failure in one of them fails the whole set.
        maps->color = requiredMap (json, "color", path);
        maps->globalTime = requiredMap (json, "global_time", path);
        maps->masterOutput = requiredMap (json, "master_output", path);
    }
    catch (const DecodingError&)
    {
        throw DecodingError::typeMismatch (path, "Wrong type for MIDIMaps");
    }
    // The constructor built the tables from the default mappings, which the decoded ones have
    // since replaced; without this call the stored controls would not be found.
    maps->rebuildLookup();
    return maps;
}

} // namespace qv
