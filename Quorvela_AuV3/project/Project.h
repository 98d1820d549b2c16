#pragma once

#include "audio/AudioLevelReceiver.h"
#include "platform/coding/Json.h"
#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/PublishedSnapshot.h"
#include "platform/dispatch/SerialQueue.h"
#include "project/AddTarget.h"
#include "project/ProjectSaveData.h"
#include "render/gpu/RenderProject.h"
#include "values/GlobalTime.h"
#include "values/ManualModSources.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class HostTrackParameters;
class ChainPreset;
class DSPProcessor;
class MediaPlayer;
class ISFMixer;
class ISFRenderKit;
class MainQueue;
class NotificationCenter;
class ProjectAppState;
class Track;
class VideoEffect;

// A still of the project's output, shown as its preview: 8-bit RGBA, top row first.
struct ProjectImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The phase of a fader gesture handed on to the host.
enum class FaderEditPhase
{
    begin,
    value,
    end
};

// The open document's model: the tracks (the first is the bottom layer), the master mixer, the
// mixer of previewed items, the clock, the macros, the master output level, the render kit and
// the save location. The model belongs to the main thread; the render thread reads an immutable
// snapshot of the track list, the mixers, the clock (which it alone advances), the macros and the
// audio levels (which the analyser writes on the render thread). Held by std::shared_ptr.
class Project final : public RenderProject, public AudioLevelReceiver, public std::enable_shared_from_this<Project>
{
public:
    using TrackList = std::vector<std::shared_ptr<Track>>;

    // How often a connected project saves itself.
    static constexpr double autosaveIntervalSeconds = 30.0;

    // The defaults of every field, with no tracks and nothing posted; reading a record starts
    // from it. Use make for a new project.
    Project();
    ~Project() override;

    Project (const Project&) = delete;
    Project& operator= (const Project&) = delete;

    // A new, empty project; "PingMIDIUpdate" goes to the centre once.
    static std::shared_ptr<Project> make (std::weak_ptr<NotificationCenter> notifications = {});
    // A snapshot for the document: a new id, mixers, clock and macros, the source's save info and
    // the very same track objects.
    static std::shared_ptr<Project> copying (const Project& source);

    //==============================================================================
    // Main thread.

    const Uuid& id() const noexcept { return identity; }

    // Where "PingMIDIUpdate" goes, for the project and its tracks.
    void attachNotifications (std::weak_ptr<NotificationCenter> centre);

    const PublishedSnapshot<TrackList>& tracks() const noexcept { return trackList; }
    // The only way the list changes: renumbers the tracks, posts "PingMIDIUpdate" and rebinds
    // the host parameters.
    void setTracks (TrackList newTracks);

    ISFMixer& mixer() const noexcept { return *masterMixer; }
    ISFMixer& previewMixer() const noexcept { return *previewItemMixer; }

    const Published<std::optional<ProjectSaveData>>& saveInfo() const noexcept { return saveLocation; }
    void setSaveInfo (std::optional<ProjectSaveData> info) { saveLocation = std::move (info); }

    // The newest screenshot of the output; none until one is taken.
    const Published<std::shared_ptr<const ProjectImage>>& image() const noexcept { return previewImage; }
    void setImage (std::shared_ptr<const ProjectImage> picture) { previewImage = std::move (picture); }

    const Published<float>& masterOutput() const noexcept { return master; }
    // Kept within 0 to 1; a value that is no number changes nothing.
    void setMasterOutput (float level);

    // The project's media player, the standalone app's audio path; made with the project.
    MediaPlayer& mediaPlayer() const noexcept { return *player; }
    const std::shared_ptr<MediaPlayer>& sharedMediaPlayer() const noexcept { return player; }

    ManualModSources& modSources() noexcept { return *macros; }
    GlobalTime& clock() noexcept { return time; }

    // Signals a change of the whole object to its observers.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

    void attachAudioUnitModel (std::shared_ptr<HostTrackParameters> model);
    void bindHostParameters();
    void bindTrack (std::size_t index, const HostTrackParameters& model);

    // Connects the project to the UI state, the host tree and the analyser, makes the first track
    // current, posts "PingMIDIUpdate", recomputes the macro usage, gives every track's fader and
    // mod knobs the MIDI controller smoothing (when one is given) and starts the autosave timer
    // (again from the start when it was running). The UI state and the analyser are held weakly.
    void connect (std::shared_ptr<ProjectAppState> appState, std::shared_ptr<HostTrackParameters> auModel,
                  std::optional<float> controllerSmoothing = std::nullopt,
                  std::shared_ptr<DSPProcessor> analyser = nullptr);
    // Detaches the UI state, the host tree and the analyser, then clears the project: what its
    // owner does when the project goes.
    void detach();

    // Makes the analyser's band envelopes the project's audio levels from its next analysed tick;
    // null lets go of the analyser held now, and the levels return to 0.
    void attachAnalyser (const std::shared_ptr<DSPProcessor>& analyser);
    // The analyser the project is connected to; null when none.
    std::shared_ptr<DSPProcessor> dspProcessor() const { return analyser.lock(); }
    // Empties the track list and save info, stops the active chains' video and the autosave timer.
    // A connected project (its timer running) first writes its autosave once more and waits for it.
    void clear();
    // Moves a loaded project's tracks and save info into this one.
    void takeOver (const Project& loaded);

    // Removes every track with the track's id. The UI state that shows the project then moves its
    // current track to the one now at the removed track's place (or the new last one).
    void removeTrack (const Track& track);
    // Swap the track with its neighbour through two assignments; nothing past either end.
    void moveTrackUp (const Track& track);
    void moveTrackDown (const Track& track);

    // Recomputes each track's sources in use and stores their union in the macros' hasMods.
    void updateModUsage();
    // Hands a fader gesture of one of the first eight tracks to the host's fader parameter of the
    // same number: begin marks the gesture, each value (x 100) goes out, end sends the release.
    void forwardFaderEdit (const Track* track, FaderEditPhase phase, float value);
    // The name of the track with the id, or "Missing Track".
    std::string trackName (const Uuid& trackId) const;

    // What the 30-second timer does: encodes the project's record here, on the main thread, so
    // the write sees one consistent state while the project goes on changing, and hands the record
    // to the autosave writer on the project's autosave queue. A project that cannot be encoded is
    // not saved, without a message. The writer comes with the files layer; until it is set the
    // timer saves nothing. One write at a time: a tick that finds the last write still running
    // skips its turn. The project waits for a running write when it is destroyed.
    using AutosaveWriter = std::function<void (const Json& projectRecord)>;
    void setAutosaveWriter (AutosaveWriter writer);
    void autoSave();
    // The autosave written now, after any write still running, and waited for.
    void autoSaveAndWait();
    bool autosaveTimerRunning() const noexcept;
    // True from the hand-over to the writer until the write has finished; any thread.
    bool autosaveInProgress() const noexcept { return writing.load (std::memory_order_acquire); }

    // The main queue the autosave timer runs on; the process's own unless a test gives its own,
    // which must outlive the project.
    void setMainQueue (MainQueue& queue) noexcept { mainQueue = &queue; }

    // Puts the item where the target says (a new track is named after the item's renderer and
    // becomes current), copies the preview mixer's blend mode into the item's mixer (a new track's
    // mixer takes black-out and mode) when asked, queues the load of the item's scene on the render
    // thread and closes the add pane. The name is the chain's when the item is its first. New
    // tracks are set up on the render queue, so never call it from inside it.
    void add (std::shared_ptr<VideoEffect> item, const AddTarget& target, bool applyPreviewMix, const std::string& name);
    // The preview mixer's black-out switch, then its blend mode, into the mixer.
    void copyPreviewMix (ISFMixer& into) const;
    // Adds copies of the preset's chain and items with new ids (the preset itself stays apart): the
    // items into a chain (the locked items after its feedback) or into a track's post or pre
    // effects, or the chain as a new chain or new track (the locked items as post effects). Items
    // that cannot be copied are left out; a chain that cannot be copied changes nothing. Never
    // from inside the render queue.
    void addChainPreset (const ChainPreset& preset, const AddTarget& target, bool blackOut);

    // Feeds the tracks and the save info; projects are equal when their ids are.
    std::size_t hashValue() const;
    bool operator== (const Project& other) const noexcept { return identity == other.identity; }

    //==============================================================================
    // Render thread.

    const ISFRenderKit& renderKit() const override;
    const GlobalTime& clock() const noexcept override { return time; }
    const ManualModSources& modSources() const noexcept override { return *macros; }

    // The connected analyser writes the audio levels after each analysed tick; they stay 0
    // without an analyser.
    void setAudioLevels (float newLow, float newHigh) noexcept override;

    // The UI state the renderers read the previewed item from; null when not connected or gone.
    std::shared_ptr<ProjectAppState> appState() const;

private:
    friend struct JsonCoder<Project>;
    struct AutosaveTimer;

    void startAutosaveTimer();
    void stopAutosaveTimer();
    // The record an autosave writes; none when the project cannot be encoded.
    std::optional<Json> autosaveRecord() const;
    SerialQueue& autosaveWriteQueue();
    void applyControllerSmoothing (float smoothing);
    void postPingMIDIUpdate() const;
    void setCurrentTrackInUI (const std::shared_ptr<Track>& track) const;
    void finishAdding (const std::shared_ptr<VideoEffect>& item);

    Uuid identity = Uuid::random();
    std::weak_ptr<NotificationCenter> notifications;
    std::shared_ptr<ISFRenderKit> kit;
    PublishedSnapshot<TrackList> trackList;
    std::shared_ptr<ISFMixer> masterMixer;
    Published<std::optional<ProjectSaveData>> saveLocation;
    std::atomic<std::weak_ptr<ProjectAppState>> ui;
    std::weak_ptr<HostTrackParameters> auModel;
    std::weak_ptr<DSPProcessor> analyser;
    std::shared_ptr<ISFMixer> previewItemMixer;
    GlobalTime time;
    Published<float> master { 1.0f };
    Published<std::shared_ptr<const ProjectImage>> previewImage;
    std::shared_ptr<ManualModSources> macros;
    AutosaveWriter autosaveWriter;
    MainQueue* mainQueue;
    std::shared_ptr<MediaPlayer> player;
    std::shared_ptr<AutosaveTimer> saveTimer;
    // Cleared by the write on the autosave queue when it is done; the queue goes before the flag.
    std::atomic<bool> writing { false };
    // Made on the first write, so a project that never saves itself (a snapshot, a file being
    // read) starts no thread. Its blocks own copies of the record and the writer.
    std::unique_ptr<SerialQueue> autosaveQueue;
    mutable Signal<> changed;
};

// {"save_info" (only when saved), "mod_sources", "tracks", "media_player"}, all optional on
// reading; a media player that does not read is logged and replaced by a fresh one. A failure inside
// prints the error on one line and throws typeMismatch "Wrong type for Project"; a value that is
// no object fails as it is. Writing passes on the error of a nested record that cannot be
// written, so no text with a value that is no number is ever made. Main thread.
template <>
struct JsonCoder<Project>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Project";
    // The underlying error is printed alone and not carried by the thrown one.
    static constexpr bool reportsPlainly = true;

    static Json encode (const Project& project);
    // Fills a new project that no renderer draws yet (its macros are replaced); on failure the
    // project keeps what it had.
    static void decodeInto (Project& project, const Json& json, const CodingPath& path);
};

} // namespace qv
