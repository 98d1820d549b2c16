#include "ui/controls/QuorvelaCardFeedbackStopView.h"

#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/Icons.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/Theme.h"

namespace qv {

namespace {

constexpr std::string_view pointerIcon = "hand.point.left";

// The top bar's one-character text, centred in the bar's text colour. A font without the
// character would show its missing-glyph box, so the program's own icon of the hand stands in
// when there is one.
class PointerText : public juce::Component
{
public:
    PointerText() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const auto font = Theme::font (TextStyle::body);
        const auto colour = ForegroundStyle::of (*this, juce::Colours::white);
        if (! QuorvelaCardFeedbackStopView::fontHasGlyph (font, QuorvelaCardFeedbackStopView::pointerText[0])
            && Icons::has (pointerIcon))
        {
            Icons::draw (g, pointerIcon, getLocalBounds().toFloat().withSizeKeepingCentre (font.getHeight(), font.getHeight()), colour);
            return;
        }
        g.setFont (font);
        g.setColour (colour);
        g.drawText (QuorvelaCardFeedbackStopView::pointerText, getLocalBounds(), juce::Justification::centred, false);
    }
};

QuorvelaCardView::Look feedbackLook()
{
    QuorvelaCardView::Look look;
    look.isEnabled = true;
    look.isFolded = true;
    look.foldedText = std::string ("Feedback");
    look.backgroundStyle = QuorvelaCardView::BGStyle::solid;
    look.corners = QuorvelaCardCorners::mid;
    look.height = layout::cardHeight;
    return look;
}

juce::Rectangle<float> glyphBounds (const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (character), 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

} // namespace

QuorvelaCardFeedbackStopView::QuorvelaCardFeedbackStopView()
    : QuorvelaCardView (feedbackLook(), std::make_unique<juce::Component>(),
                        std::make_unique<QuorvelaTopBar> (false, std::make_unique<PointerText>()))
{
}

bool QuorvelaCardFeedbackStopView::fontHasGlyph (const juce::Font& font, juce::juce_wchar character)
{
    // A character no font draws (a noncharacter of the last plane) shows the missing-glyph box.
    constexpr juce::juce_wchar missing = 0x10FFFE;
    const auto drawn = glyphBounds (font, character);
    return ! drawn.isEmpty() && drawn != glyphBounds (font, missing);
}

} // namespace qv
