/*
 * Builds a labelled cell around a brush button whose click makes this view's mask the one being
 * edited in the UI state.
 */
#include "ui/project/MaskRendererView.h"

#include "plugin/appstate/AppState.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ParameterWithLabel.h"

namespace qv {

MaskRendererView::MaskRendererView (std::shared_ptr<MaskRenderer> shownMask, std::shared_ptr<AppState> state)
    : mask (std::move (shownMask)), appState (std::move (state))
{
    auto brush = std::make_unique<ButtonImage> ("paintbrush.pointed.fill", ButtonIconStyle {}, [this] { appState->setEditingMask (mask); });
    brush->setTooltip ("Edit Mask");
    // The cell takes ownership below, so this plain pointer is valid as long as the cell lives.
    // The width must also be read before the move, which leaves brush null.
    button = brush.get();
    const auto width = ParameterWithLabel::widthFor (brush->getIdealWidth());
    cell = std::make_unique<ParameterWithLabel> ("Edit Mask", false, std::move (brush));
    addAndMakeVisible (*cell);
    setSize (width, ParameterWithLabel::cellHeight);
}

MaskRendererView::~MaskRendererView() = default;

void MaskRendererView::resized()
{
    cell->setBounds (getLocalBounds());
}

} // namespace qv
