/*
 * Checks where a modal sheet puts its panel, title, scrolling body and buttons, and what it
 * paints. Sheets come mostly from makeSheet, which fills them with empty components of known size,
 * so that expected positions can be found by adding paddings and heights. Some tests go on to
 * render the sheet and sample its pixels, to see that the title, the fill and the shadow are
 * really drawn.
 */
#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/SheetModalView.h"
#include "ui/controls/Theme.h"

#include "CardTestPixels.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A body item can be made with width 0, because the sheet's layout sets its width.
std::unique_ptr<juce::Component> block (int width, int height)
{
    auto c = std::make_unique<juce::Component>();
    c->setSize (width, height);
    return c;
}

// The two buttons are fixed: button (0) is 60 wide and button (1) is 80, both 28 high. The sheet
// takes ownership of them and of the body items.
std::unique_ptr<SheetModalView> makeSheet (double height, std::vector<int> bodyHeights)
{
    std::vector<std::unique_ptr<juce::Component>> body;
    for (const auto h : bodyHeights)
        body.push_back (block (0, h));
    std::vector<std::unique_ptr<juce::Component>> buttons;
    buttons.push_back (block (60, 28));
    buttons.push_back (block (80, 28));
    auto sheet = std::make_unique<SheetModalView> ("Export", height, std::move (body), std::move (buttons));
    // Lays the sheet out by hand, since nothing here changes its size, which is what would make
    // JUCE call this.
    sheet->resized();
    return sheet;
}

TEST (SheetModalView, PanelKeepsItsSizeWhateverItHolds)
{
    // The bodies run from nothing to 1200 pixels of items in a 240 high panel, so the panel may
    // neither shrink nor grow to fit.
    for (const auto& bodies : { std::vector<int> {}, std::vector<int> { 20 }, std::vector<int> { 400, 400, 400 } })
    {
        auto sheet = makeSheet (240.0, bodies);
        EXPECT_EQ (sheet->panelBounds().getWidth(), 300);
        EXPECT_EQ (sheet->panelBounds().getHeight(), 240);
        EXPECT_EQ (sheet->panelBounds().getCentre(), sheet->getLocalBounds().getCentre());
    }
}

TEST (SheetModalView, ButtonsSitCentredOnTheBottomWhateverTheBody)
{
    for (const auto& bodies : { std::vector<int> { 20 }, std::vector<int> { 300, 300 } })
    {
        auto sheet = makeSheet (240.0, bodies);
        const auto panel = sheet->panelBounds();
        const auto& first = sheet->button (0);
        const auto& second = sheet->button (1);
        EXPECT_EQ (first.getBottom(), panel.getBottom() - 16);
        EXPECT_EQ (second.getBottom(), panel.getBottom() - 16);
        EXPECT_EQ (second.getX(), first.getRight() + 8);
        // Integer halving can lose half a pixel on either side, hence the tolerance of 1.
        EXPECT_NEAR ((first.getX() + second.getRight()) / 2, panel.getCentreX(), 1);
        // The body ends above the buttons.
        EXPECT_LE (sheet->body().getBottom(), first.getY() - 16);
    }
}

TEST (SheetModalView, ShortBodyLeavesRoomAboveTheButtons)
{
    auto sheet = makeSheet (300.0, { 20, 30 });
    auto& body = sheet->body();
    // Padding 8 above and below, 12 between the items.
    EXPECT_EQ (body.getHeight(), 8 + 20 + 12 + 30 + 8);
    EXPECT_EQ (sheet->bodyItem (0).getY(), 8);
    EXPECT_EQ (sheet->bodyItem (1).getY(), 8 + 20 + 12);
    EXPECT_EQ (sheet->bodyItem (1).getWidth(), 300 - 2 * 16);
    // The body keeps its own 78 pixels instead of stretching down to the buttons, whose top lies
    // 300 - 16 - 28 = 256 below the panel's top.
    EXPECT_GT (sheet->button (0).getY() - body.getBottom(), 50);
    EXPECT_EQ (body.getY(), sheet->titleBounds().getBottom() + 8);
}

TEST (SheetModalView, ATitleTooLongForOneLineWrapsAndTheBodyStartsBelowIt)
{
    const auto shortTitle = makeSheet (240.0, { 20 });
    std::vector<std::unique_ptr<juce::Component>> body;
    body.push_back (block (0, 20));
    SheetModalView longTitle ("A title far too long to stand on one line of the panel", 240.0, std::move (body), {});
    longTitle.resized();

    // The height must be exactly two lines, so a new title text here has to wrap once and no more.
    EXPECT_EQ (longTitle.titleBounds().getHeight(), 2 * shortTitle->titleBounds().getHeight());
    EXPECT_EQ (longTitle.body().getY(), longTitle.titleBounds().getBottom() + 8);
    longTitle.setBounds (0, 0, longTitle.getWidth(), longTitle.getHeight());
    const auto image = longTitle.createComponentSnapshot (longTitle.getLocalBounds());
    // Cutting one line's height off the top keeps the first line's ink from satisfying the check.
    const auto secondLine = longTitle.titleBounds().withTrimmedTop (shortTitle->titleBounds().getHeight());
    EXPECT_GT (testing::brightPixels (image, secondLine), 10) << "the second line is drawn";
}

TEST (SheetModalView, TallBodyScrollsWithoutScrollBars)
{
    auto sheet = makeSheet (200.0, { 150, 150, 150 });
    auto& body = sheet->body();
    // Asserted, not just expected, because the next line dereferences the pointer.
    ASSERT_NE (body.getViewedComponent(), nullptr);
    const auto contentHeight = body.getViewedComponent()->getHeight();
    // That is 8 + 450 + 24 + 8 = 490, more than the whole 200 high panel, so the body has to
    // scroll.
    EXPECT_EQ (contentHeight, 8 + 3 * 150 + 2 * 12 + 8);
    EXPECT_LT (body.getHeight(), contentHeight);
    EXPECT_FALSE (body.getVerticalScrollBar().isVisible());

    body.setViewPosition (0, 120);
    EXPECT_EQ (body.getViewPositionY(), 120);
    // A position past the end is pulled back to the last one that still fills the view.
    body.setViewPosition (0, 10'000);
    EXPECT_EQ (body.getViewPositionY(), contentHeight - body.getHeight());
}

TEST (SheetModalView, BodyTextIsWhiteAtSixtyPercent)
{
    auto sheet = makeSheet (200.0, { 20 });
    // Red differs from the expected colour, so the check cannot pass on the colour handed in.
    const auto colour = ForegroundStyle::of (sheet->bodyItem (0), juce::Colours::red);
    EXPECT_EQ (colour, juce::Colours::white.withAlpha (0.6f));
}

TEST (SheetModalView, PanelIsFilledAndCastsAShadow)
{
    auto sheet = makeSheet (200.0, {});
    const auto image = testing::paintComponent (*sheet);
    const auto panel = sheet->panelBounds();
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (panel.getCentreX(), panel.getCentreY()), Theme::named (NamedColour::bg)));
    // Rounded by 10: the panel's corner pixel is not filled.
    EXPECT_LT (image.getPixelAt (panel.getX(), panel.getY()).getAlpha(), 200);
    // A dark, translucent shadow just outside the panel's edge; none at the component's corner.
    const auto shadow = image.getPixelAt (panel.getCentreX(), panel.getBottom() + 2);
    EXPECT_GT (shadow.getAlpha(), 10);
    EXPECT_LT (shadow.getBrightness(), 0.05f);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // The bold title is drawn inside the inset.
    EXPECT_GT (testing::brightPixels (image, sheet->titleBounds()), 10);
    EXPECT_TRUE (SheetModalView::titleFont().isBold());
}

} // namespace
} // namespace qv
