/*
 * Builds a fixed-size card around a shortcut button that opens the add pane. The base card owns
 * the button, and this class keeps only a plain pointer to it. With a drop place, the card also
 * accepts text drags and applies the move on entry, leaving nothing for the drop itself.
 */
#include "ui/project/AddEffectButtonView.h"

#include "plugin/appstate/AppState.h"
#include "project/TrackVideoEffectDragDelegate.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/project/EditorDrag.h"

namespace qv {

namespace {

QuorvelaCardView::Look addCardLook()
{
    // Solid and of the card height, as every card of the row.
    QuorvelaCardView::Look look;
    look.corners = QuorvelaCardCorners::mid;
    return look;
}

} // namespace

AddEffectButtonView::AddEffectButtonView (std::shared_ptr<AppState> state, std::function<AddTarget()> target,
                                          std::optional<DropPlace> place)
    : QuorvelaCardView (addCardLook(), std::make_unique<ButtonShortcutView> ("+ Add", 'k', true, false, [this] { press(); }),
                        std::make_unique<QuorvelaTopBar> (false, std::make_unique<juce::Component>())),
      appState (std::move (state)),
      getTarget (std::move (target)),
      dropPlace (std::move (place))
{
    // The button was handed to the base constructor, so it is fetched back from there; it lives as
    // long as the card's content.
    button = dynamic_cast<ButtonShortcutView*> (&content());
    content().setSize (width - 2 * contentMargin, juce::roundToInt (layout::cardHeight) - topBarHeight);
    setSize (width, juce::roundToInt (layout::cardHeight));
}

AddEffectButtonView::~AddEffectButtonView() = default;

void AddEffectButtonView::press()
{
    // The target is asked for on each press, so it reflects the row as it is then. Without a state
    // or a target function the press does nothing.
    if (appState != nullptr && getTarget)
        appState->setRightPane (AppState::RightPane::add (getTarget()));
}

bool AddEffectButtonView::isInterestedInDragSource (const SourceDetails& details)
{
    // Without a drop place the card declines the drag.
    return dropPlace.has_value() && EditorDrag::offersText (details);
}

void AddEffectButtonView::itemDragEnter (const SourceDetails& details)
{
    if (! dropPlace.has_value())
        return;
    // The delegate is needed only for this call; the shared drag slot tells it which effect is
    // being moved.
    TrackVideoEffectDragDelegate (dropPlace->track, dropPlace->position, {}, dropPlace->dragged).applyDrop (EditorDrag::ticketOf (details));
}

} // namespace qv
