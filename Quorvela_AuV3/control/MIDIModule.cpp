/*
 * Links a MIDI controller to the mapping set and colours the controller's pads in return. Batches
 * from the receive thread are posted to the main queue, where handleEvent() either teaches the
 * waiting mapping or applies the value to the attached project; sendFeedback() then reports the
 * grid's state. A learnt or replaced set goes through mappingsLearnt(), which merges the saves.
 * Posted tasks hold the module weakly, so one that runs after the module's end does nothing.
 */
#include "control/MIDIModule.h"

#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/FolderKind.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

namespace qv {

namespace {

// padVelocity() falls back to the table's first row for a colour that is not listed, so the row
// that stands first matters; the order of the others does not.
struct PadColours
{
    TrackColor colour;
    std::uint8_t active;
    std::uint8_t inactive;
};

// The velocities that pick a pad's colour on the controller, for the track's colour tag.
constexpr std::array<PadColours, 10> padColours { {
    { TrackColor::red,    5,   7 },
    { TrackColor::orange, 9,   11 },
    { TrackColor::yellow, 13,  15 },
    { TrackColor::green,  22,  24 },
    { TrackColor::blue,   37,  39 },
    { TrackColor::indigo, 41,  43 },
    { TrackColor::violet, 49,  51 },
    { TrackColor::brown,  124, 126 },
    { TrackColor::gray,   114, 15 },
    { TrackColor::pink,   8,   1 },
} };

std::string endpointList (const std::vector<MIDIEndpoint>& endpoints)
{
    std::string text = "[";
    // The text starts as "[", so a size above 1 means an endpoint is already written and a comma
    // is due: "[A (1), B (2)]".
    for (const auto& endpoint : endpoints)
        text += (text.size() > 1 ? ", " : "") + endpoint.name + " (" + std::to_string (endpoint.uniqueID) + ")";
    return text + "]";
}

[[noreturn]] void wrongType (const CodingPath& path)
{
    throw DecodingError::typeMismatch (path, "Wrong type for MIDIModule");
}

} // namespace

// Only stores the manager: weak_from_this() is empty until make_shared has returned, and start()
// needs it for its handler. create() and decode() therefore run the remaining steps.
MIDIModule::MIDIModule (PassKey, std::shared_ptr<MIDIManager> midiManager) : manager (std::move (midiManager)) {}

std::shared_ptr<MIDIModule> MIDIModule::create (std::shared_ptr<MIDIManager> midiManager)
{
    auto module = std::make_shared<MIDIModule> (PassKey {}, std::move (midiManager));
    module->watchMappings();
    module->start();
    module->listSavedMappings();
    return module;
}

std::shared_ptr<MIDIModule> MIDIModule::decode (const Json& json, const CodingPath& path, std::shared_ptr<MIDIManager> midiManager)
{
    auto module = std::make_shared<MIDIModule> (PassKey {}, std::move (midiManager));
    requireObject (json, path);
    try
    {
        module->connection = decodeMemberIfPresent<std::int32_t> (json, "selected_connection", path);
        module->selectedName = decodeMemberIfPresent<std::string> (json, "selected_name", path);
    }
    catch (const DecodingError&)
    {
        wrongType (path);
    }
    try
    {
        if (auto decoded = decodeMemberIfPresent<std::shared_ptr<MIDIMaps>> (json, "mappings", path))
            module->maps = std::move (*decoded);
    }
    catch (const DecodingError& error)
    {
        // The set's own error passes unchanged and is recognised by its text, which must stay
        // equal to the one its coder throws; other decoding errors become this module's.
        if (error.description() == "Wrong type for MIDIMaps")
            throw;
        wrongType (path);
    }
    // An absent smoothing reads as 0, not as a fresh module's 0.4; one that is no number gives
    // the fresh module's, so a stray value costs the smoothing alone and not the whole state.
    const auto stored = json.find ("controller_smoothing");
    // Null counts as absent. Numbers are clamped, so 1.7 gives 1, while the string "0.7" gives
    // 0.4.
    if (stored == json.end() || stored->is_null())
        module->smoothing = 0.0f;
    else if (stored->is_number() && std::isfinite (stored->get<double>()))
        module->smoothing = static_cast<float> (std::clamp (stored->get<double>(), 0.0, 1.0));
    else
        module->smoothing = freshControllerSmoothing;
    // Comes after the mappings are decoded: an earlier subscription would listen to the default
    // set that was just replaced.
    module->watchMappings();
    module->applyControllerSmoothing();
    module->start();
    return module;
}

// The manager is shared and may outlive the module, so the handler and the connections are taken
// out of it here. Tasks already queued find their weak pointer expired.
MIDIModule::~MIDIModule()
{
    pingObserver.reset();
    if (manager != nullptr)
    {
        manager->setSetupHandler ({});
        manager->removeAllConnections();
    }
}

// Unset members are written as null, not left out. decode() reads the same four names, so both
// must change together.
Json MIDIModule::encode() const
{
    Json object = Json::object();
    object["selected_connection"] = connection.get().has_value() ? Json (*connection.get()) : Json (nullptr);
    object["selected_name"] = selectedName.get().has_value() ? Json (*selectedName.get()) : Json (nullptr);
    object["mappings"] = JsonCoder<std::shared_ptr<MIDIMaps>>::encode (maps.get());
    object["controller_smoothing"] = JsonCoder<float>::encode (smoothing.get());
    return object;
}

// The handler is in place before the first reconnection, so a set-up change in between is not
// missed. Neither create() nor decode() has attached a project yet, so the closing feedback pass
// can send Note Offs only.
void MIDIModule::start()
{
    if (manager == nullptr || ! manager->start())
        consoleLine ("[MIDI] Error starting midi manager");
    consoleLine ("[MIDI] Started Midi Manager");
    if (manager != nullptr)
        // The set-up handler may run on any thread: the reconnection runs on the main thread.
        manager->setSetupHandler ([weak = weak_from_this()]
        {
            MainQueue::shared().post ([weak]
            {
                if (const auto module = weak.lock())
                {
                    consoleLine ("[MIDI] Got new connection data");
                    module->reconnectSavedInput();
                }
            });
        });
    reconnectSavedInput();
    sendFeedback (std::nullopt, std::nullopt, false);
}

void MIDIModule::observe (NotificationCenter& centre)
{
    pingObserver = centre.addObserver (notifications::pingMIDIUpdate, [weak = weak_from_this()] (const std::any&)
    {
        // Posted from anywhere: the pass runs later on the main thread, so posting never waits
        // for MIDI output and the pass never races changes of the tracks.
        MainQueue::shared().post ([weak]
        {
            if (const auto module = weak.lock())
                module->sendFeedback (std::nullopt, std::nullopt, false);
        });
    });
}

// Subscribes to the set in place now, so it must run again whenever maps is replaced; the
// assignment also gives up the former subscription. The slot captures a plain this, so the
// subscription must not outlive the module.
void MIDIModule::watchMappings()
{
    learntWatch = maps.get()->subscribeLearnt ([this] { mappingsLearnt(); });
}

void MIDIModule::setMappings (std::shared_ptr<MIDIMaps> newMaps)
{
    if (newMaps == nullptr)
        return;
    maps = std::move (newMaps);
    watchMappings();
    // Swapping the pointer does not fire the new set's learnt signal, so the save is requested
    // directly.
    mappingsLearnt();
}

void MIDIModule::mappingsLearnt()
{
    // One save for a burst of learns; the state file holds the live set.
    saveDebouncer.debounce ("midi-mappings", saveDelay, [weak = weak_from_this()]
    {
        // The saver is looked up when the delay ends, so one installed meanwhile is used. Without
        // a saver nothing is written and the last error stays as it was.
        const auto module = weak.lock();
        if (module == nullptr || ! module->save)
            return;
        if (module->save())
        {
            module->lastSaveError = std::nullopt;
        }
        else
        {
            consoleLine ("[MIDI] Could not save the MIDI mappings");
            module->lastSaveError = std::string ("Could not save the MIDI mappings");
        }
    });
}

void MIDIModule::setControllerSmoothing (float newSmoothing)
{
    // Tested before the clamp because std::clamp lets NaN through. An infinite value is dropped
    // too, not taken as 1, and the former smoothing stays.
    if (! std::isfinite (newSmoothing))
        return;
    smoothing = std::clamp (newSmoothing, 0.0f, 1.0f);
    applyControllerSmoothing();
}

void MIDIModule::setProject (const std::shared_ptr<Project>& project)
{
    attached = project;
    if (project != nullptr)
        applyControllerSmoothing();
}

// Reaches the tracks the project has at this moment; a track added afterwards gets nothing from
// this call.
void MIDIModule::applyControllerSmoothing()
{
    const auto project = attached.lock();
    consoleLine (std::string ("Smoooth ") + (project == nullptr ? "true" : "false"));
    if (project == nullptr)
        return;
    for (const auto& track : project->tracks().get())
        for (auto* value : { &track->fader(), &track->mod1(), &track->mod2(), &track->mod3() })
            value->setManualSmoothing (smoothing.get());
}

//==============================================================================
void MIDIModule::reconnectSavedInput()
{
    if (manager == nullptr)
        return;
    const auto sources = manager->sources();
    consoleLine ("[MIDI]" + endpointList (sources));
    if (! connection.get().has_value())
        return;
    const auto source = std::find_if (sources.begin(), sources.end(),
                                      [&] (const MIDIEndpoint& endpoint) { return endpoint.uniqueID == *connection.get(); });
    // The saved ID and any present connections are kept, so a later set-up change that brings the
    // device back connects it again.
    if (source == sources.end())
        return;
    const auto destinations = manager->destinations();
    // The saved ID belongs to the source alone, so the name ties the two directions together.
    // Without a match the input still works, but no feedback is sent.
    const auto destination = std::find_if (destinations.begin(), destinations.end(),
                                           [&] (const MIDIEndpoint& endpoint) { return endpoint.name == source->name; });
    connectInput (*source, destination == destinations.end() ? std::nullopt : std::optional<MIDIEndpoint> (*destination));
}

void MIDIModule::connectInput (const MIDIEndpoint& source, const std::optional<MIDIEndpoint>& destination)
{
    if (manager == nullptr)
        return;
    // Removed first, or events from the former source would keep arriving and feedback would still
    // reach the former controller.
    manager->removeAllConnections();
    connection = source.uniqueID;
    consoleLine ("[MIDI] Saved input " + std::to_string (source.uniqueID));
    (void) manager->addInputConnection (source, std::string (inputTag), [weak = weak_from_this()] (std::vector<MIDIEvent> events)
    {
        // The receive thread only hands the batch to the main thread.
        MainQueue::shared().post ([weak, batch = std::move (events)]
        {
            // Locked once for the whole batch, so the module lives until the last event is
            // handled, in the order received.
            if (const auto module = weak.lock())
                for (const auto& event : batch)
                    module->handleEvent (event);
        });
    });
    if (destination.has_value())
        (void) manager->addOutputConnection (*destination, std::string (outputTag));
}

// Two straight pieces meet at 64, which puts the middle at exactly 0.5: 32 gives 32/128 = 0.25,
// and 96 gives 0.5 + 32/126, about 0.754. Bytes above 127 count as 127.
float MIDIModule::unitValue (std::uint8_t value) noexcept
{
    const double v = std::min<double> (value, 127.0);
    if (v <= 64.0)
        return static_cast<float> (v / 128.0);
    if (v < 127.0)
        return static_cast<float> (0.5 + (v - 64.0) / 126.0);
    return 1.0f;
}

void MIDIModule::handleEvent (const MIDIEvent& event)
{
    // The set may be replaced while an event is handled: hold it.
    const auto set = maps.get();
    const auto project = attached.lock();
    // Asks the set anew at each call, so the test after the switch sees the state that learning
    // has left.
    const auto learning = [&set] { return set->activeMap() != nullptr; };
    switch (event.kind)
    {
        case MIDIEvent::Kind::controlChange:
            // Learning comes first and needs no project; a message that is learnt is not applied
            // as well.
            if (learning())
                set->learnController (event.number, event.channel);
            else if (project != nullptr)
                set->applyValue (event.number, event.channel, false, *project, unitValue (event.value), tempo);
            break;
        case MIDIEvent::Kind::noteOn:
            if (learning())
                set->learnNote (event.number, event.channel);
            else if (project != nullptr)
                set->applyValue (event.number, event.channel, true, *project, 1.0f, tempo);
            break;
        case MIDIEvent::Kind::noteOff:
            // A release is not learnt: it applies 0 even while a mapping waits. The feedback
            // follows so that it reads the state after the release.
            if (project != nullptr)
                set->applyValue (event.number, event.channel, true, *project, 0.0f, tempo);
            sendFeedback (event.number, event.channel, false);
            break;
        case MIDIEvent::Kind::other:
            break;
    }
    if (learning())
        sendFeedback (std::nullopt, std::nullopt, false);
}

std::uint8_t MIDIModule::padVelocity (TrackColor colour, bool active) noexcept
{
    for (const auto& entry : padColours)
        if (entry.colour == colour)
            return active ? entry.active : entry.inactive;
    return active ? padColours.front().active : padColours.front().inactive;
}

std::optional<std::uint8_t> MIDIModule::feedbackVelocity (int row, int column) const
{
    const auto project = attached.lock();
    if (project == nullptr || row < 0 || column < 0)
        return std::nullopt;
    const auto& tracks = project->tracks().get();
    if (static_cast<std::size_t> (row) >= tracks.size())
        return std::nullopt;
    const auto& track = tracks[static_cast<std::size_t> (row)];
    const auto& chains = track->modules().get();
    if (static_cast<std::size_t> (column) >= chains.size())
        return std::nullopt;
    // Chains are compared by hash value. On a red track whose second chain is active, column 1
    // gets velocity 5 and the others 7; with no active chain, all get 7.
    const auto active = track->activeModule();
    const bool isActive = active != nullptr && active->hashValue() == chains[static_cast<std::size_t> (column)]->hashValue();
    return padVelocity (track->color().get(), isActive);
}

void MIDIModule::sendFeedback (std::optional<std::uint8_t> note, std::optional<std::uint8_t> channel, bool turnOff)
{
    if (manager == nullptr || ! manager->hasOutputConnection (std::string (outputTag)))
        return;
    // Either number missing makes this a full pass.
    const bool all = ! note.has_value() || ! channel.has_value();
    const auto set = maps.get();
    const std::string tag (outputTag);
    for (std::size_t row = 0; row < set->module.size(); ++row)
    {
        const auto& columns = set->module[row];
        for (std::size_t column = 0; column < columns.size(); ++column)
        {
            const auto& map = columns[column];
            if (map == nullptr)
                continue;
            if (! all && ! (map->channel == channel) && ! (map->controller == note))
                continue;
            // A mapping that has learnt no number has no pad to address.
            if (! map->controller.has_value())
                continue;
            const auto padChannel = map->channel.value_or (0);
            (void) manager->send (tag, { MIDIEvent::Kind::noteOff, *map->controller, 127, padChannel });
            // Each pad gets its Note Off before its colour. Without a project, or for a row or
            // column beyond its tracks and chains, there is no velocity and the pad stays off, as
            // with turnOff.
            const auto velocity = feedbackVelocity (static_cast<int> (row), static_cast<int> (column));
            if (velocity.has_value() && ! turnOff)
                (void) manager->send (tag, { MIDIEvent::Kind::noteOn, *map->controller, *velocity, padChannel });
        }
    }
}

//==============================================================================
bool MIDIModule::saveMappingFile (std::string_view name)
{
    Json record;
    try
    {
        record = JsonCoder<std::shared_ptr<MIDIMaps>>::encode (maps.get());
    }
    catch (const EncodingError&)
    {
        return false;
    }
    const bool saved = ProjectFileManager::saveMapping (record, name);
    // Listed again even when the write failed, so the list follows what is on disk.
    listSavedMappings();
    return saved;
}

void MIDIModule::listSavedMappings()
{
    // Listing makes no folder: a user who never saved a mapping has none.
    std::error_code missing;
    const auto folder = ProjectFileManager::documentsRoot (false) / std::string (folderName (FolderKind::mappings));
    // The error code form does not throw; a folder that is missing or cannot be examined gives an
    // empty list.
    if (! std::filesystem::is_directory (folder, missing))
    {
        savedMaps = std::vector<SavedMapping> {};
        return;
    }
    std::vector<SavedMapping> list;
    for (const auto& url : ProjectFileManager::listMappings())
    {
        auto name = url.filename().string();
        // Removes every ".json", five characters at a time, so "Live.json" is shown as "Live".
        for (auto at = name.find (".json"); at != std::string::npos; at = name.find (".json"))
            name.erase (at, 5);
        list.push_back ({ std::move (name), url });
    }
    savedMaps = std::move (list);
}

// Searches the last listing by its shortened names. After decode() nothing is listed, so
// listSavedMappings() must run before a file can be found.
void MIDIModule::deleteMapping (std::string_view name)
{
    const auto& list = savedMaps.get();
    const auto found = std::find_if (list.begin(), list.end(), [&] (const SavedMapping& entry) { return entry.name == name; });
    if (found == list.end())
        return;
    std::error_code ignored;
    // Must precede the new listing, which replaces the entry that found points to. A failed
    // removal is not reported; the file simply appears in the list again.
    std::filesystem::remove (found->url, ignored);
    listSavedMappings();
}

} // namespace qv
