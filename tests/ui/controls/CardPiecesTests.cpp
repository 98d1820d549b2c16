/*
 * Checks the look that the ready-made card pieces set up, and paints the feedback card and the
 * background to compare pixels. The starter, ender and feedback stop are cards, so their tests
 * read look(), and the first two go through titleOf to see whether the top bar holds a title.
 */
#include "ui/controls/QuorvelaBackgroundView.h"
#include "ui/controls/QuorvelaCardEnderView.h"
#include "ui/controls/QuorvelaCardFeedbackStopView.h"
#include "ui/controls/QuorvelaCardStarterView.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/QuorvelaTopBarTitle.h"
#include "ui/controls/Theme.h"

#include "CardTestPixels.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::coloursNear;

// A null result means that the bar's content is something other than a title. The pointer belongs
// to the card and is valid only while the card lives.
const QuorvelaTopBarTitle* titleOf (QuorvelaCardView& card)
{
    auto* bar = dynamic_cast<QuorvelaTopBar*> (&card.topBar());
    EXPECT_NE (bar, nullptr);
    EXPECT_FALSE (bar->isActive());
    return dynamic_cast<const QuorvelaTopBarTitle*> (&bar->content());
}

TEST (QuorvelaCardStarterView, FoldsExactlyWhenAFoldTextIsGiven)
{
    struct Case
    {
        std::optional<std::string> text;
        std::optional<std::string> foldText;
        bool folded;
    };
    // Folding depends on the fold text being given, not on its content: the last row passes an
    // empty string and still folds.
    const Case cases[] = {
        { std::nullopt, std::nullopt, false },
        { "Chain", std::nullopt, false },
        { std::nullopt, "Pre", true },
        { "Chain", "Post", true },
        { std::nullopt, "", true },
    };
    for (const auto& c : cases)
    {
        QuorvelaCardStarterView starter (c.text, c.foldText);
        const auto& look = starter.look();
        EXPECT_EQ (look.isFolded, c.folded);
        EXPECT_EQ (look.foldedText, c.foldText);
        EXPECT_TRUE (look.isEnabled);
        EXPECT_EQ (look.corners, QuorvelaCardCorners::start);
        EXPECT_EQ (look.backgroundStyle, QuorvelaCardView::BGStyle::solid);
        EXPECT_EQ (look.height, 132.0);
        EXPECT_EQ (starter.onDoubleTap, nullptr);

        const auto* title = titleOf (starter);
        EXPECT_EQ (title != nullptr, c.text.has_value());
        if (title != nullptr)
        {
            EXPECT_EQ (title->text(), *c.text);
        }
    }
}

TEST (QuorvelaCardEnderView, ClosesAStripWithoutTitleOrFold)
{
    QuorvelaCardEnderView ender;
    EXPECT_FALSE (ender.look().isFolded);
    // Here the text is an empty string rather than absent, yet the card stays unfolded, unlike a
    // starter given an empty fold text.
    EXPECT_EQ (ender.look().foldedText, std::string());
    EXPECT_EQ (ender.look().corners, QuorvelaCardCorners::end);
    EXPECT_EQ (ender.look().height, 132.0);
    EXPECT_EQ (titleOf (ender), nullptr);
}

TEST (QuorvelaCardFeedbackStopView, IsAFoldedMiddleCardLabelledFeedback)
{
    QuorvelaCardFeedbackStopView stop;
    EXPECT_TRUE (stop.look().isFolded);
    EXPECT_EQ (stop.look().foldedText, std::string ("Feedback"));
    EXPECT_EQ (stop.look().corners, QuorvelaCardCorners::mid);
    EXPECT_EQ (stop.look().height, 132.0);
    // JUCE counts whole characters, so this single code point above 0xFFFF has length 1.
    EXPECT_EQ (QuorvelaCardFeedbackStopView::pointerText.length(), 1);
    EXPECT_EQ (QuorvelaCardFeedbackStopView::pointerText[0], static_cast<juce::juce_wchar> (0x1F448));

    stop.setSize (stop.idealWidth(), 132);
    EXPECT_EQ (stop.getWidth(), 32);
    const auto image = testing::paintComponent (stop);
    EXPECT_GT (testing::brightPixels (image, stop.foldedLabelBounds()), 20);
}

TEST (QuorvelaCardFeedbackStopView, TellsMissingGlyphsFromDrawnOnes)
{
    const auto font = Theme::font (TextStyle::body);
    EXPECT_TRUE (QuorvelaCardFeedbackStopView::fontHasGlyph (font, 'A'));
    // 0x10FFFD is a private-use code point, to which Unicode assigns no character.
    EXPECT_FALSE (QuorvelaCardFeedbackStopView::fontHasGlyph (font, 0x10FFFD));
}

TEST (QuorvelaBackgroundView, BandRisesAtMostSixtyFromTheBottom)
{
    const auto accentBottom = juce::Colours::black.overlaidWith (Theme::accent().withAlpha (0.6f));
    const auto grey = juce::Colours::black.overlaidWith (juce::Colour (0xff121212).withAlpha (0.6f));
    struct Case
    {
        int height;
        int bandTop;
    };
    // The band top is the height minus 60, but not less than 0: 100 gives 40, and 30 gives 0.
    for (const auto& c : { Case { 100, 40 }, Case { 30, 0 } })
    {
        QuorvelaBackgroundView view;
        view.setSize (50, c.height);
        const auto image = testing::paintComponent (view);
        if (c.bandTop > 0)
        {
            EXPECT_EQ (image.getPixelAt (25, c.bandTop - 2), juce::Colours::black) << c.height;
        }
        // At height 30 the gradient is squeezed, not cut off: its grey end is still at the top and
        // its accent end at the bottom.
        EXPECT_TRUE (coloursNear (image.getPixelAt (25, c.bandTop + 1), grey, 4)) << c.height;
        EXPECT_TRUE (coloursNear (image.getPixelAt (25, c.height - 1), accentBottom, 12))
            << c.height << " " << image.getPixelAt (25, c.height - 1).toDisplayString (true);
    }
}

} // namespace
} // namespace qv
