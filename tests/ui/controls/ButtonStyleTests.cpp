/*
 * Paints the button styles into images and compares sampled pixels, label colours, ideal sizes,
 * the press flash and clicks with expected values. A typical test builds a StyledButton from a
 * label and a style, gives it a size, paints it through paintOver on an opaque backdrop and reads
 * points chosen to miss the label or the outline. The flash and click tests also run the message
 * loop, because the flash moves with time and clicks arrive as messages. ButtonStyle is a variant,
 * so one table can mix its alternatives, and nameOf turns the index into text for failure
 * messages.
 */
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"

#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using namespace std::chrono_literals;

// The initialiser runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of the pointer, which must not be deleted here.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// The component painted over an opaque backdrop at a scale, so every colour is composited and
// thin lines cover whole pixels.
juce::Image paintOver (juce::Component& c, juce::Colour backdrop, int scale = 1)
{
    // The pixel size grows with the scale: a 120 by 40 button at scale 4 gives 480 by 160 pixels,
    // so callers multiply their sample points by the same scale.
    juce::Image image (juce::Image::ARGB, c.getWidth() * scale, c.getHeight() * scale, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    c.paintEntireComponent (g, true);
    return image;
}

// Compares channel by channel and leaves alpha out, as the images are painted on an opaque
// backdrop.
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

// Gives the result of ordinary alpha blending: white at 0.1 over black, for example, comes to
// about 25 in each channel.
juce::Colour over (juce::Colour backdrop, juce::Colour top) { return backdrop.overlaidWith (top); }

std::string nameOf (const ButtonStyle& style)
{
    // Looked up by variant index, so the names must stand in the order of the alternatives in
    // ButtonStyle, with one entry for each.
    static constexpr const char* names[] = { "base", "filled", "icon", "toggle", "block", "bar", "add" };
    return names[style.index()];
}

TEST (ButtonStyles, EachStylePaintsItsBackground)
{
    const auto black = juce::Colours::black;
    const auto bgSecondary = Theme::named (NamedColour::bgSecondary);
    const auto gray = Theme::system (SystemColour::gray);
    const auto green = juce::Colour (40, 160, 60);

    struct Case
    {
        const char* what;
        ButtonStyle style;
        juce::Colour expected;
    };
    // The icon rows fix a precedence: hiddenBg beats active, and active beats secondary.
    // Translucent backgrounds are expected as blended over the black backdrop, since that is what
    // the sampled pixel holds.
    const Case cases[] = {
        { "base: idle colour", ButtonBaseStyle { juce::Colours::red }, bgSecondary },
        { "filled: colour darkened by 0.3", ButtonBaseStyleFilled { green, juce::Colours::white }, Theme::darker (green, 0.3f) },
        { "icon: idle colour", ButtonIconStyle {}, bgSecondary },
        { "icon active: global accent", ButtonIconStyle { .active = true }, Theme::globalAccent() },
        { "icon secondary: grey at half", ButtonIconStyle { .secondary = true }, over (black, gray.withAlpha (0.5f)) },
        { "icon active wins over secondary", ButtonIconStyle { .active = true, .secondary = true }, Theme::globalAccent() },
        { "icon hidden background", ButtonIconStyle { .hiddenBg = true }, black },
        { "icon active, hidden background", ButtonIconStyle { .active = true, .hiddenBg = true }, black },
        { "icon small", ButtonIconStyle { .small = true }, bgSecondary },
        { "toggle active: accent darkened by 0.5", ToggleButtonStyle { .active = true }, Theme::darker (Theme::globalAccent(), 0.5f) },
        { "toggle idle", ToggleButtonStyle {}, bgSecondary },
        { "bar active: accent at 0.2", ButtonBarStyle { true }, over (black, Theme::accent().withAlpha (0.2f)) },
        { "bar idle: grey at 0.1", ButtonBarStyle { false }, over (black, gray.withAlpha (0.1f)) },
        { "add: no background", AddButtonStyle {}, black },
    };
    for (const auto& c : cases)
    {
        StyledButton button ({ "Go", {} }, c.style);
        button.setSize (120, 40);
        // Row 3 lies inside every margin and clip and below every outline.
        expectNear (paintOver (button, black).getPixelAt (60, 3), c.expected, 2, c.what);
    }
}

TEST (ButtonStyles, BlockGlowRunsFromTheBottomTrailingCorner)
{
    const auto black = juce::Colours::black;
    const auto accentDark = Theme::named (NamedColour::accentDark);
    const auto bg = Theme::named (NamedColour::bg);

    for (const bool solid : { false, true })
    {
        StyledButton button ({ "Effects", {} }, HorizontalBlockButtonStyle { .solid = solid });
        button.setSize (300, 80);
        // Pixel (294, 74) is 6 points from the right and bottom edges of the 300 by 80 button, so
        // its distance to the corner is the root of 72, about 8.5. That distance over the
        // 130-point reach of the glow is the interpolation fraction used below.
        const auto image = paintOver (button, black);
        // Near the corner the glow is nearly accentDark; past 130 points it is bg, half clear
        // unless solid.
        expectNear (image.getPixelAt (294, 74), accentDark.interpolatedWith (bg, 8.5f / 130.0f), 6, "corner");
        // Point (20, 10) is 280 across and 70 up from the corner, about 289 points away and well
        // past 130.
        expectNear (image.getPixelAt (20, 10), over (black, bg.withAlpha (solid ? 1.0f : 0.5f)), 2, "far side");
    }
}

// The channels are promoted to int, so the differences can be negative. Red and blue are not
// compared with each other and may differ by up to 4: (100, 102, 104) still counts as grey.
bool isGrey (juce::Colour c) { return std::abs (c.getRed() - c.getGreen()) <= 2 && std::abs (c.getGreen() - c.getBlue()) <= 2; }

TEST (ButtonStyles, SecondaryBlockIsGreyInsideAnAccentOutline)
{
    for (const bool secondary : { false, true })
    {
        StyledButton button ({ "Effects", {} }, HorizontalBlockButtonStyle { .secondary = secondary });
        button.setSize (300, 80);
        const auto image = paintOver (button, juce::Colours::black, 4);
        const auto glow = image.getPixelAt (294 * 4, 74 * 4);
        EXPECT_EQ (isGrey (glow), secondary);
        // The outline's inner half covers the top pixel row at scale 4, in the accent colour.
        const auto outline = image.getPixelAt (150 * 4, 0);
        // Holds for both values of secondary; a grey outline would have red and green about equal.
        EXPECT_GT (outline.getRed(), outline.getGreen() + 60);
    }
}

TEST (ButtonStyles, OnlyTheBaseOutlineShowsItsOuterHalf)
{
    // A 0.5-wide line centred on the shape's edge: painted at scale 4 its inner half covers pixel
    // row 0 and its outer half row 1. Clipped with the button, only the inner half remains.
    const auto black = juce::Colours::black;
    const auto bgSecondary = Theme::named (NamedColour::bgSecondary);

    StyledButton base ({ "Save", {} }, ButtonBaseStyle { juce::Colours::red });
    base.setSize (120, 40);
    // At scale 4 the 0.5-wide line is 2 pixels thick, and x 240 is the middle of the 480-pixel
    // row, away from the corners.
    const auto baseImage = paintOver (base, black, 4);
    const auto outline = bgSecondary.overlaidWith (juce::Colours::red.withAlpha (0.5f));
    expectNear (baseImage.getPixelAt (240, 0), outline, 30, "base row 0");
    expectNear (baseImage.getPixelAt (240, 1), outline, 30, "base row 1");

    StyledButton toggle ({ "Loop", {} }, ToggleButtonStyle {});
    toggle.setSize (120, 40);
    const auto toggleImage = paintOver (toggle, black, 4);
    // Row 0 must be clearly lighter than the background while row 1 is already plain background,
    // so one pixel of the two-pixel line is left.
    EXPECT_GT (toggleImage.getPixelAt (240, 0).getBrightness(), bgSecondary.getBrightness() + 0.1f);
    expectNear (toggleImage.getPixelAt (240, 1), bgSecondary, 2, "toggle row 1");
}

// The brightest pixel of the image, where a label is drawn.
juce::Colour brightest (const juce::Image& image)
{
    // Glyph edges are blended with the background and come out darker, so the brightest pixel is
    // one covered fully by a stroke and carries the label colour itself. This works only on a
    // background darker than the label; an all-black image returns black.
    juce::Colour best = juce::Colours::black;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > best.getPerceivedBrightness())
                best = c;
    return best;
}

TEST (ButtonStyles, LabelColourFollowsStyleOrInheritsIt)
{
    // A parent sets a red label colour; a style without its own foreground keeps it.
    struct Case
    {
        const char* what;
        ButtonStyle style;
        juce::Colour expected;
    };
    const Case cases[] = {
        { "icon idle inherits", ButtonIconStyle { .hiddenBg = true }, juce::Colours::red },
        { "icon active is white, even with hidden background", ButtonIconStyle { .active = true, .hiddenBg = true }, juce::Colours::white },
        { "base uses its colour", ButtonBaseStyle { juce::Colours::yellow }, juce::Colours::yellow },
        { "filled uses its foreground", ButtonBaseStyleFilled { juce::Colours::darkblue, juce::Colours::cyan }, juce::Colours::cyan },
        { "add is white", AddButtonStyle {}, juce::Colours::white },
    };
    for (const auto& c : cases)
    {
        // Declared before the button so that it is destroyed after it; the parent does not own its
        // children.
        juce::Component parent;
        parent.setColour (juce::Label::textColourId, juce::Colours::red);
        StyledButton button ({ "MMMM", {} }, c.style);
        // The button can inherit the red only once it has a parent, so this comes before painting.
        parent.addAndMakeVisible (button);
        button.setSize (120, 40);
        // Only the label area: the outlines lie at the edges.
        const auto label = paintOver (button, juce::Colours::black).getClippedImage ({ 30, 12, 60, 16 });
        expectNear (brightest (label), c.expected, 40, c.what);
    }
}

TEST (ButtonStyles, ToggleDimsItsLabelWhenInactive)
{
    // Indexed by the bool itself: element 0 is the inactive toggle, element 1 the active one.
    float brightness[2] {};
    for (const bool active : { false, true })
    {
        StyledButton button ({ "MMMM", {} }, ToggleButtonStyle { .active = active });
        button.setSize (120, 40);
        brightness[active] = brightest (paintOver (button, juce::Colours::black).getClippedImage ({ 30, 12, 60, 16 })).getBrightness();
    }
    EXPECT_GT (brightness[1], 0.95f);
    EXPECT_LT (brightness[0], 0.8f);
}

TEST (ButtonStyles, IdealSizeIsTheLabelPlusTheMargins)
{
    const auto font = Theme::font (TextStyle::caption, true);
    const auto textWidth = font.getStringWidthFloat ("SAVE");
    // The label is drawn in capitals, so a lower-case text is as wide as its upper case.
    StyledButton base ({ "save", {} }, ButtonBaseStyle { juce::Colours::red, false });
    // The sum is rounded up, so the label still fits: a text 30.2 wide gives 54.2 and an ideal
    // width of 55.
    EXPECT_EQ (base.getIdealWidth(), static_cast<int> (std::ceil (textWidth + 24.0f)));
    EXPECT_EQ (base.getIdealHeight(), static_cast<int> (std::ceil (font.getHeight() + 16.0f)));
    EXPECT_FALSE (base.fillsWidth());

    struct Case
    {
        ButtonStyle style;
        float horizontal;
        bool fills;
    };
    // The width flag comes from different places: the base and filled styles take it as their last
    // argument, a toggle fills when block is set, a horizontal block fills unless it is solid, and
    // a default bar fills.
    const Case cases[] = {
        { ButtonBaseStyle { juce::Colours::red, true }, 24.0f, true },
        { ButtonBaseStyleFilled { juce::Colours::red, juce::Colours::white, false }, 24.0f, false },
        { ButtonBaseStyleFilled { juce::Colours::red, juce::Colours::white, true }, 24.0f, true },
        { ButtonIconStyle {}, 12.0f, false },
        { ButtonIconStyle { .small = true }, 8.0f, false },
        { ToggleButtonStyle { .block = false }, 8.0f, false },
        { ToggleButtonStyle { .block = true }, 8.0f, true },
        { HorizontalBlockButtonStyle { .solid = false }, 24.0f, true },
        { HorizontalBlockButtonStyle { .solid = true }, 24.0f, false },
        { ButtonBarStyle {}, 16.0f, true },
        { AddButtonStyle {}, 8.0f, false },
    };
    for (const auto& c : cases)
    {
        StyledButton button ({ "Save", {} }, c.style);
        EXPECT_EQ (button.getIdealWidth(), static_cast<int> (std::ceil (textWidth + c.horizontal))) << nameOf (c.style);
        EXPECT_EQ (button.fillsWidth(), c.fills) << nameOf (c.style);
    }

    // An icon takes a 12-point frame before the word.
    StyledButton withIcon ({ "Save", "plus" }, ButtonBaseStyle { juce::Colours::red });
    // The comparison is strict, so the icon must add more than its 12-point frame, which demands a
    // gap before the word.
    EXPECT_GT (withIcon.getIdealWidth(), base.getIdealWidth() + 12);
}

// Follows the flash from a change of the pressed state until it settles at the target: how long
// it took, and whether a value between the ends was seen while the timer ran on time.
struct FlashRun
{
    // Time from the call to the last poll, which is the one that found the target unless the wait
    // ran out.
    double settledAfterMs = 0.0;
    bool sawBetween = false;
    // True when the first change was seen within 60 ms of the start; stays false if the value does
    // not change.
    bool firstTickOnTime = false;
};

// Must be called right after the state change, before messages run: the clock starts on entry, and
// the value read there is the start of the fade. The lambda is polled while messages are
// dispatched and records what it sees until the flash equals the target exactly or two seconds
// pass.
FlashRun followFlash (const StyledButton& button, float target)
{
    FlashRun run;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    bool firstChange = true;
    const auto from = button.pressFlash();
    EXPECT_TRUE (testing::runMessagesUntil ([&]
                                            {
                                                const auto f = button.pressFlash();
                                                const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
                                                if (firstChange && f != from)
                                                {
                                                    firstChange = false;
                                                    run.firstTickOnTime = elapsed < 60.0;
                                                }
                                                if (f > 0.0f && f < pressFlashOpacity)
                                                    run.sawBetween = true;
                                                run.settledAfterMs = elapsed;
                                                return f == target;
                                            },
                                            2s));
    return run;
}

TEST (ButtonStyles, PressFlashFadesInAndOut)
{
    const auto black = juce::Colours::black;
    // The hidden background leaves only the flash to see.
    StyledButton button ({ "Go", {} }, ButtonIconStyle { .hiddenBg = true });
    button.setSize (60, 30);
    EXPECT_EQ (button.pressFlash(), 0.0f);

    for (const bool pressed : { true, false })
    {
        // This is 0 on the first pass and pressFlashOpacity on the second, as the first pass ends
        // settled at its target.
        const auto before = button.pressFlash();
        button.setState (pressed ? juce::Button::buttonDown : juce::Button::buttonNormal);
        // Nothing jumps: the flash moves only as time passes.
        EXPECT_EQ (button.pressFlash(), before);
        const auto run = followFlash (button, pressed ? pressFlashOpacity : 0.0f);
        EXPECT_GE (run.settledAfterMs, 90.0) << "the change takes a tenth of a second";
        // A late first tick may jump straight to the target: if it comes 120 ms after the press,
        // the whole tenth of a second has gone by and there is no middle value to be seen.
        if (run.firstTickOnTime)
        {
            EXPECT_TRUE (run.sawBetween);
        }
        const auto expected = pressed ? over (black, juce::Colours::white.withAlpha (0.1f)) : black;
        expectNear (paintOver (button, black).getPixelAt (4, 4), expected, 2, pressed ? "pressed" : "released");
    }
}

TEST (ButtonStyles, AddButtonHasNoPressFeedback)
{
    StyledButton button ({ "Add", {} }, AddButtonStyle {});
    button.setSize (60, 30);
    const auto before = paintOver (button, juce::Colours::black);
    button.setState (juce::Button::buttonDown);
    // Twice the length of the fade, so a flash would be complete by now.
    testing::runMessagesFor (200ms);
    EXPECT_EQ (button.pressFlash(), 0.0f);
    const auto pressed = paintOver (button, juce::Colours::black);
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            ASSERT_EQ (before.getPixelAt (x, y), pressed.getPixelAt (x, y)) << x << "," << y;
}

TEST (ButtonStyles, ClickRunsTheAction)
{
    int runs = 0;
    StyledButton button ({ "Go", {} }, ButtonBaseStyle { juce::Colours::red }, [&] { ++runs; });
    // triggerClick posts a message instead of calling the action directly, so the result has to be
    // waited for.
    button.triggerClick();
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return runs == 1; }, 2s));
}

} // namespace
} // namespace qv
