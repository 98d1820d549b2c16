#pragma once

#include "project/AddTarget.h"
#include "project/DragEffectPosition.h"
#include "project/DragSlot.h"
#include "ui/controls/QuorvelaCardView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

class AppState;
class ButtonShortcutView;
class Track;
class VideoEffect;

// The "+ Add" card of a chain row (Ctrl-K): a press opens the add browser for the target it asks
// for at that moment. A locked row's card also takes dragged items, which move to the end of its
// list as soon as the pointer enters. Message thread.
class AddEffectButtonView final : public QuorvelaCardView, public juce::DragAndDropTarget
{
public:
    static constexpr int width = 64;

    // Where a dropped item goes.
    struct DropPlace
    {
        std::shared_ptr<Track> track;
        DragEffectPosition position;
        std::shared_ptr<DragSlot<VideoEffect>> dragged;
    };

    AddEffectButtonView (std::shared_ptr<AppState> appState, std::function<AddTarget()> getTarget,
                         std::optional<DropPlace> dropPlace = std::nullopt);
    ~AddEffectButtonView() override;

    ButtonShortcutView& addButton() noexcept { return *button; }
    void press();

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDropped (const SourceDetails&) override {}

private:
    std::shared_ptr<AppState> appState;
    std::function<AddTarget()> getTarget;
    std::optional<DropPlace> dropPlace;
    ButtonShortcutView* button = nullptr;
};

} // namespace qv
