// The pictures the JUCE painter draws: one line of text fitted into the frame less its margins,
// and filled outlines for masks.

#include "platform/juce/JucePainter.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <string>

namespace qv::test {

namespace {

// A bounding box whose right and bottom edges are part of it. It starts inside out, with left and
// top huge and right and bottom at -1, so that the first inked pixel replaces all four.
struct Ink
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
    // Both edges count, hence the + 1: left 40 and right 40 is one pixel wide. Ask any() first,
    // since an empty box gives a negative width.
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The box around every pixel whose alpha is above half, in picture pixels from the top left.
Ink inkOf (const DecodedImage& image)
{
    Ink ink;
    // Four bytes to a pixel with alpha last, hence * 4 + 3. The limit of 127 leaves out the faint
    // rim of smoothed glyphs, which would widen the box.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[static_cast<std::size_t> ((y * image.width + x) * 4 + 3)] > 127)
            {
                ink.left = std::min (ink.left, x);
                ink.right = std::max (ink.right, x);
                ink.top = std::min (ink.top, y);
                ink.bottom = std::max (ink.bottom, y);
            }
    return ink;
}

// Returns the bytes in the order red, green, blue, alpha. The point must lie inside the picture,
// with x below width and y below height.
std::array<std::uint8_t, 4> pixelAt (const DecodedImage& image, int x, int y)
{
    const auto* p = image.rgba.data() + static_cast<std::size_t> ((y * image.width + x) * 4);
    return { p[0], p[1], p[2], p[3] };
}

class Pictures : public ::testing::Test
{
protected:
    // Declared before the painter, so JUCE is up before the painter is made and is shut down only
    // after it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    JucePainter painter;
};

} // namespace

TEST (TextFit, TheLineTakesTheLargestSizeThatFitsInsideTheMargins)
{
    const struct
    {
        // The line's extents are those at size 1000. The result is 1000 times the smaller of
        // (width - 80) / lineWidth and (height - 80) / lineHeight, held between 5 and 1000. In the
        // second case 560 / 4000 gives 140 and 280 / 1000 gives 280, so 140 wins. A frame of 60
        // leaves -20 inside the margins and ends at the lower bound, and an empty line takes the
        // upper one.
        double lineWidth, lineHeight, width, height, expected;
    } cases[] = {
        { 400.0, 1000.0, 1920.0, 1080.0, 1000.0 * 1000.0 / 1000.0 }, // short and tall: the height decides
        { 4000.0, 1000.0, 640.0, 360.0, 1000.0 * 560.0 / 4000.0 },   // the width decides
        { 1000.0, 2000.0, 640.0, 360.0, 1000.0 * 280.0 / 2000.0 },   // tall: the height decides
        { 1.0e7, 1000.0, 640.0, 360.0, 5.0 },                        // never below 0.5 % of 1000
        { 100.0, 100.0, 4000.0, 4000.0, 1000.0 },                    // never above 1000
        { 0.0, 0.0, 640.0, 360.0, 1000.0 },                          // an empty line
        { 4000.0, 1000.0, 60.0, 60.0, 5.0 },                         // no room inside the margins
    };
    for (const auto& each : cases)
        EXPECT_DOUBLE_EQ (OffscreenPainter::fittedTextSize (each.lineWidth, each.lineHeight, each.width, each.height),
                          each.expected)
            << each.lineWidth << " in " << each.width << "x" << each.height;
}

TEST_F (Pictures, AWordFillsTheFrameInsideItsMarginsCentredAndWhite)
{
    const auto picture = painter.drawTextLine ("Quorvela", "Helvetica", 640, 360);
    ASSERT_TRUE (picture.has_value());
    ASSERT_EQ (picture->width, 640);
    ASSERT_EQ (picture->height, 360);
    const auto ink = inkOf (*picture);
    ASSERT_TRUE (ink.any()) << "a font the machine lacks falls back to the default one";
    // The margins are 40 pixels on each side, so the ink has to stay within 40 to 600 across and
    // 40 to 320 down.
    EXPECT_GE (ink.left, 40);
    EXPECT_LE (ink.right, 600);
    EXPECT_GE (ink.top, 40);
    EXPECT_LE (ink.bottom, 320);
    EXPECT_GT (ink.width(), 300) << "as large as fits";
    EXPECT_NEAR ((ink.left + ink.right) / 2.0, 320.0, 24.0);
    // More slack than across, because the letters do not fill the height of the line evenly and
    // the ink may sit off its middle.
    EXPECT_NEAR ((ink.top + ink.bottom) / 2.0, 180.0, 60.0);
    EXPECT_EQ (pixelAt (*picture, 0, 0), (std::array<std::uint8_t, 4> { 0, 0, 0, 0 })) << "nothing behind the text";

    // The inked pixels are white.
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x)
            if (const auto p = pixelAt (*picture, x, y); p[3] == 255)
            {
                // One fully opaque pixel settles it. Smoothed edge pixels, with an alpha below
                // 255, are passed over.
                EXPECT_EQ (p, (std::array<std::uint8_t, 4> { 255, 255, 255, 255 }));
                return;
            }
}

TEST_F (Pictures, ALongTextShrinksToStayOnOneLine)
{
    std::string text;
    // Twelve times 22 characters make 264, far too long for the frame at a large size.
    for (int i = 0; i < 12; ++i)
        text += "Lights over the river ";
    const auto picture = painter.drawTextLine (text, "DejaVu Sans", 1280, 720);
    ASSERT_TRUE (picture.has_value());
    const auto ink = inkOf (*picture);
    ASSERT_TRUE (ink.any());
    EXPECT_GT (ink.width(), 1000) << "the line spans the frame";
    // A text broken into lines could stay larger and would be taller, so a low box together with a
    // wide one shows a single small line.
    EXPECT_LT (ink.height(), 60) << "one line, not wrapped";
    EXPECT_GE (ink.left, 40);
    EXPECT_LE (ink.right, 1240);
}

TEST_F (Pictures, AnEmptyTextIsAClearPictureOfTheFrameSize)
{
    const auto picture = painter.drawTextLine ("", "Helvetica", 120, 90);
    // An empty text is a valid request and gives a clear picture, not a failure. A frame without
    // width, as in the last check, gives none.
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->width, 120);
    EXPECT_EQ (picture->height, 90);
    EXPECT_FALSE (inkOf (*picture).any());
    EXPECT_FALSE (painter.drawTextLine ("x", "Helvetica", 0, 90).has_value());
}

TEST_F (Pictures, OutlinesFillWhiteOverBlackOrBlackOverWhiteWhenInverted)
{
    // One outline from 10 to 30 on both axes. The last point does not repeat the first, so filling
    // has to close the shape.
    const std::vector<PaintOutline> square { { { 10, 10 }, { 30, 10 }, { 30, 30 }, { 10, 30 } } };
    for (const bool inverted : { false, true })
    {
        const auto picture = painter.fillOutlines (square, 40, 40, inverted);
        ASSERT_TRUE (picture.has_value());
        // Shape and ground are both opaque, so the mask is carried by the colour and not by the
        // alpha.
        const std::array<std::uint8_t, 4> shape = inverted ? std::array<std::uint8_t, 4> { 0, 0, 0, 255 }
                                                            : std::array<std::uint8_t, 4> { 255, 255, 255, 255 };
        const std::array<std::uint8_t, 4> ground = inverted ? std::array<std::uint8_t, 4> { 255, 255, 255, 255 }
                                                             : std::array<std::uint8_t, 4> { 0, 0, 0, 255 };
        EXPECT_EQ (pixelAt (*picture, 20, 20), shape) << inverted;
        // Close to the lower left corner, where a smaller or shifted square would show the ground
        // instead.
        EXPECT_EQ (pixelAt (*picture, 11, 28), shape) << inverted;
        EXPECT_EQ (pixelAt (*picture, 5, 20), ground) << inverted;
        EXPECT_EQ (pixelAt (*picture, 35, 35), ground) << inverted;

        // Without outlines the whole picture is ground: black normally, white when inverted.
        const auto empty = painter.fillOutlines ({}, 8, 8, inverted);
        ASSERT_TRUE (empty.has_value());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ (pixelAt (*empty, x, y), ground);
    }
}

} // namespace qv::test
