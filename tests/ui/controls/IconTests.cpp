/*
 * Checks the icon set on two levels: finished icons looked up by name, and the glyph builder that
 * joins strokes, fills and cut-outs into one path. The drawing tests paint into a cleared
 * transparent image and read alpha back, so ink and empty space can be told apart; paintIcon
 * supplies such images, and coverage and alphaAt sum them up or sample them. The builder test
 * needs no image and asks the built path itself, in the coordinates of a box running from 0 to 1.
 */
#include "ui/controls/IconGlyph.h"
#include "ui/controls/Icons.h"

#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv {
namespace {

// GoogleTest takes ownership of the environment, so nothing here deletes it, and registering it in
// a namespace-scope initialiser gets it in place before the tests run. The leading :: names
// GoogleTest's namespace, as a plain testing inside qv finds the project's own.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Every symbol name the program's views ask for: buttons, toggles, tabs, toolbars and the
// modulation waveform picker.
constexpr std::string_view symbolsTheViewsUse[] = {
    "antenna.radiowaves.left.and.right",
    "arrow.clockwise",
    "arrow.down",
    "arrow.left.and.line.vertical.and.arrow.right",
    "arrow.up",
    "arrow.up.left.and.arrow.down.right",
    "arrowshape.down",
    "arrowshape.up",
    "cable.connector",
    "camera",
    "character.cursor.ibeam",
    "checkmark",
    "checkmark.circle.fill",
    "chevron.backward",
    "chevron.down",
    "chevron.left",
    "circle",
    "circle.fill",
    "circle.lefthalf.filled",
    "circle.slash",
    "command",
    "cube.fill",
    "dial.medium.fill",
    "doc.badge.plus",
    "doc.fill",
    "doc.on.doc.fill",
    "ellipsis",
    "eye",
    "eye.fill",
    "eye.slash",
    "eyebrow",
    "forward.end",
    "gearshape",
    "globe",
    "hand.raised.fingers.spread.fill",
    "heart",
    "heart.fill",
    "lfo.bounce",
    "lfo.pulse",
    "lfo.ramp",
    "lfo.samplehold",
    "lfo.sine",
    "lfo.smoothsquare",
    "lfo.square",
    "lfo.staircase",
    "lfo.triangle",
    "link",
    "list.bullet.rectangle",
    "list.bullet.rectangle.fill",
    "lock.fill",
    "lock.open.fill",
    "macwindow.on.rectangle",
    "message.fill",
    "music.note",
    "paintbrush.pointed.fill",
    "pause.fill",
    "pencil",
    "photo.fill",
    "play.fill",
    "play.rectangle.fill",
    "plus",
    "power",
    "scribble",
    "shift",
    "sparkles.tv.fill",
    "square.fill",
    "square.lefthalf.filled",
    "stop",
    "stop.fill",
    "trash",
    "trash.fill",
    "wand.and.stars.inverse",
    "xmark",
    "xmark.circle.fill",
};

// The icon painted white into a transparent square image of the size.
juce::Image paintIcon (std::string_view name, int size)
{
    // The final true clears the image, so pixels the icon misses keep alpha 0; the alpha checks
    // below rely on that.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    Icons::draw (g, name, image.getBounds().toFloat(), juce::Colours::white);
    return image;
}

// The share of the image's pixels that are at least half covered.
float coverage (const juce::Image& image)
{
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() >= 128 ? 1 : 0;
    // Both factors must be above 0, as an empty image would divide 0 by 0. The casts keep the
    // division from truncating to a whole number.
    return static_cast<float> (inked) / static_cast<float> (image.getWidth() * image.getHeight());
}

// Takes fractions of the image rather than pixels: 0 is the first column or row and 1 the last. In
// a 48-pixel image 0.03 becomes 0.03 x 47 = 1.41, column 1, and 0.44 becomes 20.68, column 21.
float alphaAt (const juce::Image& image, float fx, float fy)
{
    const auto x = juce::roundToInt (fx * static_cast<float> (image.getWidth() - 1));
    const auto y = juce::roundToInt (fy * static_cast<float> (image.getHeight() - 1));
    return image.getPixelAt (x, y).getFloatAlpha();
}

TEST (Icons, NamesAreSortedAndUnique)
{
    const auto names = Icons::names();
    // An empty list would pass both checks below, so it is ruled out first.
    ASSERT_FALSE (names.empty());
    EXPECT_TRUE (std::is_sorted (names.begin(), names.end()));
    // adjacent_find compares neighbours only, so it proves uniqueness just together with the
    // sorted order checked before it.
    EXPECT_EQ (std::adjacent_find (names.begin(), names.end()), names.end());
}

TEST (Icons, EverySymbolTheViewsUseIsDrawn)
{
    for (const auto name : symbolsTheViewsUse)
        EXPECT_TRUE (Icons::has (name)) << name;
}

TEST (Icons, EveryIconIsAVisibleShapeInsideTheUnitBox)
{
    for (const auto name : Icons::names())
    {
        SCOPED_TRACE (std::string (name));
        EXPECT_TRUE (Icons::has (name));
        const auto path = Icons::path (name);
        // An empty path ends the whole test here, since its bounds would make the checks below
        // meaningless; a failed EXPECT is reported and the loop goes on to the next icon.
        ASSERT_FALSE (path.isEmpty());
        EXPECT_TRUE (path.isUsingNonZeroWinding());
        const auto bounds = path.getBounds();
        constexpr float tolerance = 0.001f;
        EXPECT_GE (bounds.getX(), -tolerance);
        EXPECT_GE (bounds.getY(), -tolerance);
        EXPECT_LE (bounds.getRight(), 1.0f + tolerance);
        EXPECT_LE (bounds.getBottom(), 1.0f + tolerance);
        // The longer side spans the box, so icons fitted into a frame fill it alike.
        EXPECT_NEAR (std::max (bounds.getWidth(), bounds.getHeight()), 1.0f, 0.01f);

        // At 24 x 24 there are 576 pixels, so an icon needs at least 18 inked ones (18 / 576 =
        // 0.031) and must leave at least 3 uninked (573 / 576 = 0.9948).
        const auto share = coverage (paintIcon (name, 24));
        EXPECT_GT (share, 0.03f);
        EXPECT_LT (share, 0.995f);
    }
}

TEST (Icons, UnknownNameHasNoPathButDrawsAMarker)
{
    // The last name differs from the known xmark only in its capital, so lookup has to be
    // case-sensitive.
    for (const auto name : { std::string_view {}, std::string_view { "no.such.symbol" }, std::string_view { "Xmark" } })
    {
        EXPECT_FALSE (Icons::has (name));
        EXPECT_TRUE (Icons::path (name).isEmpty());
    }
    // The stand-in marker is visible, so a missing icon does not pass unnoticed.
    const auto marker = coverage (paintIcon ("no.such.symbol", 24));
    EXPECT_GT (marker, 0.05f);
    EXPECT_LT (marker, 0.6f);
}

TEST (Icons, DrawPaintsOnlyInsideItsBoundsInTheColour)
{
    // The area lies off centre with room on each side (columns 10 to 21 and rows 7 to 18 of 32),
    // so ink that spills over an edge or is drawn at the origin lands outside it.
    const juce::Rectangle<float> area (10.0f, 7.0f, 12.0f, 12.0f);
    for (const auto name : { std::string_view { "stop.fill" }, std::string_view { "xmark" }, std::string_view { "ellipsis" },
                             std::string_view { "no.such.symbol" } })
    {
        SCOPED_TRACE (std::string (name));
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        {
            juce::Graphics g (image);
            Icons::draw (g, name, area, juce::Colours::red);
        }
        int inside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (pixel.getAlpha() == 0)
                    continue;
                // Tests the pixel's centre, so column 21 counts as inside (21.5) and column 22 as
                // outside (22.5). Even the faintest ink gets here, as only alpha 0 is skipped.
                EXPECT_TRUE (area.contains (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f)) << x << "," << y;
                EXPECT_EQ (pixel.getGreen(), 0);
                ++inside;
            }
        // Without this, drawing nothing at all would pass.
        EXPECT_GT (inside, 0);
    }
}

TEST (Icons, DrawKeepsTheAspectAndCentres)
{
    // A square icon in a wide frame takes the frame's height and sits in its middle.
    juce::Image image (juce::Image::ARGB, 48, 16, true);
    {
        juce::Graphics g (image);
        Icons::draw (g, "stop.fill", image.getBounds().toFloat(), juce::Colours::white);
    }
    // Fitted to the height, the icon is 16 x 16 and covers columns 16 to 31. Row 2 shows that it
    // reaches near the top, and columns 4 and 43 would be inked if it were stretched across the
    // frame.
    EXPECT_GT (image.getPixelAt (24, 8).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (24, 2).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (4, 8).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (43, 8).getAlpha(), 0);
}

// Filled icons are solid where their shape is, outlined ones are open inside, and cut-outs leave
// holes in the fill rather than ink: the points below fall where the platform's symbols put them.
TEST (Icons, FillsOutlinesAndCutOutsLandWhereTheyBelong)
{
    struct Case
    {
        std::string_view name;
        float x, y;
        bool inked;
    };
    constexpr Case cases[] = {
        { "circle.fill", 0.5f, 0.5f, true },
        { "circle", 0.5f, 0.5f, false },
        { "circle", 0.03f, 0.5f, true },
        { "stop.fill", 0.5f, 0.5f, true },
        { "stop", 0.5f, 0.5f, false },
        { "heart.fill", 0.5f, 0.5f, true },
        { "heart", 0.5f, 0.5f, false },
        { "checkmark.circle.fill", 0.12f, 0.5f, true },
        { "checkmark.circle.fill", 0.44f, 0.66f, false },
        { "checkmark.circle.fill", 0.5f, 0.2f, true },
        { "xmark.circle.fill", 0.5f, 0.5f, false },
        { "xmark.circle.fill", 0.5f, 0.2f, true },
        { "xmark", 0.5f, 0.5f, true },
        { "xmark", 0.5f, 0.1f, false },
        { "plus", 0.5f, 0.5f, true },
        { "plus", 0.2f, 0.2f, false },
        { "circle.lefthalf.filled", 0.3f, 0.5f, true },
        { "circle.lefthalf.filled", 0.7f, 0.5f, false },
        { "square.lefthalf.filled", 0.3f, 0.5f, true },
        { "square.lefthalf.filled", 0.7f, 0.5f, false },
        { "gearshape", 0.5f, 0.5f, true },
        { "gearshape", 0.5f, 0.3f, false },
        { "gearshape", 0.5f, 0.17f, true },
        { "eye.fill", 0.5f, 0.5f, true },
        { "eye.fill", 0.5f, 0.32f, false },
        { "pause.fill", 0.5f, 0.5f, false },
        { "pause.fill", 0.3f, 0.5f, true },
        { "play.fill", 0.4f, 0.5f, true },
        { "play.fill", 0.9f, 0.15f, false },
        { "lock.fill", 0.5f, 0.75f, true },
        { "lock.fill", 0.5f, 0.25f, false },
        // The slash is parted from the pupil it crosses by a gap on either side.
        { "eye.slash", 0.5f, 0.5f, true },
        { "eye.slash", 0.435f, 0.558f, false },
        { "eye.slash", 0.5f, 0.775f, true },
    };
    for (const auto& c : cases)
    {
        const auto image = paintIcon (c.name, 48);
        const auto alpha = alphaAt (image, c.x, c.y);
        // A point has to sit clear of anti-aliased edges, because an alpha between 0.2 and 0.8
        // fails whichever way the case expects.
        if (c.inked)
            EXPECT_GT (alpha, 0.8f) << c.name << " at " << c.x << "," << c.y;
        else
            EXPECT_LT (alpha, 0.2f) << c.name << " at " << c.x << "," << c.y;
    }
}

TEST (Icons, MirroredPairsAreMirrorImages)
{
    struct Pair
    {
        std::string_view a, b;
        bool vertical;
    };
    constexpr Pair pairs[] = {
        { "arrow.up", "arrow.down", true },
        { "arrowshape.up", "arrowshape.down", true },
    };
    for (const auto& pair : pairs)
    {
        const auto a = paintIcon (pair.a, 32);
        const auto b = paintIcon (pair.b, 32);
        // Anti-aliasing may shade mirrored edges a little differently, so up to 7 of the 1024
        // pixels may differ by more than 64 in alpha.
        int different = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const auto mirrored = pair.vertical ? b.getPixelAt (x, 31 - y) : b.getPixelAt (31 - x, y);
                different += std::abs (a.getPixelAt (x, y).getAlpha() - mirrored.getAlpha()) > 64 ? 1 : 0;
            }
        EXPECT_LT (different, 8) << pair.a << " / " << pair.b;
    }
}

// Whether the built glyph is filled at the point of the unit box.
bool inkedAt (const IconGlyph& glyph, float x, float y) { return glyph.build().contains (x, y); }

juce::Path square (float x0, float y0, float x1, float y1)
{
    juce::Path p;
    p.addRectangle (x0, y0, x1 - x0, y1 - y0);
    return p;
}

// Shapes given either winding direction add up, so crossing strokes and overlapping fills stay
// ink; a cut-out leaves a hole in one layer, and erasing clears every layer.
TEST (IconGlyph, PiecesCombineWhateverWayTheyWind)
{
    juce::Path clockwise = square (0.0f, 0.0f, 1.0f, 1.0f);
    // Runs down the left side first, then right and up, against the clockwise rectangle. Simply
    // put together under the non-zero rule, the two would cancel to 0 where they overlap and leave
    // a hole.
    juce::Path anticlockwise;
    anticlockwise.startNewSubPath (0.5f, 0.0f);
    anticlockwise.lineTo (0.5f, 1.0f);
    anticlockwise.lineTo (1.5f, 1.0f);
    anticlockwise.lineTo (1.5f, 0.0f);
    anticlockwise.closeSubPath();

    IconGlyph overlapping;
    overlapping.fill (clockwise).fill (anticlockwise);
    // The union spans 1.5 x 1, scaled so its width fills the box: the overlap sits in the middle.
    EXPECT_TRUE (inkedAt (overlapping, 0.5f, 0.5f));
    // Scaling by 1 / 1.5 moves the overlap from 0.5 to 1.0 across to about 0.33 to 0.67; the probe
    // at 0.1 comes from 0.15, which only the first shape covers.
    EXPECT_TRUE (inkedAt (overlapping, 0.1f, 0.5f));

    IconGlyph crossing;
    juce::Path across, down;
    // The bars run rightwards and upwards and share only the middle square, so the probe there
    // finds out whether crossing strokes cancel.
    across.startNewSubPath (0.0f, 0.5f);
    across.lineTo (1.0f, 0.5f);
    down.startNewSubPath (0.5f, 1.0f);
    down.lineTo (0.5f, 0.0f);
    crossing.stroke (across, 0.2f).stroke (down, 0.2f);
    EXPECT_TRUE (inkedAt (crossing, 0.5f, 0.5f));

    IconGlyph cutOut;
    cutOut.fill (clockwise).cut (square (0.4f, 0.4f, 0.6f, 0.6f));
    EXPECT_FALSE (inkedAt (cutOut, 0.5f, 0.5f));
    EXPECT_TRUE (inkedAt (cutOut, 0.2f, 0.5f));

    IconGlyph erased;
    // The erased square lies inside both fills: 0.35 is covered by both but outside the erased 0.4
    // to 0.6, and 0.2 only by the larger one.
    erased.fill (clockwise).fill (square (0.3f, 0.3f, 0.7f, 0.7f)).erase (square (0.4f, 0.4f, 0.6f, 0.6f));
    EXPECT_FALSE (inkedAt (erased, 0.5f, 0.5f));
    EXPECT_TRUE (inkedAt (erased, 0.35f, 0.5f));
    EXPECT_TRUE (inkedAt (erased, 0.2f, 0.5f));

    // What is added after an erase is drawn over the cleared place.
    erased.fill (square (0.45f, 0.45f, 0.55f, 0.55f));
    EXPECT_TRUE (inkedAt (erased, 0.5f, 0.5f));

    EXPECT_TRUE (IconGlyph().build().isEmpty());
}

} // namespace
} // namespace qv
