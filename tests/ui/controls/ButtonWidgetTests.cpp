/*
 * Clicks, paints and feeds keys to the image buttons, the shortcut button, the loading overlay and
 * the sidebar title, and checks what they report about themselves. Actions are lambdas that raise
 * a local counter; clicks arrive through the message loop and are waited for, whereas handleKey
 * and setLoading take effect at once and are checked without waiting. The painting tests read
 * alpha to tell drawn pixels from empty ones. Counters and states are declared before the widgets
 * that refer to them, so that the widgets are destroyed first.
 */
#include "online/APIState.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ButtonImagePlain.h"
#include "ui/controls/ButtonImageText.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/LoadingAPIView.h"
#include "ui/controls/SidebarTitleView.h"
#include "ui/controls/Theme.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using Part = ButtonShortcutView::RowPart;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// The parameter refers to the counter that the button's action raises, so the lambda sees it
// change while messages are dispatched. Returns false when the count has not become exactly one
// higher within two seconds.
bool clickRuns (juce::Button& button, const int& runs)
{
    const auto before = runs;
    button.triggerClick();
    return testing::runMessagesUntil ([&] { return runs == before + 1; }, 2s);
}

TEST (ImageButtons, ClickingRunsTheAction)
{
    int runs = 0;
    ButtonImage image ("xmark", ButtonIconStyle { .small = true }, [&] { ++runs; });
    ButtonImageText imageText ("Add", "plus", [&] { ++runs; }, ButtonBaseStyle { juce::Colours::white });
    ButtonImagePlain plain ("gearshape", [&] { ++runs; });
    for (juce::Button* button : std::initializer_list<juce::Button*> { &image, &imageText, &plain })
        EXPECT_TRUE (clickRuns (*button, runs));
    EXPECT_EQ (runs, 3);

    // The icon button is dressed by the icon style it was given; the text button shows both.
    EXPECT_TRUE (std::holds_alternative<ButtonIconStyle> (image.style()));
    EXPECT_EQ (image.label(), (ButtonLabel { "", "xmark" }));
    EXPECT_EQ (imageText.label(), (ButtonLabel { "Add", "plus" }));
    EXPECT_EQ (plain.getWidth(), ButtonImagePlain::symbolSize);
}

TEST (ImageButtons, PlainSymbolDrawsInTheInheritedColourOnly)
{
    juce::Component parent;
    parent.setColour (juce::Label::textColourId, juce::Colours::lime);
    ButtonImagePlain plain ("xmark", {});
    parent.addAndMakeVisible (plain);
    // A centred 12-point symbol in this size spans 6 to 18, so the point (2, 2) checked last lies
    // outside it.
    plain.setSize (24, 24);
    const auto image = testing::paintComponent (plain);
    int lime = 0, other = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Skips the clear background and the blended glyph edges, so only nearly opaque pixels
            // are judged.
            if (c.getAlpha() < 200)
                continue;
            (c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60 ? lime : other) += 1;
        }
    // Without this an empty image would pass the next check.
    EXPECT_GT (lime, 0);
    EXPECT_EQ (other, 0);
    // Nothing outside the 12-point symbol frame.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

TEST (ButtonShortcutView, RowAndKeyCommandFollowTheFlags)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Press
    {
        int key;
        int modifiers;
        bool answers;
    };
    struct Case
    {
        juce::juce_wchar character;
        bool isCommand;
        bool isShift;
        std::vector<Part> row;
        std::vector<Press> presses;
    };
    // Each row lists the modifiers before the key, command before shift, joined by plus signs,
    // with the key as a capital; the flag is true for the modifier names only. Presses match on
    // the exact set of modifiers but on either letter case: with command alone set, command and s
    // answers, while command, shift and s does not.
    const std::vector<Case> cases = {
        { 's', false, false, { { false, "S" } },
          { { 's', 0, true }, { 'S', 0, true }, { 's', command, false }, { 's', shift, false }, { 'd', 0, false } } },
        { 's', true, false, { { true, "command" }, { false, "+" }, { false, "S" } },
          { { 's', command, true }, { 's', 0, false }, { 's', command | shift, false } } },
        { 'k', true, true, { { true, "command" }, { false, "+" }, { true, "shift" }, { false, "+" }, { false, "K" } },
          { { 'K', command | shift, true }, { 'k', command | shift, true }, { 'k', command, false }, { 'k', shift, false } } },
        { 'a', false, true, { { true, "shift" }, { false, "+" }, { false, "A" } },
          { { 'A', shift, true }, { 'a', 0, false }, { 'a', juce::ModifierKeys::altModifier | shift, false } } },
        { '1', true, false, { { true, "command" }, { false, "+" }, { false, "1" } },
          { { '1', command, true }, { '2', command, false } } },
    };
    for (const auto& c : cases)
    {
        int runs = 0;
        ButtonShortcutView view ("Save", c.character, c.isCommand, c.isShift, [&] { ++runs; });
        EXPECT_EQ (view.keyRow(), c.row) << static_cast<char> (c.character);
        int expectedRuns = 0;
        for (const auto& press : c.presses)
        {
            const juce::KeyPress key (press.key, juce::ModifierKeys (press.modifiers), static_cast<juce::juce_wchar> (press.key));
            EXPECT_EQ (view.handleKey (key), press.answers) << static_cast<char> (c.character) << " key " << static_cast<char> (press.key)
                                                             << " mods " << press.modifiers;
            expectedRuns += press.answers ? 1 : 0;
        }
        // The action runs inside handleKey, so no message loop is needed. In the first case two of
        // the five presses answer, and the count must be 2.
        EXPECT_EQ (runs, expectedRuns);
        // The shortcut carries the character itself, not its capital.
        EXPECT_EQ (view.shortcut().getTextCharacter(), c.character);
    }
}

TEST (ButtonShortcutView, ClickRunsTheActionAndPaintsTitleAndRow)
{
    int runs = 0;
    ButtonShortcutView view ("Save", 's', true, false, [&] { ++runs; });
    EXPECT_TRUE (clickRuns (view, runs));
    // Not on screen: the key command is not listened for.
    EXPECT_FALSE (view.isListening());

    view.setSize (view.getIdealWidth(), view.getIdealHeight());
    const auto image = testing::paintComponent (view);
    // Title in the upper half at full opacity, the row below it at half.
    int topMax = 0, bottomMax = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Integer division gives the middle row of an odd height to the lower half: with 31
            // rows, 0 to 14 are upper and 15 to 30 lower.
            auto& target = y < image.getHeight() / 2 ? topMax : bottomMax;
            target = std::max (target, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        }
    EXPECT_GT (topMax, 100);
    // Brackets half opacity with room on both sides: a title at 255 asks for a row above 76 and
    // below 178.
    EXPECT_GT (bottomMax, topMax * 3 / 10);
    EXPECT_LT (bottomMax, topMax * 7 / 10);
}

TEST (LoadingAPIView, CoversOnlyWhileLoadingAndCloseHidesIt)
{
    APIState state;
    LoadingAPIView view (state);
    view.setSize (400, 300);

    // Samples near two opposite corners and at the centre; one pixel with any alpha at all is
    // enough to return false.
    const auto clear = [&]
    {
        const auto image = testing::paintComponent (view);
        for (const auto& p : { juce::Point<int> { 5, 5 }, { 200, 150 }, { 395, 295 } })
            if (image.getPixelAt (p.x, p.y).getAlpha() != 0)
                return false;
        return true;
    };

    EXPECT_FALSE (view.isCovering());
    EXPECT_TRUE (clear());
    // Both start as true so that the false expected below has to come from the call, which writes
    // them through references.
    bool interceptsSelf = true, interceptsChildren = true;
    view.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf || interceptsChildren);
    EXPECT_FALSE (view.closeButton().isVisible());

    state.setLoading (true);
    EXPECT_TRUE (view.isCovering());
    EXPECT_TRUE (view.closeButton().isVisible());
    view.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_TRUE (interceptsSelf);
    const auto image = testing::paintComponent (view);
    EXPECT_GT (image.getPixelAt (5, 5).getAlpha(), 150) << "the veil covers the whole view";
    EXPECT_GT (image.getPixelAt (395, 295).getAlpha(), 150);
    EXPECT_LT (image.getPixelAt (5, 5).getAlpha(), 255) << "translucent";
    EXPECT_NEAR (view.closeButton().getAlpha(), 0.5f, 0.01f);
    // The title sits above the indicator, the button below it.
    EXPECT_LT (view.titleBounds().getBottom(), view.indicatorBounds().getY());
    EXPECT_LT (view.indicatorBounds().getBottom(), view.closeButton().getY());

    int requestsTouched = 0;
    // The subscription is held in a variable for the rest of the test. The count of 0 at the end
    // shows that neither subscribing nor closing notifies the error subscribers.
    const auto errorSubscription = state.error.subscribe ([&] (const auto&) { ++requestsTouched; });
    view.closeButton().triggerClick();
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return ! state.isLoading.get(); }, 2s));
    EXPECT_TRUE (clear());
    EXPECT_FALSE (view.closeButton().isVisible());
    EXPECT_EQ (requestsTouched, 0);

    // Closing is not lasting: the next load covers the view again.
    state.setLoading (true);
    EXPECT_TRUE (view.isCovering());
    EXPECT_FALSE (clear());
}

TEST (LoadingAPIView, ClicksPassThroughWhileNotLoading)
{
    APIState state;
    juce::Component root;
    // getComponentAt finds nothing in an invisible component, and a new component starts
    // invisible.
    root.setVisible (true);
    root.setSize (200, 200);
    juce::Component below;
    below.setBounds (root.getLocalBounds());
    root.addAndMakeVisible (below);
    LoadingAPIView overlay (state);
    overlay.setBounds (root.getLocalBounds());
    // Added last, so it lies in front of the other child and receives the click unless it lets it
    // through.
    root.addAndMakeVisible (overlay);

    EXPECT_EQ (root.getComponentAt (100, 50), &below);
    state.setLoading (true);
    // The point (100, 50) is away from the close button, so the overlay itself is returned.
    EXPECT_EQ (root.getComponentAt (100, 50), &overlay);
}

TEST (SidebarTitleView, CloseButtonAtTheTrailingEndRunsOnClose)
{
    int closes = 0;
    SidebarTitleView view ("Settings", [&] { ++closes; });
    view.setSize (300, view.getIdealHeight());
    auto& close = view.closeButton();
    EXPECT_EQ (close.getRight(), 300);
    EXPECT_EQ (close.image(), "xmark");
    const auto* style = std::get_if<ButtonIconStyle> (&close.style());
    // Stops the test when the button has another style, as the pointer is dereferenced next.
    ASSERT_NE (style, nullptr);
    EXPECT_FALSE (style->active || style->small || style->secondary || style->hiddenBg);
    EXPECT_TRUE (clickRuns (close, closes));

    // The title is drawn on the leading side, clear of the button.
    const auto image = testing::paintComponent (view);
    // Counts pixels with alpha above 128 in the first 100 of the 300 columns, so a title drawn
    // further right would not be found.
    int titleInk = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < 100; ++x)
            titleInk += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (titleInk, 20);
}

} // namespace
} // namespace qv
