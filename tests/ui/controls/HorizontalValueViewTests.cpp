/*
 * Checks how a horizontal meter turns a value into a painted bar, from the fill-width arithmetic
 * down to single pixels. One test calls the static width function alone, while the painting tests
 * pass a look to PaintedMeter, which sizes the view to 200 by 20, paints it once and lets them
 * probe pixels. The last test leaves painting aside and reads what setLook returns as fields
 * change.
 */
#include "ui/controls/HorizontalValueView.h"
#include "ui/controls/Theme.h"

#include "CardTestPixels.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::coloursNear;

TEST (HorizontalValueView, FillWidthIsClampedAtZeroOnly)
{
    struct Case
    {
        float width;
        float value;
        float expected;
    };
    // The expected width is width times value less 4, raised to 0 when negative: 200 x 0.5 - 4 =
    // 96, while 3 x 1 - 4 = -1 becomes 0.
    const Case cases[] = {
        { 200.0f, 0.0f, 0.0f },
        { 200.0f, 0.02f, 0.0f },  // exactly 4 / width
        { 200.0f, 0.01f, 0.0f },
        { 200.0f, 0.5f, 96.0f },
        { 200.0f, 1.0f, 196.0f },
        { 3.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (HorizontalValueView::fillWidth (c.width, c.value), c.expected) << c.width << " x " << c.value;
}

// The view must get its size before it is painted, because the image is taken once and later
// changes to the view do not reach it. Probes default to row 10, the middle of the 20.
struct PaintedMeter
{
    explicit PaintedMeter (HorizontalValueView::Look look) : view (std::move (look))
    {
        view.setSize (200, 20);
        image = testing::paintComponent (view);
    }

    juce::Colour at (int x, int y = 10) const { return image.getPixelAt (x, y); }

    HorizontalValueView view;
    juce::Image image;
};

TEST (HorizontalValueView, FullValueFillsUpToTwoPointsFromBothEnds)
{
    const PaintedMeter meter ({ 1.0f, ParameterSource::audioLow, 20.0 });
    const auto red = Theme::system (SystemColour::red);
    for (const int x : { 2, 100, 197 })
        EXPECT_TRUE (coloursNear (meter.at (x), red)) << x;
    // A fill of 196 starting at 2 covers columns 2 to 197, so 1 and 198 are the first columns
    // outside it.
    for (const int x : { 1, 198 })
        EXPECT_FALSE (coloursNear (meter.at (x), red, 40)) << x;
    // Above and below the fill, 2 inside the outline, the background shows.
    EXPECT_TRUE (coloursNear (meter.at (100, 1), Theme::named (NamedColour::bg), 10));
}

TEST (HorizontalValueView, NoFillUpToFourPointsOfValue)
{
    for (const float value : { 0.0f, 0.02f })
    {
        const PaintedMeter meter ({ value, ParameterSource::audioHigh, 20.0 });
        for (const int x : { 2, 3, 4, 100 })
            EXPECT_TRUE (coloursNear (meter.at (x), Theme::named (NamedColour::bg), 2)) << value << " at " << x;
    }
}

TEST (HorizontalValueView, FillTakesTheColourOfItsSource)
{
    struct Case
    {
        std::optional<ParameterSource> source;
        juce::Colour expected;
    };
    const Case cases[] = {
        { ParameterSource::fader, Theme::system (SystemColour::orange) },
        { ParameterSource::time, Theme::system (SystemColour::purple) },
        { ParameterSource::audioHigh, Theme::system (SystemColour::yellow) },
        { std::nullopt, Theme::accent() },
    };
    for (const auto& c : cases)
    {
        const PaintedMeter meter ({ 0.5f, c.source, 20.0 });
        EXPECT_TRUE (coloursNear (meter.at (50), c.expected));
        // Half of 200, less the 2-point insets: the fill ends at 98.
        EXPECT_TRUE (coloursNear (meter.at (97), c.expected));
        EXPECT_TRUE (coloursNear (meter.at (99), Theme::named (NamedColour::bg), 2));
    }
}

TEST (HorizontalValueView, OutlineIsTheAccentAtHalfOpacity)
{
    const PaintedMeter meter ({ 0.0f, std::nullopt, 20.0 });
    // The pixel read back is already blended, so the expected colour is composited here in the
    // same way, half-transparent accent over the background.
    const auto onBg = Theme::named (NamedColour::bg).overlaidWith (Theme::accent().withAlpha (0.5f));
    for (const auto& [x, y] : { std::pair { 100, 0 }, std::pair { 100, 19 }, std::pair { 0, 10 }, std::pair { 199, 10 } })
        EXPECT_TRUE (coloursNear (meter.at (x, y), onBg, 10)) << x << ", " << y;
}

TEST (HorizontalValueView, SameLookDoesNotRepaint)
{
    // Each call is compared with the look the previous one left, so the steps change one field at
    // a time and their order matters.
    HorizontalValueView view ({ 0.25f, ParameterSource::lfo, 8.0 });
    EXPECT_FALSE (view.setLook ({ 0.25f, ParameterSource::lfo, 8.0 }));
    EXPECT_TRUE (view.setLook ({ 0.25f, ParameterSource::sequencer, 8.0 }));
    EXPECT_TRUE (view.setLook ({ 0.25f, std::nullopt, 8.0 }));
    EXPECT_TRUE (view.setLook ({ 0.3f, std::nullopt, 8.0 }));
    EXPECT_TRUE (view.setLook ({ 0.3f, std::nullopt, 10.0 }));
    EXPECT_EQ (view.look().height, 10.0);
}

} // namespace
} // namespace qv
