#pragma once

#include "platform/coding/EnumCoding.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/PublishedSnapshot.h"
#include "values/AutoPlayer.h"
#include "values/FloatValue.h"
#include "values/ManualModSources.h"
#include "values/ModulationContext.h"
#include "values/ParameterSourceData.h"
#include "values/RenderSize.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class BoolValue;
class Chain;
class ChainPreset;
class FrameBuffer;
class HostParameter;
class ISFFeedback;
class ISFMixer;
class ISFResize;
class NotificationCenter;
class PreviewedEffect;
class Project;
class VideoEffect;

// The colour tag of a track; its raw value is the JSON form.
enum class TrackColor
{
    red,
    orange,
    yellow,
    green,
    blue,
    indigo,
    violet,
    brown,
    gray,
    pink
};

inline constexpr std::array<TrackColor, 10> allTrackColors {
    TrackColor::red, TrackColor::orange, TrackColor::yellow, TrackColor::green, TrackColor::blue,
    TrackColor::indigo, TrackColor::violet, TrackColor::brown, TrackColor::gray, TrackColor::pink
};

// One layer of the mix: its effect chains (one of them, the active chain, renders), the pre and
// post effects behind their switches, the mixer driven by the fader, three mod knobs, a colour
// tag, a feedback stage, an automatic chain player and a render-size override. Settings and
// lists belong to the main thread; the render thread reads immutable snapshots of the lists and
// atomic copies of the flags, and alone writes the active chain (through the render queue), the
// running flag and the cached override size. Held by std::shared_ptr.
class Track final : public TrackModulation, public AutoPlayDelegate, public std::enable_shared_from_this<Track>
{
public:
    // Which modulation sources the track uses.
    using Mods = TrackMods;
    using ChainList = std::vector<std::shared_ptr<Chain>>;
    using EffectList = std::vector<std::shared_ptr<VideoEffect>>;

    static constexpr float defaultFader = 1.0f;
    static constexpr float defaultMod = 0.5f;
    static constexpr double UIHeight = 132.0;
    static constexpr double UIFaderWidth = 160.0;

    // The override size of a new track: the "320 x 180" preset at 1:1.
    static RenderSize defaultOverrideSize() noexcept
    {
        return RenderSize (RenderSize::Size::p320x180, RenderSize::AspectRatio::r1x1);
    }

    // The defaults of every field (one empty chain named "FX Bus"), before setup; reading a record
    // starts from it. Use the factories for a ready track.
    Track();
    // Drops the track's frame from the shared store, on the render queue (at once when on it).
    ~Track() override;

    Track (const Track&) = delete;
    Track& operator= (const Track&) = delete;

    // A track over exactly these chains (none is allowed), its mixer in mode max following the
    // fader, a random colour. Blocks until the render queue has activated the selected chain, so
    // never call it from inside the render queue.
    static std::shared_ptr<Track> make (ChainList modules, bool blackOut);
    // A track with one new chain holding the effect, named after the effect's renderer.
    static std::shared_ptr<Track> make (std::shared_ptr<VideoEffect> effect, bool blackOut);

    //==============================================================================
    // Main thread.

    const Uuid& id() const noexcept { return identity; }

    // Where "PingMIDIUpdate" goes; the project attaches its centre to the tracks it holds.
    void attachNotifications (std::weak_ptr<NotificationCenter> centre);

    const Published<int>& trackIndex() const noexcept { return index; }
    void setTrackIndex (int newIndex) { index = newIndex; }

    const PublishedSnapshot<ChainList>& modules() const noexcept { return chains; }
    // Stores the list and posts "PingMIDIUpdate".
    void setModules (ChainList newModules);

    const PublishedSnapshot<EffectList>& lockedEffects() const noexcept { return postEffects; }
    const PublishedSnapshot<EffectList>& lockedPreEffects() const noexcept { return preEffects; }
    // Each turns its switch on when the list is not empty (never off).
    void setLockedEffects (EffectList effects);
    void setLockedPreEffects (EffectList effects);

    BoolValue& isPostFXEnabled() const noexcept { return *postSwitch; }
    BoolValue& isPreFXEnabled() const noexcept { return *preSwitch; }

    AutoPlayer& trackAutoPlay() const noexcept { return *autoPlayer; }
    ISFResize& resize() const noexcept { return *resizePass; }
    ISFMixer& mixer() const noexcept { return *trackMixer; }
    ISFFeedback& feedback() const noexcept { return *feedbackStage; }
    const std::shared_ptr<ISFFeedback>& feedbackPointer() const noexcept { return feedbackStage; }

    const Published<std::string>& name() const noexcept { return trackName; }
    void setName (std::string newName) { trackName = std::move (newName); }

    const Published<TrackColor>& color() const noexcept { return colour; }
    void setColor (TrackColor newColour) { colour = newColour; }

    const Published<Mods>& activeMods() const noexcept { return mods; }

    // The render-size override: the size (reaching the render side one queue hop later), the
    // switch, whether the override keeps its own aspect ratio, and rendering while the fader is closed.
    const Published<RenderSize>& overrideRenderSize() const noexcept { return overrideSize; }
    void setOverrideRenderSize (RenderSize size);
    const Published<bool>& overrideRendering() const noexcept { return overrideOn; }
    void setOverrideRendering (bool on);
    const Published<bool>& overrideAspectRatio() const noexcept { return keepAspect; }
    void setOverrideAspectRatio (bool on);
    const Published<bool>& backgroundRender() const noexcept { return renderInBackground; }
    void setBackgroundRender (bool on);

    // The host parameters the project bound to this track; null when none.
    std::shared_ptr<HostParameter> auFader() const { return hostFader.lock(); }
    std::shared_ptr<HostParameter> auMod1() const { return hostMod1.lock(); }
    std::shared_ptr<HostParameter> auMod2() const { return hostMod2.lock(); }
    std::shared_ptr<HostParameter> auMod3() const { return hostMod3.lock(); }
    void bindHostParameters (std::weak_ptr<HostParameter> fader, std::weak_ptr<HostParameter> mod1,
                             std::weak_ptr<HostParameter> mod2, std::weak_ptr<HostParameter> mod3);

    bool focusFirstEffect() const noexcept { return focusFirst; }
    void setFocusFirstEffect (bool on) noexcept { focusFirst = on; }

    // New ids for the track, its chains and their items (pre, post and post-feedback effects keep
    // theirs); the frame stored under the old id is dropped. Waits for the render queue.
    void regenerateIdentifiers();

    //==============================================================================
    // Chain selection and management (main thread; the activation waits for the render queue,
    // so none of these may be called from inside it).

    const Published<int>& selectedIndex() const noexcept { return selection; }
    // Stores the index, then activates the chain there.
    void setSelectedIndex (int newIndex);
    const Published<int>& selectedChainIndex() const noexcept { return shownSelection; }
    void setSelectedChainIndex (int newIndex) { shownSelection = newIndex; }
    // The chain at selectedChainIndex, or none.
    std::shared_ptr<Chain> selectedChain() const;
    // The chain the render thread draws, or none; any thread. The track holds it weakly: a chain
    // that leaves the list is not kept alive, and the track turns transparent.
    std::shared_ptr<Chain> activeModule() const;

    // Nothing when the index is outside the list.
    void selectChain (int at);
    // Steps by one, wrapping around the ends.
    void selectPreviousChain();
    void selectNextChain();
    // Selects the next chain in a main-queue task.
    void autoPlayNext() override;
    // Appends the chain; with select, a main-queue task then selects and shows it.
    void addChain (std::shared_ptr<Chain> chain, bool select);
    // Appends a copy named "<name> (copy)" and selects it; nothing when no copy can be made.
    void duplicateChain (const Chain& chain);
    // Removes the first equal chain. The selected and the shown chain stay selected and shown
    // where they remain; where they went, the index is kept inside the list.
    void removeChain (const Chain& chain);
    // Replaces every chain by a copy of the preset's, takes its locked effects and (in a main-queue
    // task) its feedback amount; both selections point at the copy, activated like any other.
    void applyChainPreset (const ChainPreset& preset);
    // Moves the effect from the chain's items (or else its post-feedback items) to the end of the
    // post effects; nothing when it is in neither.
    void lockEffect (const VideoEffect& effect, Chain& from);
    // Moves a post effect to the end of the shown chain; nothing without one.
    void unlockEffect (const VideoEffect& effect);
    // After a drag moved chains or items into, out of or within this track's lists: a selection
    // whose chain left is kept inside the list, and the chain at selectedIndex becomes the active
    // one on the render queue. Every other chain sleeps (also items that went into a hidden
    // chain); while the track runs, the active chain's items and the locked ones are woken (also
    // items that arrived there). A changed active chain posts "PingMIDIUpdate" from the main queue.
    void settleAfterMove();
    // The activation all of the above use: the chain at previousIndex (in the list as it stands
    // now) is paused, the chain at selectedIndex becomes the active one and is resumed while the
    // track runs; then, on the main queue, "PingMIDIUpdate".
    void activateChain (int previousIndex);

    //==============================================================================
    // Modulation sources in use (main thread).

    // Flags the source of one mapping.
    static void collectModUsage (const std::optional<ParameterSourceData>& mapping, Mods& into);
    // The sources the mix amounts and scene parameters of the effects use.
    static Mods modUsage (const EffectList& effects);
    // Recomputes and publishes activeMods.
    void updateActiveMods();
    // Each flag that is set in either.
    static Mods unionOf (const Mods& first, const Mods& second) noexcept;

    //==============================================================================
    // Render thread.

    // The fader, the mix amounts and the knobs for the coming frame, then the active chain's.
    void updateParameterValues (const Project& project);

    // Draws the active chain (between the pre and post effects) over the composite of the tracks
    // below and returns the new composite; the input unchanged while the fader is closed.
    std::shared_ptr<FrameBuffer> render (const Project& project, const std::shared_ptr<FrameBuffer>& input,
                                         const PreviewedEffect* previewed, const RenderSize& size);

    // The size this track renders at: the system size, or its own preset while overriding.
    RenderSize computeOverrideSize (const RenderSize& size);

    bool isRunning() const noexcept { return running; }
    const RenderSize& cachedOverrideSize() const noexcept { return cachedSize; }

    //==============================================================================
    const FloatValue& fader() const noexcept override { return *faderValue; }
    const FloatValue& mod1() const noexcept override { return *mod1Value; }
    const FloatValue& mod2() const noexcept override { return *mod2Value; }
    const FloatValue& mod3() const noexcept override { return *mod3Value; }
    FloatValue& fader() noexcept { return *faderValue; }
    FloatValue& mod1() noexcept { return *mod1Value; }
    FloatValue& mod2() noexcept { return *mod2Value; }
    FloatValue& mod3() noexcept { return *mod3Value; }

    // Feeds the chains, colour, id, post effects, selection and active chain. Tracks are equal
    // when their ids are.
    std::size_t hashValue() const;
    bool operator== (const Track& other) const noexcept { return identity == other.identity; }

private:
    friend struct JsonCoder<Track>;

    // The end of every construction and reading: mod usage, the initial activation (which also
    // shows the selection), the focus hint and the player's delegate.
    void finishSetup();
    // Main thread: pauses previous, activates the chain at selectedIndex on the render queue and
    // queues the publication; with showSelection, selectedChainIndex follows selectedIndex there.
    void activate (const std::shared_ptr<Chain>& previous, bool showSelection);
    void publishActivation (bool showSelection);
    void postPingMIDIUpdate() const;
    // Turns the switch on when the list holds an effect; never off.
    static void enableEffectSwitchIfNeeded (const EffectList& effects, BoolValue& effectSwitch);
    std::shared_ptr<Chain> chainAt (int position) const;

    Uuid identity = Uuid::random();
    std::weak_ptr<NotificationCenter> notifications;
    Published<int> index { 0 };
    PublishedSnapshot<ChainList> chains;
    PublishedSnapshot<EffectList> postEffects;
    PublishedSnapshot<EffectList> preEffects;
    std::shared_ptr<BoolValue> postSwitch;
    std::shared_ptr<BoolValue> preSwitch;
    std::shared_ptr<AutoPlayer> autoPlayer;
    std::shared_ptr<ISFResize> resizePass;
    Published<std::string> trackName { std::string ("Track") };
    std::shared_ptr<ISFMixer> trackMixer;
    std::shared_ptr<FloatValue> faderValue;
    std::shared_ptr<FloatValue> mod1Value;
    std::shared_ptr<FloatValue> mod2Value;
    std::shared_ptr<FloatValue> mod3Value;
    std::weak_ptr<HostParameter> hostFader, hostMod1, hostMod2, hostMod3;
    Published<TrackColor> colour { TrackColor::red };
    Published<Mods> mods;
    Published<RenderSize> overrideSize { defaultOverrideSize() };
    Published<bool> overrideOn { false };
    Published<bool> keepAspect { false };
    Published<bool> renderInBackground { false };
    Published<int> selection { 0 };
    Published<int> shownSelection { 0 };
    std::shared_ptr<ISFFeedback> feedbackStage;
    bool focusFirst = false;

    // What the render thread reads.
    std::atomic<std::weak_ptr<Chain>> active;
    std::atomic<bool> renderOverrideOn { false };
    std::atomic<bool> renderKeepAspect { false };
    std::atomic<bool> renderInBackgroundOn { false };

    // Render side: the id the output is stored under (the main thread's id, copied over on the
    // render queue whenever it changes), the cached override size and the running flag.
    Uuid storeKey = identity;
    RenderSize cachedSize = defaultOverrideSize();
    bool running = false;
};

// The track record: "modules" (required), "mixer", "fader", "name", "mod1", "mod2", "mod3",
// "color", "id", "track_auto_play", "feedback", "is_pre_f_x_enabled", "is_post_f_x_enabled",
// "locked_effects", "locked_pre_effects", "selected_index", "override_rendering",
// "override_aspect_ratio", "override_render_size", "background_render"; the older "autoplay" is
// read when "track_auto_play" is absent. A failure prints the error on one line and throws
// typeMismatch "Wrong type for Track"; a value that is no object fails as it is. Main thread,
// never inside the render queue (reading activates the selected chain there).
template <>
struct JsonCoder<Track>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Track";

    static Json encode (const Track& track);
    // Fills a new, shared track that no one else holds yet; on failure it keeps what it had.
    static void decodeInto (Track& track, const Json& json, const CodingPath& path);
};

} // namespace qv

// Coded as its raw value; any other string fails.
template <>
struct qv::JsonEnumCases<qv::TrackColor>
{
    static constexpr std::string_view typeName = "TrackColor";
    static constexpr std::array cases {
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::red, "red" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::orange, "orange" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::yellow, "yellow" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::green, "green" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::blue, "blue" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::indigo, "indigo" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::violet, "violet" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::brown, "brown" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::gray, "gray" },
        qv::EnumCase<qv::TrackColor> { qv::TrackColor::pink, "pink" },
    };
};
