#pragma once

#include "platform/dispatch/Published.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"
#include "ui/project/VideoEffectAction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class ISFSceneWrapper;
class MaskRendererView;
class MixerBlendViewEffect;
class ParameterView;
class QuorvelaCardView;
class QuorvelaTopBar;
class TimeMultiplierPicker;
class TimeSourcePickerView;
class VideoEffect;
class VideoEffectActionsView;

// The card of one chain item in an effect list: a top bar with the power, settings and lock
// switches and the item's name, over the item's controls: its source's editor (the "Edit Mask"
// cell of a mask layer), one control per parameter of its scene, and the mixer strip. In settings
// mode the controls give way to the clock pickers (rate, then source). Folded (or dragged), the
// card shows the name written upwards and the bar the power switch alone. It edits the item
// itself (on/off, folding, clock, parameters, mixer) and asks its owner, through the action handler,
// to lock, unlock or focus it; without a handler it asks nothing. A click anywhere on the card
// asks for focus, and so does each change of settings mode; a double click on the bar folds or
// unfolds, on the content only unfolds. Ctrl-C and Ctrl-X while it has the keyboard focus put the
// item's record on the clipboard as JSON text (Ctrl-X then asks the owner to take it out). A layer
// item's accent is orange, an effect's the program's accent. 132 high, as wide as its controls.
// Message thread.
class VideoEffectView final : public juce::Component
{
public:
    using Action = VideoEffectAction;
    using ActionHandler = std::function<void (Action)>;

    static constexpr int height = 132;
    static constexpr int controlSpacing = 8;

    // The scene is the one whose parameters the card lists (the item's renderer's scene wrapper);
    // none lists none. The environment must carry the UI state.
    VideoEffectView (std::shared_ptr<VideoEffect> item, std::shared_ptr<ISFSceneWrapper> wrapper, ControlEnvironment environment,
                     bool isFocused, bool isDragged, bool lockDisabled, bool isLocked, ActionHandler onAction);
    // The same with the scene of the item's renderer.
    VideoEffectView (std::shared_ptr<VideoEffect> item, ControlEnvironment environment, bool isFocused, bool isLocked,
                     ActionHandler onAction);
    ~VideoEffectView() override;

    const std::shared_ptr<VideoEffect>& item() const noexcept { return shown; }

    void setFocused (bool isFocused);
    void setDragged (bool isDragged);
    void setLocked (bool isLocked);
    // The owner's own cut, run after Ctrl-X put the item on the clipboard: it takes the item out of
    // its list. None leaves the item where it is.
    std::function<void()> onCut;

    bool isFocused() const noexcept { return focused; }
    bool isSettingsMode() const noexcept { return settingsState.get(); }
    void setSettingsMode (bool on);

    // The standard commands: the item's record as JSON text (its transfer text, which
    // VideoEffect::fromTransferText reads back) on the system clipboard.
    void copy() const;
    void cut();

    // The parts, for the owner and for checks.
    QuorvelaCardView& card() const noexcept { return *cardView; }
    VideoEffectActionsView& actions() const noexcept { return *actionsView; }
    // Null in settings mode or while folded.
    MixerBlendViewEffect* mixerStrip() const noexcept;
    MaskRendererView* maskEditor() const noexcept;
    std::vector<ParameterView*> parameterViews() const;
    TimeMultiplierPicker* multiplierPicker() const noexcept;
    TimeSourcePickerView* timeSourcePicker() const noexcept;
    juce::Colour accent() const;

    // The width the card asks for.
    int idealWidth() const;

    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class Content;

    void send (Action action) const;
    void updateLook();

    std::shared_ptr<VideoEffect> shown;
    ControlEnvironment environment;
    bool focused;
    bool dragged;
    bool lockDisabled;
    bool locked;
    ActionHandler onAction;
    Published<bool> settingsState { false };
    VideoEffectActionsView* actionsView = nullptr;
    QuorvelaTopBar* topBar = nullptr;
    Content* content = nullptr;
    std::unique_ptr<QuorvelaCardView> cardView;
    ModelObserver observer { *this };
};

} // namespace qv
