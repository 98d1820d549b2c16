#include "ui/controls/QuorvelaCardView.h"

#include "ui/controls/QuorvelaBackgroundView.h"
#include "ui/controls/Theme.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The area below the top bar: holds the content, or writes the folded text upwards; it covers
// its whole frame, so clicks between the content's controls land on it. Message thread.
class QuorvelaCardView::ContentArea : public juce::Component
{
public:
    explicit ContentArea (juce::Component& contentToShow) : content (contentToShow)
    {
        addChildComponent (content);
    }

    void setLook (const Look& look)
    {
        folded = look.isFolded;
        foldedText = look.isFolded ? look.foldedText : std::nullopt;
        content.setVisible (! folded);
        setAlpha (look.isEnabled ? 1.0f : 0.5f);
        repaint();
    }

    // The 20 x 90 frame of the folded text, centred in the area above the bottom margin.
    juce::Rectangle<int> labelBounds() const
    {
        const auto inner = getLocalBounds().withTrimmedBottom (contentBottomMargin);
        return juce::Rectangle<int> (foldedLabelWidth, foldedLabelHeight).withCentre (inner.getCentre());
    }

    void resized() override
    {
        const auto margin = folded ? 0 : contentMargin;
        content.setBounds (getLocalBounds().reduced (margin, 0).withTrimmedBottom (contentBottomMargin));
    }

    void paint (juce::Graphics& g) override
    {
        if (! foldedText.has_value() || foldedText->empty())
            return;

        const auto frame = labelBounds().toFloat();
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (labelBounds());
        // Laid out 90 wide and 20 high, then turned a quarter to the left about its centre, so
        // the text reads from bottom to top.
        g.addTransform (juce::AffineTransform::rotation (1.5f * juce::MathConstants<float>::pi, frame.getCentreX(),
                                                          frame.getCentreY()));
        const auto font = Theme::font (TextStyle::subheadline, true);
        const auto text = juce::String::fromUTF8 (foldedText->c_str());
        const auto textWidth = font.getStringWidthFloat (text);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        const auto baseline = frame.getCentreY() + (font.getAscent() - font.getDescent()) * 0.5f;
        g.drawSingleLineText (text, juce::roundToInt (frame.getCentreX() - textWidth * 0.5f), juce::roundToInt (baseline));
    }

private:
    juce::Component& content;
    bool folded = false;
    std::optional<std::string> foldedText;
};

QuorvelaCardView::QuorvelaCardView (Look look, std::unique_ptr<juce::Component> content,
                                    std::unique_ptr<juce::Component> topBar)
    : current (std::move (look)),
      contentView (content != nullptr ? std::move (content) : std::make_unique<juce::Component>()),
      topBarView (topBar != nullptr ? std::move (topBar) : std::make_unique<juce::Component>()),
      contentArea (std::make_unique<ContentArea> (*contentView))
{
    addAndMakeVisible (*topBarView);
    addAndMakeVisible (*contentArea);
    contentArea->setLook (current);
    // The card hears the double clicks of the content area and of every control inside it,
    // without taking their clicks away.
    contentArea->addMouseListener (this, true);
    setComponentEffect (this);
    setOpaque (false);
}

QuorvelaCardView::~QuorvelaCardView()
{
    setComponentEffect (nullptr);
    contentArea->removeMouseListener (this);
}

void QuorvelaCardView::setLook (Look newLook)
{
    if (newLook == current)
        return;
    current = std::move (newLook);
    contentArea->setLook (current);
    resized();
    repaint();
}

juce::Rectangle<int> QuorvelaCardView::cardBounds() const
{
    const auto height = std::min (getHeight(), static_cast<int> (std::floor (current.height)));
    return getLocalBounds().withSizeKeepingCentre (getWidth(), std::max (height, 0));
}

juce::Rectangle<int> QuorvelaCardView::contentAreaBounds() const
{
    return contentArea->getBounds();
}

juce::Rectangle<int> QuorvelaCardView::foldedLabelBounds() const
{
    return contentArea->labelBounds() + contentArea->getPosition();
}

int QuorvelaCardView::idealWidth() const
{
    if (current.isFolded)
        return minimumWidth;
    return std::max (minimumWidth, contentView->getWidth() + 2 * contentMargin);
}

void QuorvelaCardView::resized()
{
    auto card = cardBounds();
    topBarView->setBounds (card.removeFromTop (topBarHeight));
    contentArea->setBounds (card);
    contentArea->resized();
}

juce::Colour QuorvelaCardView::outlineColour (BGStyle style)
{
    return style == BGStyle::solid ? secondaryColor : Theme::accent().withAlpha (0.5f);
}

void QuorvelaCardView::paint (juce::Graphics& g)
{
    const auto card = cardBounds().toFloat();
    const auto& info = cornersInfo (current.corners);

    // The outline colour fills the card; the inner fill, inset from the bottom and the outer
    // sides, leaves it showing as one-point lines there once the whole card is clipped.
    g.setColour (outlineColour (current.backgroundStyle));
    g.fillRect (card);

    const auto inner = card.withTrimmedLeft (info.fillInsetLeading).withTrimmedRight (info.fillInsetTrailing).withTrimmedBottom (1.0f);
    if (current.backgroundStyle == BGStyle::gradient)
    {
        QuorvelaBackgroundView::paintBackground (g, inner);
    }
    else
    {
        g.setColour (backgroundColor);
        g.fillPath (quorvelaCardShape (current.corners, inner));
    }
}

void QuorvelaCardView::applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha)
{
    // The card with its top bar and content, clipped to the corner shape.
    g.reduceClipRegion (quorvelaCardShape (current.corners, cardBounds().toFloat()), juce::AffineTransform::scale (scaleFactor));
    g.setOpacity (alpha);
    g.drawImageAt (image, 0, 0);
}

void QuorvelaCardView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() != 2 || onDoubleTap == nullptr)
        return;
    const auto* source = e.eventComponent;
    if (source == contentArea.get() || contentArea->isParentOf (source))
        onDoubleTap();
}

} // namespace qv
