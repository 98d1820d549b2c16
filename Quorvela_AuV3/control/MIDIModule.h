#pragma once

#include "control/MIDIMaps.h"
#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/NotificationCenter.h"
#include "platform/dispatch/Published.h"
#include "platform/midi/MIDIManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class Project;
enum class TrackColor;

// The program's link to MIDI hardware, one per plug-in instance: the client "QuorvelaMIDI", the
// input connection "QuorvelaInputs" from the chosen source and the feedback connection
// "QuorvelaOutput" to the destination of the same name. Incoming control changes and notes are
// learnt or applied to the attached project; the pads of a controller's grid light up to show each
// track's active chain. Keeps the controller smoothing and lists the mapping files. Saved as
// "midi_module" of globalState.json. Main thread; events reach it as main-queue tasks.
class MIDIModule final : public std::enable_shared_from_this<MIDIModule>
{
public:
    struct SavedMapping
    {
        std::string name;
        std::filesystem::path url;
        bool operator== (const SavedMapping&) const = default;
    };

    static constexpr std::string_view clientName = "QuorvelaMIDI";
    static constexpr std::string_view inputTag = "QuorvelaInputs";
    static constexpr std::string_view outputTag = "QuorvelaOutput";
    static constexpr float freshControllerSmoothing = 0.4f;
    // How long the mappings wait after a learn or clear before the state is saved.
    static constexpr std::chrono::milliseconds saveDelay { 500 };

    // Saves the app-wide state the module lives in; false when the write failed.
    using Saver = std::function<bool()>;
    // Sets the Link tempo in beats per minute.
    using TempoSetter = MIDIMaps::TempoSetter;

    // A fresh module: default mappings, smoothing 0.4, started, mapping files listed.
    static std::shared_ptr<MIDIModule> create (std::shared_ptr<MIDIManager> manager = MIDIManager::makeSystemManager (clientName));
    // The module "midi_module" describes; started, files not listed. Throws DecodingError
    // ("Wrong type for MIDIModule" for a connection or name of the wrong type; a smoothing that
    // is no number gives the fresh 0.4).
    static std::shared_ptr<MIDIModule> decode (const Json& json, const CodingPath& path,
                                               std::shared_ptr<MIDIManager> manager = MIDIManager::makeSystemManager (clientName));

    ~MIDIModule();

    // "selected_connection", "selected_name", "mappings", "controller_smoothing".
    Json encode() const;

    //==============================================================================
    const std::shared_ptr<MIDIManager>& midiManager() const noexcept { return manager; }

    Published<std::optional<std::string>> selectedName;
    const Published<std::optional<std::int32_t>>& selectedConnection() const noexcept { return connection; }

    const Published<std::shared_ptr<MIDIMaps>>& mappings() const noexcept { return maps; }
    // Puts a new set in place (the settings view's reset gives a fresh one) and saves.
    void setMappings (std::shared_ptr<MIDIMaps> newMaps);

    const Published<std::vector<SavedMapping>>& availableMaps() const noexcept { return savedMaps; }

    const Published<float>& controllerSmoothing() const noexcept { return smoothing; }
    // Stores the smoothing (kept within 0 to 1) and gives it to the attached project's tracks.
    void setControllerSmoothing (float newSmoothing);

    // Where values go; held weakly. Attaching gives the project's tracks the smoothing.
    void setProject (const std::shared_ptr<Project>& project);
    std::shared_ptr<Project> project() const { return attached.lock(); }

    void setSaver (Saver saver) { save = std::move (saver); }
    void setTempoSetter (TempoSetter setter) { tempo = std::move (setter); }
    // Listens for "PingMIDIUpdate" in the instance's centre: each answers with a full feedback pass.
    void observe (NotificationCenter& centre);

    // Why the last save of the mappings failed; none after one that succeeded.
    const Published<std::optional<std::string>>& saveError() const noexcept { return lastSaveError; }

    //==============================================================================
    void connectInput (const MIDIEndpoint& source, const std::optional<MIDIEndpoint>& destination);
    void reconnectSavedInput();
    void handleEvent (const MIDIEvent& event);
    // With note or channel absent, every pad of the grid; turnOff sends the Note Offs alone.
    void sendFeedback (std::optional<std::uint8_t> note, std::optional<std::uint8_t> channel, bool turnOff);
    // The velocity that colours the pad of grid row and column; none without that track and chain.
    std::optional<std::uint8_t> feedbackVelocity (int row, int column) const;
    static std::uint8_t padVelocity (TrackColor colour, bool active) noexcept;
    // The unit value of a 7-bit controller value: 64 gives 0.5, 127 gives 1.
    static float unitValue (std::uint8_t value) noexcept;
    void applyControllerSmoothing();

    // Writes the mappings to mappings/<name>.json and lists the files again; false on failure.
    bool saveMappingFile (std::string_view name);
    void listSavedMappings();
    void deleteMapping (std::string_view name);

    struct PassKey
    {
    };
    MIDIModule (PassKey, std::shared_ptr<MIDIManager> manager);

private:
    void start();
    void watchMappings();
    void mappingsLearnt();

    std::shared_ptr<MIDIManager> manager;
    std::weak_ptr<Project> attached;
    Published<std::optional<std::int32_t>> connection;
    Published<std::shared_ptr<MIDIMaps>> maps { std::make_shared<MIDIMaps>() };
    Published<std::vector<SavedMapping>> savedMaps;
    Published<float> smoothing { freshControllerSmoothing };
    Published<std::optional<std::string>> lastSaveError;
    Subscription learntWatch;
    NotificationCenter::Token pingObserver;
    Saver save;
    TempoSetter tempo;
    Debouncer saveDebouncer;
};

} // namespace qv
