/*
 * Builds and paints a modal panel of fixed width: the title is drawn directly in paint, the body
 * scrolls in a viewport, and the buttons form a centred row. The constructor fills the containers
 * first and sets the size last, which leads to resized. There the title height is measured, the
 * buttons take the bottom and the body gets what is left. Layout and painting both go through
 * titleBounds and titleLines, so they agree on where the title ends.
 */
#include "ui/controls/SheetModalView.h"

#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The scrolled stack of body items, 8 of padding above and below. Message thread.
class SheetModalView::BodyStack : public juce::Component
{
public:
    explicit BodyStack (std::vector<std::unique_ptr<juce::Component>>& itemsToStack) : items (itemsToStack)
    {
        ForegroundStyle::set (*this, bodyTextColour());
        for (auto& item : items)
            addAndMakeVisible (*item);
    }

    int heightFor() const
    {
        // The gap comes before every item but the first. Items 20 and 30 high give 16 + 20 + 12 +
        // 30 = 78; an empty stack is just 16.
        int height = 2 * bodyPadding;
        for (std::size_t i = 0; i < items.size(); ++i)
            height += items[i]->getHeight() + (i > 0 ? bodySpacing : 0);
        return height;
    }

    // Lays the items out at the width and takes the height they need.
    void layOut (int width)
    {
        int y = bodyPadding;
        for (auto& item : items)
        {
            // A wider item is narrowed to the stack, while one with no width yet is given all of
            // it.
            const auto itemWidth = item->getWidth() > 0 ? std::min (item->getWidth(), width) : width;
            item->setBounds (0, y, itemWidth, item->getHeight());
            y += item->getHeight() + bodySpacing;
        }
        setSize (width, heightFor());
    }

private:
    std::vector<std::unique_ptr<juce::Component>>& items;
};

SheetModalView::SheetModalView (std::string titleToShow, double height, std::vector<std::unique_ptr<juce::Component>> content,
                                std::vector<std::unique_ptr<juce::Component>> buttons)
    : title (std::move (titleToShow)), panelHeight (std::max (0, juce::roundToInt (height))), contentItems (std::move (content)),
      buttonItems (std::move (buttons))
{
    // Null entries go before the stack or the loops below dereference them, so bodyItem and button
    // count only the items that remain.
    std::erase (contentItems, nullptr);
    std::erase (buttonItems, nullptr);
    bodyStack = std::make_unique<BodyStack> (contentItems);
    // Both bars are hidden, but the third argument still lets the body scroll vertically.
    viewport.setScrollBarsShown (false, false, true, false);
    // The false leaves ownership with bodyStack; the viewport must not delete it as well.
    viewport.setViewedComponent (bodyStack.get(), false);
    addAndMakeVisible (viewport);
    for (auto& b : buttonItems)
        addAndMakeVisible (*b);
    setOpaque (false);
    // Must come last: it triggers resized, which needs the body stack and the buttons in place.
    setSize (width + 2 * shadowRadius, panelHeight + 2 * shadowRadius);
}

SheetModalView::~SheetModalView()
{
    // Makes the viewport let go of the stack while both still exist.
    viewport.setViewedComponent (nullptr, false);
}

juce::Font SheetModalView::titleFont()
{
    return Theme::font (TextStyle::title3, true);
}

juce::Colour SheetModalView::bodyTextColour()
{
    return juce::Colours::white.withAlpha (0.6f);
}

juce::Rectangle<int> SheetModalView::panelBounds() const
{
    return getLocalBounds().withSizeKeepingCentre (width, panelHeight);
}

juce::AttributedString SheetModalView::titleText() const
{
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);
    text.append (juce::String::fromUTF8 (title.c_str()), titleFont(), juce::Colours::white);
    return text;
}

int SheetModalView::titleLines() const
{
    juce::TextLayout layout;
    layout.createLayout (titleText(), static_cast<float> (width - 2 * inset));
    // An empty title still reserves one line, so the body starts at the same height.
    return std::max (1, layout.getNumLines());
}

juce::Rectangle<int> SheetModalView::titleBounds() const
{
    // The line height is rounded up before multiplying: two lines of 20.3 take 42, not 41.
    return panelBounds().reduced (inset).withHeight (static_cast<int> (std::ceil (titleFont().getHeight())) * titleLines());
}

void SheetModalView::resized()
{
    auto area = panelBounds().reduced (inset);
    area.removeFromTop (titleBounds().getHeight() + spacing);

    int buttonsHeight = 0;
    int buttonsWidth = 0;
    for (std::size_t i = 0; i < buttonItems.size(); ++i)
    {
        buttonsHeight = std::max (buttonsHeight, buttonItems[i]->getHeight());
        buttonsWidth += buttonItems[i]->getWidth() + (i > 0 ? buttonSpacing : 0);
    }

    // The buttons sit on the bottom edge, their row centred; the spacer above them takes what
    // the body leaves.
    auto row = area.removeFromBottom (buttonsHeight);
    // Buttons 80 and 100 wide make a row of 188. With the centre at 160 the first starts at 66 and
    // the second at 154.
    int x = row.getCentreX() - buttonsWidth / 2;
    for (auto& b : buttonItems)
    {
        b->setTopLeftPosition (x, row.getCentreY() - b->getHeight() / 2);
        x += b->getWidth() + buttonSpacing;
    }

    // Between the body and the spacer, and between the spacer and the buttons.
    area.removeFromBottom (2 * spacing);
    bodyStack->layOut (area.getWidth());
    // A short body shrinks the viewport to its own height; a taller one is held to the room left
    // and scrolls.
    viewport.setBounds (area.withHeight (std::min (area.getHeight(), bodyStack->getHeight())));
}

void SheetModalView::paint (juce::Graphics& g)
{
    const auto panel = layout::roundedRectangle (panelBounds().toFloat(), cornerRadius);
    // Drawn before the panel fill, which then covers the part of the shadow that falls inside.
    juce::DropShadow (juce::Colours::black.withAlpha (0.33f), shadowRadius, {}).drawForPath (g, panel);

    g.setColour (Theme::named (NamedColour::bg));
    g.fillPath (panel);

    // A title too long for one line wraps onto more, as many as it needs.
    if (titleLines() > 1)
    {
        juce::TextLayout layout;
        layout.createLayout (titleText(), static_cast<float> (width - 2 * inset));
        layout.draw (g, titleBounds().toFloat());
        return;
    }
    g.setColour (juce::Colours::white);
    g.setFont (titleFont());
    g.drawText (juce::String::fromUTF8 (title.c_str()), titleBounds(), juce::Justification::centredLeft, true);
}

} // namespace qv
