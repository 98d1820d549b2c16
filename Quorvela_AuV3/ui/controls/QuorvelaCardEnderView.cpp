/*
 * Supplies fixed settings and empty components to the card base class, and adds no behaviour of
 * its own.
 */
#include "ui/controls/QuorvelaCardEnderView.h"

#include "ui/controls/QuorvelaTopBar.h"

namespace qv {

namespace {

QuorvelaCardView::Look enderLook()
{
    QuorvelaCardView::Look look;
    look.isEnabled = true;
    look.isFolded = false;
    look.foldedText = std::string();
    look.backgroundStyle = QuorvelaCardView::BGStyle::solid;
    // Gives radius 8 to the trailing corners and 2 to the leading ones, where the card meets its
    // neighbour.
    look.corners = QuorvelaCardCorners::end;
    look.height = layout::cardHeight;
    return look;
}

} // namespace

QuorvelaCardEnderView::QuorvelaCardEnderView()
    : QuorvelaCardView (enderLook(), std::make_unique<juce::Component>(),
                        std::make_unique<QuorvelaTopBar> (false, std::make_unique<juce::Component>()))
{
}

} // namespace qv
