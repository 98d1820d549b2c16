#pragma once

#include "platform/coding/Uuid.h"
#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/PublishedSnapshot.h"
#include "plugin/appstate/SelectedParameter.h"
#include "plugin/appstate/VideoSourceLocationBrowser.h"
#include "project/AddTarget.h"
#include "project/PreviewedEffect.h"
#include "project/ProjectAppState.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

class GlobalState;
class MaskRenderer;
class Track;

// The UI state of one editor window: which panes are open, which track, item and parameter are
// selected, the item previewed from a browser before it is added, the toast and a few window
// flags. The main view makes one for its life, and each chain explorer its own.
//
// Everything is set and observed on the main thread. The one exception is previewedFX(), which
// the renderers read on the render thread: they get a strong reference to the preview as it
// stood at the last assignment, so a preview replaced meanwhile stays valid until their frame
// ends and the new one is drawn from the next frame.
//
// The window manager of the external screens is not part of this state: the processor owns it, so
// the windows outlive the editor.
class AppState final : public ProjectAppState
{
public:
    enum class BottomPane
    {
        main,
        maskEditor,
    };

    // The right-hand pane: the add browser for a target, or the track manager.
    struct RightPane
    {
        struct Add { AddTarget target; };
        struct ManageTracks {};

        std::variant<Add, ManageTracks> pane;

        static RightPane add (AddTarget target) { return { Add { std::move (target) } }; }
        static RightPane manageTracks() { return { ManageTracks {} }; }

        // Both the track manager, or both the add browser with equal targets.
        bool operator== (const RightPane& other) const;
        // The case number (0 add, 1 track manager) with the target's hash.
        std::size_t hashValue() const;
    };

    // A short notice; every toast is new, with an id of its own.
    struct Toast
    {
        Uuid id;
        std::string image; // the name of a symbol
        std::string text;

        bool operator== (const Toast&) const = default;
        std::size_t hashValue() const;
    };

    // A selection change within this time of the last selectParameter() keeps the inspector.
    static constexpr std::chrono::milliseconds parameterResetGuard { 500 };
    static constexpr std::string_view parameterResetKey = "disable-bg";
    static constexpr std::chrono::milliseconds toastDuration { 5000 };

    // What opens the settings window for a global state; the program installs it with its
    // windows.
    using SettingsOpener = std::function<void (const std::shared_ptr<GlobalState>&)>;

    // Timed work (the parameter guard, the toast) runs on the given main queue.
    explicit AppState (MainQueue& mainQueue = MainQueue::shared());
    ~AppState() override;

    AppState (const AppState&) = delete;
    AppState& operator= (const AppState&) = delete;

    //==============================================================================
    // Main thread.

    // Held weakly: the global state owns the windows that hold this state.
    std::shared_ptr<GlobalState> globalState() const { return global.lock(); }
    void setGlobalState (std::weak_ptr<GlobalState> state) { global = std::move (state); }

    // The selected chain item or scene node. A change also closes the inspector, unless a
    // parameter was selected within the guard time (the same gesture).
    const Published<std::optional<Uuid>>& selectedID() const noexcept { return selectedId; }
    void setSelectedID (std::optional<Uuid> id);

    const Published<bool>& audioConfigOpen() const noexcept { return audioConfig; }
    void setAudioConfigOpen (bool open) { audioConfig.set (open); }

    // Previews the item in the target's track or chain, or over the whole output for a target
    // with no id (a new track).
    void preview (PreviewedEffect::Wrapper wrapper, const AddTarget& target);
    // The preview as the views observe it.
    const PublishedSnapshot<std::shared_ptr<const PreviewedEffect>>& previewedEffect() const noexcept
    {
        return previewed;
    }
    // Stores the preview (or none), then clears the one it replaced, so that one's players and
    // renderers stop at once.
    void setPreviewedFX (std::shared_ptr<const PreviewedEffect> effect);

    const Published<bool>& displayingExternalScreen() const noexcept { return externalScreen; }
    void setDisplayingExternalScreen (bool displaying) { externalScreen.set (displaying); }

    const Published<bool>& isRenderActive() const noexcept { return renderActive; }
    void setRenderActive (bool active) { renderActive.set (active); }

    const Published<bool>& isFullscreen() const noexcept { return fullscreen; }
    void setFullscreen (bool isOn) { fullscreen.set (isOn); }

    VideoSourceLocationBrowser& localVideoSourceLocation() noexcept { return videoSourceLocation; }
    const VideoSourceLocationBrowser& localVideoSourceLocation() const noexcept { return videoSourceLocation; }

    const Published<std::shared_ptr<Track>>& currentTrack() const noexcept { return track; }
    void setCurrentTrack (std::shared_ptr<Track> newTrack) override { track.set (std::move (newTrack)); }
    // The current track moves to the replacement when it was the removed one; a selected item or
    // parameter of the removed track is let go.
    void trackRemoved (const Track& removed, const std::shared_ptr<Track>& replacement) override;

    // The parameter in the inspector. Every assignment goes through selectParameter(), which
    // also guards it against the selection change of the same gesture for the guard time.
    const Published<std::shared_ptr<const SelectedParameter>>& selectedParameter() const noexcept
    {
        return parameter;
    }
    void selectParameter (std::shared_ptr<const SelectedParameter> selected);
    bool disableParamReset() const noexcept { return paramResetDisabled; }

    // The mask whose drawing editor the project view shows; none while no mask is being drawn.
    const Published<std::shared_ptr<MaskRenderer>>& editingMask() const noexcept { return maskEditing; }
    void setEditingMask (std::shared_ptr<MaskRenderer> mask) { maskEditing.set (std::move (mask)); }

    const Published<std::optional<BottomPane>>& bottomPane() const noexcept { return bottom; }
    void setBottomPane (std::optional<BottomPane> pane) { bottom.set (pane); }

    // Shows a new toast and takes it away after the toast duration. The removal clears whatever
    // toast is shown then: a toast posted within that time goes with the earlier one.
    const Published<std::optional<Toast>>& toast() const noexcept { return shownToast; }
    void showToast (std::string image, std::string text);

    // Closing the pane (none) also ends the preview.
    const Published<std::optional<RightPane>>& rightPane() const noexcept { return right; }
    void setRightPane (std::optional<RightPane> pane);
    void closeRightPane() override { setRightPane (std::nullopt); }

    // Opens the settings window through the installed opener; false when none is installed.
    bool openSettings (const std::shared_ptr<GlobalState>& state) const;
    void setSettingsOpener (SettingsOpener opener) { settingsOpener = std::move (opener); }

    //==============================================================================
    // Any thread (the renderers, on the render thread).

    std::shared_ptr<const PreviewedEffect> previewedFX() const override { return *previewed.snapshot(); }

private:
    MainQueue& queue;
    // Its own debouncer: the guard key is the same for every UI state, and two states must not
    // replace each other's pending reset.
    Debouncer debouncer;
    // Timed work posted to the queue holds this weakly and does nothing once the state is gone.
    std::shared_ptr<AppState*> alive;

    std::weak_ptr<GlobalState> global;
    Published<std::optional<Uuid>> selectedId;
    Published<bool> audioConfig { false };
    PublishedSnapshot<std::shared_ptr<const PreviewedEffect>> previewed;
    Published<bool> externalScreen { false };
    Published<bool> renderActive { true };
    Published<bool> fullscreen { false };
    VideoSourceLocationBrowser videoSourceLocation;
    Published<std::shared_ptr<Track>> track;
    Published<std::shared_ptr<const SelectedParameter>> parameter;
    bool paramResetDisabled = false;
    Published<std::shared_ptr<MaskRenderer>> maskEditing;
    Published<std::optional<BottomPane>> bottom { BottomPane::main };
    Published<std::optional<Toast>> shownToast;
    Published<std::optional<RightPane>> right;
    SettingsOpener settingsOpener;
};

} // namespace qv
