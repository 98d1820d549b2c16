/*
 * Paints cards and top bars at small fixed sizes and compares pixels, bounds and hit targets with
 * the expected layout. makeCard joins a look, an optional content and a top bar into a sized card;
 * lookWith sets the corners and the enabled flag and leaves the rest of the look at its defaults.
 * cornerCases holds the rule shared by the outline and rounding tests: the outer ends of a strip
 * get large corners and a side line, the inner ends do not. Double clicks are tested by calling
 * the card's handler with made-up events.
 */
#include "ui/controls/QuorvelaBackgroundView.h"
#include "ui/controls/QuorvelaCardView.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/QuorvelaTopBarTitle.h"
#include "ui/controls/Theme.h"

#include "CardTestPixels.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Registered during static initialisation, ahead of the tests; GoogleTest owns the environment
// from then on.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using testing::coloursNear;

// These are written out as expected values, so they must change together with the card's own
// colours.
const juce::Colour cardFill { 0xff121212 };
const juce::Colour cardOutline { 0xff303030 };

// A content that paints itself white, with a button in its top-left corner.
class WhiteContent : public juce::Component
{
public:
    WhiteContent()
    {
        button.onClick = [this] { ++clicks; };
        addAndMakeVisible (button);
    }
    void resized() override { button.setBounds (0, 0, 20, 20); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    juce::TextButton button { "B" };
    int clicks = 0;
};

QuorvelaCardView::Look lookWith (QuorvelaCardCorners corners, bool enabled = true)
{
    QuorvelaCardView::Look look;
    look.corners = corners;
    look.isEnabled = enabled;
    return look;
}

// Takes ownership of the content, so a test that needs it later has to keep a reference before
// moving it in. The size is set last, once the card has its parts to lay out.
std::unique_ptr<QuorvelaCardView> makeCard (QuorvelaCardView::Look look, int width = 100, int height = 132,
                                            std::unique_ptr<juce::Component> content = nullptr, bool activeBar = true)
{
    auto card = std::make_unique<QuorvelaCardView> (std::move (look), std::move (content),
                                                    std::make_unique<QuorvelaTopBar> (activeBar, nullptr));
    card->setSize (width, height);
    return card;
}

// The sides of each kind of card that are a strip's outer ends: their corners are large and their
// edges carry the outline line.
struct CornerCase
{
    QuorvelaCardCorners corners;
    bool outerLeading;
    bool outerTrailing;
};
constexpr CornerCase cornerCases[] = {
    { QuorvelaCardCorners::full, true, true },
    { QuorvelaCardCorners::start, true, false },
    { QuorvelaCardCorners::mid, false, false },
    { QuorvelaCardCorners::end, false, true },
};

TEST (QuorvelaCardView, OutlineLinesFollowTheCorners)
{
    for (const auto& c : cornerCases)
    {
        auto card = makeCard (lookWith (c.corners));
        const auto image = testing::paintComponent (*card);
        // A side without a line shows the plain fill right up to the edge, which lets neighbouring
        // cards join.
        const auto side = [&] (bool line) { return line ? cardOutline : cardFill; };
        const auto name = static_cast<int> (c.corners);

        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 70), side (c.outerLeading))) << name;
        EXPECT_TRUE (coloursNear (image.getPixelAt (99, 70), side (c.outerTrailing))) << name;
        // One pixel in from the edge is fill again, so the line is one pixel wide.
        EXPECT_TRUE (coloursNear (image.getPixelAt (1, 70), cardFill)) << name;
        // Along the bottom always; along the top the bar sits right on the edge.
        EXPECT_TRUE (coloursNear (image.getPixelAt (50, 131), cardOutline)) << name;
        EXPECT_TRUE (coloursNear (image.getPixelAt (50, 130), cardFill)) << name;
        EXPECT_TRUE (coloursNear (image.getPixelAt (50, 0), Theme::accent())) << name;
    }
}

TEST (QuorvelaCardView, CornersAreRoundedOnlyWhereTheTableSays)
{
    for (const auto& c : cornerCases)
    {
        auto card = makeCard (lookWith (c.corners));
        const auto image = testing::paintComponent (*card);
        // A pixel one in from a corner lies outside a radius of 8 and inside a radius of 2;
        // the top bar is clipped like everything else.
        const auto clearAt = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() < 20; };
        const auto name = static_cast<int> (c.corners);
        // The centre of pixel (1, 1) is (1.5, 1.5). With radius 8 the arc's centre is (8, 8),
        // about 9.2 away, so the pixel is clear; with radius 2 the centre is (2, 2), about 0.7
        // away, so it is filled. The other three points mirror this in the 100 by 132 card.
        EXPECT_EQ (clearAt (1, 1), c.outerLeading) << name;
        EXPECT_EQ (clearAt (1, 130), c.outerLeading) << name;
        EXPECT_EQ (clearAt (98, 1), c.outerTrailing) << name;
        EXPECT_EQ (clearAt (98, 130), c.outerTrailing) << name;
    }
}

TEST (QuorvelaCardView, GradientStyleShowsTheBackdropInsideAnAccentOutline)
{
    auto look = lookWith (QuorvelaCardCorners::full);
    look.backgroundStyle = QuorvelaCardView::BGStyle::gradient;
    auto card = makeCard (look);
    const auto image = testing::paintComponent (*card);
    // Nothing lies behind the outline, so it keeps its half alpha in the image and is compared
    // with that.
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 60), Theme::accent().withAlpha (0.5f), 3));
    EXPECT_TRUE (coloursNear (image.getPixelAt (50, 40), juce::Colours::black));
    // The glow rises from the bottom of the inner fill, one above the card's edge.
    const auto nearBottom = image.getPixelAt (50, 129);
    // Black and the dark card fill both have red far below 80, so neither of them can pass for the
    // glow.
    EXPECT_GT (nearBottom.getRed(), 80);
}

TEST (QuorvelaCardView, DisabledDimsTheContentAreaButNotTheTopBar)
{
    const auto paintWith = [] (bool enabled) {
        auto card = makeCard (lookWith (QuorvelaCardCorners::full, enabled), 100, 132, std::make_unique<WhiteContent>());
        return testing::paintComponent (*card);
    };
    const auto enabled = paintWith (true);
    const auto disabled = paintWith (false);

    EXPECT_TRUE (coloursNear (enabled.getPixelAt (50, 80), juce::Colours::white));
    // Halfway between the fill, 18 in each channel, and white, 255, is about 137.
    EXPECT_TRUE (coloursNear (disabled.getPixelAt (50, 80), cardFill.interpolatedWith (juce::Colours::white, 0.5f)))
        << disabled.getPixelAt (50, 80).toDisplayString (true);
    EXPECT_EQ (enabled.getPixelAt (50, 10), disabled.getPixelAt (50, 10));
    EXPECT_TRUE (coloursNear (disabled.getPixelAt (50, 10), Theme::accent()));
}

TEST (QuorvelaCardView, ContentSitsInsideItsMargins)
{
    auto card = makeCard (lookWith (QuorvelaCardCorners::full), 100, 132, std::make_unique<WhiteContent>());
    EXPECT_EQ (card->topBar().getBounds(), juce::Rectangle<int> (0, 0, 100, 24));
    EXPECT_EQ (card->contentAreaBounds(), juce::Rectangle<int> (0, 24, 100, 108));
    // Relative to the content area, not the card: 6 off each side makes 100 into 88, and 2 off the
    // bottom makes 108 into 106, with nothing off the top.
    EXPECT_EQ (card->content().getBounds(), juce::Rectangle<int> (6, 0, 88, 106));

    // The look is copied, changed and handed back through setLook; altering the copy alone leaves
    // the card as it is.
    auto look = card->look();
    look.isFolded = true;
    card->setLook (look);
    EXPECT_FALSE (card->content().isVisible());
    EXPECT_EQ (card->idealWidth(), 32);
}

TEST (QuorvelaCardView, HeightIsClampedAndTheTopBarKeepsItsHeight)
{
    struct Case
    {
        int offered;
        int card;
    };
    // The card takes the offered height up to 132: 200 is cut to 132, while 80 stays 80 and leaves
    // 56 below the 24-high bar.
    for (const auto& c : { Case { 200, 132 }, Case { 132, 132 }, Case { 80, 80 } })
    {
        auto card = makeCard (lookWith (QuorvelaCardCorners::full), 100, c.offered);
        EXPECT_EQ (card->cardBounds().getHeight(), c.card) << c.offered;
        EXPECT_EQ (card->topBar().getHeight(), 24) << c.offered;
        EXPECT_EQ (card->contentAreaBounds().getHeight(), c.card - 24) << c.offered;
        EXPECT_EQ (card->contentAreaBounds().getBottom(), card->cardBounds().getBottom()) << c.offered;
    }
    // Nothing is drawn outside the card in a taller parent.
    auto tall = makeCard (lookWith (QuorvelaCardCorners::mid), 100, 200);
    const auto image = testing::paintComponent (*tall);
    // A 132-high card in 200 leaves 68 rows free. That both row 10 and row 190 are clear shows the
    // space is split between top and bottom.
    EXPECT_EQ (image.getPixelAt (50, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 190).getAlpha(), 0);
}

TEST (QuorvelaCardView, FoldedLabelReadsFromBottomToTop)
{
    auto look = lookWith (QuorvelaCardCorners::mid);
    look.isFolded = true;
    // Trailing spaces put the letter wholly into the first half of the line.
    look.foldedText = "W     ";
    auto card = makeCard (look, 32);
    // The frame is 20 wide in a 32-wide card, 6 from each side, and starts 8 below the 24-high
    // bar.
    EXPECT_EQ (card->foldedLabelBounds(), juce::Rectangle<int> (6, 32, 20, 90));

    const auto image = testing::paintComponent (*card);
    // Trimming 45 of the 90 rows leaves one half. Text turned to read upwards starts at the
    // bottom, so the letter must be in the lower half and the trailing spaces fill the upper.
    const auto label = card->foldedLabelBounds();
    // The start of the line lies below the centre.
    EXPECT_GT (testing::brightPixels (image, label.withTrimmedTop (45)), 10);
    EXPECT_EQ (testing::brightPixels (image, label.withTrimmedBottom (45)), 0);
    // Nothing of the text escapes its 20-wide frame.
    EXPECT_EQ (testing::brightPixels (image, { 0, 24, 6, 100 }), 0);
    EXPECT_EQ (testing::brightPixels (image, { 26, 24, 6, 100 }), 0);
}

TEST (QuorvelaCardView, FoldedWithoutTextShowsAnEmptyArea)
{
    auto look = lookWith (QuorvelaCardCorners::full);
    look.isFolded = true;
    // The white content would give many bright pixels if folding failed to hide it.
    auto card = makeCard (look, 32, 132, std::make_unique<WhiteContent>());
    const auto image = testing::paintComponent (*card);
    EXPECT_EQ (testing::brightPixels (image, card->contentAreaBounds()), 0);
    EXPECT_TRUE (coloursNear (image.getPixelAt (16, 80), cardFill));
    EXPECT_TRUE (coloursNear (image.getPixelAt (16, 131), cardOutline));
}

TEST (QuorvelaCardView, DoubleClickInTheContentAreaCallsTheActionOnce)
{
    auto content = std::make_unique<WhiteContent>();
    // Taken before the move; the object stays where it is and belongs to the card afterwards.
    auto& inside = *content;
    auto card = makeCard (lookWith (QuorvelaCardCorners::full, false), 100, 132, std::move (content));
    // The hit tests below need this, since getComponentAt returns null for an invisible component.
    card->setVisible (true);
    int taps = 0;
    card->onDoubleTap = [&] { ++taps; };

    // Clicks land on the content's own controls, and on the content area between them.
    EXPECT_EQ (card->getComponentAt (juce::Point<int> (16, 34)), &inside.button);
    // Point (2, 80) is in the 6-wide left margin and (50, 131) in the 2-high margin under the
    // content. The hit must be something inside the card that is neither the card itself nor the
    // content.
    for (const auto margin : { juce::Point<int> (2, 80), juce::Point<int> (50, 131) })
    {
        const auto* hit = card->getComponentAt (margin);
        ASSERT_NE (hit, nullptr);
        EXPECT_NE (hit, card.get());
        EXPECT_NE (hit, &inside);
        EXPECT_TRUE (card->isParentOf (hit));
    }

    card->mouseDoubleClick (testing::mouseEventAt (inside.button, { 5.0f, 5.0f }, 2));
    EXPECT_EQ (taps, 1);
    // A third click of the same burst is no new double click; the top bar does not count.
    card->mouseDoubleClick (testing::mouseEventAt (inside.button, { 5.0f, 5.0f }, 3));
    card->mouseDoubleClick (testing::mouseEventAt (card->topBar(), { 5.0f, 5.0f }, 2));
    EXPECT_EQ (taps, 1);

    // The button still takes its single click, also on a disabled card.
    auto& button = static_cast<juce::Component&> (inside.button);
    // Called through a Component reference because juce::Button makes these handlers protected.
    // The click fires inside mouseUp, so the count can be read at once.
    button.mouseDown (testing::mouseEventAt (inside.button, { 5.0f, 5.0f }));
    button.mouseUp (testing::mouseEventAt (inside.button, { 5.0f, 5.0f }, 1, juce::ModifierKeys()));
    EXPECT_EQ (inside.clicks, 1);

    // An empty action is allowed; the double click then does nothing.
    card->onDoubleTap = nullptr;
    card->mouseDoubleClick (testing::mouseEventAt (inside.button, { 5.0f, 5.0f }, 2));
    EXPECT_EQ (taps, 1);
}

TEST (QuorvelaTopBarTitle, LongTitlesEndInAnEllipsisWithinOneHundred)
{
    const QuorvelaTopBarTitle shortTitle ("Blur", false);
    EXPECT_EQ (shortTitle.displayedText (100.0f), "Blur");
    EXPECT_LT (shortTitle.idealWidth(), 100.0f);

    const QuorvelaTopBarTitle longTitle ("Kaleidoscope Feedback Displacement", false);
    const auto shown = longTitle.displayedText (100.0f);
    EXPECT_TRUE (shown.endsWith (juce::String::charToString (0x2026))) << shown;
    EXPECT_TRUE (shown.startsWith ("Kal"));
    EXPECT_LE (QuorvelaTopBarTitle::font().getStringWidthFloat (shown), 100.0f);
    // The cap itself is reported, not the width of the shortened text, which may be a little less.
    EXPECT_FLOAT_EQ (longTitle.idealWidth(), 100.0f);

    QuorvelaTopBarTitle folded ("Blur", true);
    EXPECT_FLOAT_EQ (folded.idealWidth(), 0.0f);
    // Given room anyway, to show that a folded title also leaves its area without bright pixels.
    folded.setSize (100, 24);
    EXPECT_EQ (testing::brightPixels (testing::paintComponent (folded), folded.getLocalBounds(), 100), 0);
}

TEST (QuorvelaTopBar, ColoursFollowActivity)
{
    for (const bool active : { true, false })
    {
        auto title = std::make_unique<QuorvelaTopBarTitle> ("MMMM", false);
        auto* titlePtr = title.get();
        QuorvelaTopBar bar (active, std::move (title));
        bar.setSize (120, 24);
        // The title is inset by 8 on each side: 120 minus 16 gives 104. The point at x 2 below
        // lies in that inset and shows the bar's own colour.
        EXPECT_EQ (titlePtr->getBounds(), juce::Rectangle<int> (8, 0, 104, 24));

        const auto image = testing::paintComponent (bar);
        EXPECT_TRUE (coloursNear (image.getPixelAt (2, 12), active ? Theme::accent() : cardOutline));
        // Some pixel of the title carries the text colour itself.
        const auto text = QuorvelaTopBar::textColour (active);
        bool found = false;
        for (int x = 8; x < 112 && ! found; ++x)
            for (int y = 0; y < 24 && ! found; ++y)
                found = coloursNear (image.getPixelAt (x, y), text, 12);
        EXPECT_TRUE (found) << active;
    }
    EXPECT_EQ (QuorvelaTopBar::textColour (true), juce::Colours::black);
    EXPECT_NEAR (QuorvelaTopBar::textColour (false).getBrightness(), 0.85f, 0.01f);
}

TEST (QuorvelaCardView, StartMidEndFormOneStrip)
{
    juce::Component strip;
    strip.setSize (180, 132);
    // The strip does not own its children. Being declared after it, the cards are destroyed first.
    std::vector<std::unique_ptr<QuorvelaCardView>> cards;
    int x = 0;
    for (const auto corners : { QuorvelaCardCorners::start, QuorvelaCardCorners::mid, QuorvelaCardCorners::end })
    {
        cards.push_back (makeCard (lookWith (corners), 60, 132, nullptr, false));
        cards.back()->setTopLeftPosition (x, 0);
        strip.addAndMakeVisible (*cards.back());
        x += 60;
    }
    const auto image = testing::paintComponent (strip);
    // No outline where the cards meet, one along both outer sides and the bottom.
    for (const int seam : { 59, 60, 119, 120 })
        EXPECT_TRUE (coloursNear (image.getPixelAt (seam, 70), cardFill)) << seam;
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 70), cardOutline));
    EXPECT_TRUE (coloursNear (image.getPixelAt (179, 70), cardOutline));
    for (const int along : { 30, 90, 150 })
        EXPECT_TRUE (coloursNear (image.getPixelAt (along, 131), cardOutline)) << along;
    // Rounded outer corners, tight inner ones.
    EXPECT_LT (image.getPixelAt (1, 1).getAlpha(), 20);
    EXPECT_LT (image.getPixelAt (178, 130).getAlpha(), 20);
    // One pixel in from each seam, where a radius of 8 would leave the pixel clear.
    for (const int seam : { 58, 61, 118, 121 })
        EXPECT_GT (image.getPixelAt (seam, 1).getAlpha(), 200) << seam;
}

} // namespace
} // namespace qv
