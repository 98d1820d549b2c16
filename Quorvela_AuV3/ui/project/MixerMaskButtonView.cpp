/*
 * Shows a button that opens the given mask for editing and is lit while that mask has at least one
 * shape. The shape list is observed, and each change sets the button's style again from the list's
 * current content.
 */
#include "ui/project/MixerMaskButtonView.h"

#include "plugin/appstate/AppState.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/ButtonImage.h"

namespace qv {

MixerMaskButtonView::MixerMaskButtonView (std::shared_ptr<MaskRenderer> mask, std::shared_ptr<AppState> state)
    : shownMask (std::move (mask)), appState (std::move (state))
{
    maskButton = std::make_unique<ButtonImage> (symbol, ButtonIconStyle {}, [this] { appState->setEditingMask (shownMask); });
    maskButton->setTooltip ("Edit Mask");
    addAndMakeVisible (*maskButton);
    observer.observe (shownMask->shapes(), [this] { update(); });
    update();
    setSize (maskButton->getIdealWidth(), maskButton->getIdealHeight());
}

MixerMaskButtonView::~MixerMaskButtonView() = default;

bool MixerMaskButtonView::isLit() const
{
    return ! shownMask->shapes().get().empty();
}

void MixerMaskButtonView::update()
{
    maskButton->setStyle (ButtonIconStyle { isLit(), false, false, false });
}

void MixerMaskButtonView::resized()
{
    // Keeps the button at the left at its ideal width: with an ideal of 24 in a view 40 wide, 16
    // stay free.
    maskButton->setBounds (getLocalBounds().withWidth (maskButton->getIdealWidth()));
}

} // namespace qv
