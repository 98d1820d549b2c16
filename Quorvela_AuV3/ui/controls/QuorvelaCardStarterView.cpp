/*
 * Builds the card that opens a strip by handing fixed choices to the QuorvelaCardView constructor,
 * so the class adds no state or drawing of its own.
 */
#include "ui/controls/QuorvelaCardStarterView.h"

#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/QuorvelaTopBarTitle.h"

namespace qv {

namespace {

// The presence of the fold text alone decides folding, so an empty string still folds the card but
// writes nothing in it.
QuorvelaCardView::Look starterLook (const std::optional<std::string>& foldText)
{
    QuorvelaCardView::Look look;
    look.isEnabled = true;
    look.isFolded = foldText.has_value();
    look.foldedText = foldText;
    look.backgroundStyle = QuorvelaCardView::BGStyle::solid;
    look.corners = QuorvelaCardCorners::start;
    look.height = layout::cardHeight;
    return look;
}

// No title gives a blank component.
std::unique_ptr<juce::Component> starterTitle (std::optional<std::string> text)
{
    if (! text.has_value())
        return std::make_unique<juce::Component>();
    return std::make_unique<QuorvelaTopBarTitle> (std::move (*text), false);
}

} // namespace

QuorvelaCardStarterView::QuorvelaCardStarterView (std::optional<std::string> text, std::optional<std::string> foldText)
    : QuorvelaCardView (starterLook (foldText), std::make_unique<juce::Component>(),
                        std::make_unique<QuorvelaTopBar> (false, starterTitle (std::move (text))))
{
}

} // namespace qv
