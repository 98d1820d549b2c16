/*
 * Checks how a preset and an aspect ratio become a pixel size, and how the two are stored as JSON.
 * The tables spell out the expected sizes and labels by hand, so a change to a preset, a label or
 * the rounding shows up as a failing row. The JSON tests then show that the two case numbers alone
 * decide the decoded value, whatever width and height say. The last tests cover the picker
 * sources, whose value lists are built from the same kind of labels.
 */
#include "values/RenderSize.h"
#include "values/SelectSource.h"

#include "DecodeFailure.h"

#include <gtest/gtest.h>

namespace qv::test {

using Size = RenderSize::Size;
using Ratio = RenderSize::AspectRatio;

// Rows stand in the order of the raw values, since the loop compares each row's index with the
// stored number: 1280 x 720 is row 5 and has raw value 5. Inserting a preset in the middle would
// renumber the later ones and so change what saved JSON means.
TEST (RenderSize, EachPresetAtSixteenByNineIsTheSizeItsLabelNames)
{
    struct Row
    {
        Size preset;
        const char* label;
        double width;
        double height;
    };
    const Row rows[] = {
        { Size::p80x45,     "80 x 45",     80,   45 },
        { Size::p160x90,    "160 x 90",    160,  90 },
        { Size::p320x180,   "320 x 180",   320,  180 },
        { Size::p640x360,   "640 x 360",   640,  360 },
        { Size::p960x540,   "960 x 540",   960,  540 },
        { Size::p1280x720,  "1280 x 720",  1280, 720 },
        { Size::p1440x810,  "1440 x 810",  1440, 810 },
        { Size::p1920x1080, "1920 x 1080", 1920, 1080 },
        { Size::p3840x2160, "3840\u2009X\u20092160", 3840, 2160 },
    };

    // This has to stop the test on a mismatch, because the loop uses one index for both tables.
    ASSERT_EQ (std::size (rows), renderSizePresets.size());
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.label);
        EXPECT_EQ (static_cast<std::size_t> (renderSizePresets[i].size), i) << "cases 0 to 8 in order";
        EXPECT_EQ (renderSizePresets[i].size, row.preset);
        EXPECT_EQ (label (row.preset), row.label);
        EXPECT_EQ (RenderSize::size (row.preset, Ratio::r16x9), (RenderSize::PixelSize { row.width, row.height }));
    }
    // Counts bytes, not characters: 4 for 3840, 3 for a thin space, 1 for the X, 3 for the second
    // thin space and 4 for 2160 make 15. The other labels use plain spaces and a small x.
    EXPECT_EQ (label (Size::p3840x2160).size(), 15u) << "thin spaces are three bytes each";
}

// The short side of the preset is kept as it is, and the long side is the short side times the
// ratio, rounded to an even number. For 1920 x 1080 at 16:10 that is 1080 x 1.6 = 1728. Ratios
// taller than wide put the long side in the height, so 4:5 gives 1080 x 1350.
TEST (RenderSize, AspectRatioKeepsTheShortSideAndScalesTheLongOne)
{
    struct Row
    {
        Size preset;
        Ratio ratio;
        const char* ratioLabel;
        double width;
        double height;
    };
    // The expected values fit halving, rounding and doubling: 56.25 becomes 28.125, then 28, then
    // 56. The 226 row is the one that tells rounding halves up from rounding them to even, as
    // 112.5 must become 113 and not 112; 337.5 gives 338 under both. At 1:1 no side is rounded, so
    // 45 x 45 stays odd.
    const Row rows[] = {
        { Size::p1920x1080, Ratio::r1x1,   "1:1",   1080, 1080 },
        { Size::p1920x1080, Ratio::r16x9,  "16:9",  1920, 1080 },
        { Size::p1920x1080, Ratio::r16x10, "16:10", 1728, 1080 },
        { Size::p1920x1080, Ratio::r9x16,  "9:16",  1080, 1920 },
        { Size::p1920x1080, Ratio::r3x4,   "3:4",   1080, 1440 },
        { Size::p1920x1080, Ratio::r4x3,   "4:3",   1440, 1080 },
        { Size::p1920x1080, Ratio::r4x5,   "4:5",   1080, 1350 },
        { Size::p1920x1080, Ratio::r5x4,   "5:4",   1350, 1080 },
        // An odd short side: the long side still rounds to the nearest even number.
        { Size::p80x45,     Ratio::r1x1,   "1:1",   45,   45 },
        { Size::p80x45,     Ratio::r16x10, "16:10", 72,   45 },
        { Size::p80x45,     Ratio::r4x3,   "4:3",   60,   45 },
        { Size::p80x45,     Ratio::r5x4,   "5:4",   56,   45 },   // 56.25
        { Size::p80x45,     Ratio::r4x5,   "4:5",   45,   56 },
        { Size::p1440x810,  Ratio::r5x4,   "5:4",   1012, 810 },  // 1012.5
        { Size::p320x180,   Ratio::r5x4,   "5:4",   226,  180 },  // 225 is odd: the halfway case goes up
        { Size::p960x540,   Ratio::r4x5,   "4:5",   540,  676 },  // 675
        { Size::p1440x810,  Ratio::r3x4,   "3:4",   810,  1080 },
        { Size::p960x540,   Ratio::r1x1,   "1:1",   540,  540 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << label (row.preset) << " at " << row.ratioLabel);
        EXPECT_EQ (label (row.ratio), row.ratioLabel);
        const RenderSize size (row.preset, row.ratio);
        EXPECT_EQ (size.width, row.width);
        EXPECT_EQ (size.height, row.height);
        EXPECT_EQ (size.renderSize, row.preset);
        EXPECT_EQ (size.aspectRatio, row.ratio);
    }
}

TEST (RenderSize, DefaultIs1280By720AtSixteenByNine)
{
    EXPECT_EQ (RenderSize(), RenderSize (Size::p1280x720, Ratio::r16x9));
    EXPECT_EQ (RenderSize().width, 1280.0);
    EXPECT_EQ (RenderSize().height, 720.0);
}

// Pairs the presets with the ratios, so a combination whose pixel size is worked out differently
// after decoding would fail the comparison.
TEST (RenderSize, EveryPresetAndRatioRoundTrips)
{
    for (const auto& preset : renderSizePresets)
    {
        for (const auto& ratio : aspectRatioCases)
        {
            const RenderSize size (preset.size, ratio.ratio);
            SCOPED_TRACE (toJson (size).dump());
            EXPECT_EQ (decodeJsonText<RenderSize> (encodeJsonText (size)), size);
        }
    }
    // Pins the stored form itself, which a round trip can't do: key order, pixel sizes written as
    // decimals and cases written as numbers. Preset 2 is 320 x 180, and ratio 0 is 1:1, hence 180
    // by 180.
    EXPECT_EQ (toJson (RenderSize (Size::p320x180, Ratio::r1x1)).dump(),
               R"({"width":180.0,"height":180.0,"render_size":2,"aspect_ratio":0})");
}

TEST (RenderSize, DecodingWorksThePixelSizeOutFromTheCases)
{
    // Width and height contradict the cases on purpose. Preset 4 is 960 x 540 and ratio 3 is 9:16,
    // so the result is 540 x 960 and the stored 12345 and 7 have no effect.
    const auto decoded = decodeJsonText<RenderSize> (R"({"width":12345,"height":7,"render_size":4,"aspect_ratio":3})");
    EXPECT_EQ (decoded, RenderSize (Size::p960x540, Ratio::r9x16));
    EXPECT_EQ (decoded.height, 960.0);
}

TEST (RenderSize, UnknownOrMissingCasesFail)
{
    // Presets end at 8 and ratios at 7, so 9 and 8 are the first numbers past the end. A missing
    // case gets no default, and a number inside a string is refused.
    for (const char* text : { R"({"render_size":9,"aspect_ratio":1})", R"({"render_size":5,"aspect_ratio":8})",
                              R"({"render_size":-1,"aspect_ratio":1})", R"({"render_size":5})",
                              R"({"aspect_ratio":1})", R"({"render_size":"5","aspect_ratio":1})" })
    {
        SCOPED_TRACE (text);
        const auto failure = decodeFailure<RenderSize> (text);
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->description, "Wrong type for RenderSize");
    }
}

// The multiplier list differs from the labels of the enum itself: it has no trailing padding and
// leaves out the N/A case, which gives thirteen entries.
TEST (SelectSource, ValuesListTheLabelsOfEachSource)
{
    EXPECT_EQ (values (SelectSource::renderSizes),
               (std::vector<std::string> { "80 x 45", "160 x 90", "320 x 180", "640 x 360", "960 x 540", "1280 x 720",
                                           "1440 x 810", "1920 x 1080", "3840\u2009X\u20092160" }));
    EXPECT_EQ (values (SelectSource::aspectRatios),
               (std::vector<std::string> { "1:1", "16:9", "16:10", "9:16", "3:4", "4:3", "4:5", "5:4" }));
    EXPECT_EQ (values (SelectSource::timeMultipliers),
               (std::vector<std::string> { "64 Bars", "32 Bars", "16 Bars", "8 Bars", "4 Bars", "2 Bars", "1 Bar",
                                           "1/2", "1/3", "1/4", "1/8", "1/16", "1/32" }));
}

// A source is stored as its case name, so neither an unknown name nor a case number decodes.
TEST (SelectSource, DecodesFromItsCaseName)
{
    EXPECT_EQ (decodeJsonText<SelectSource> (R"("renderSizes")"), SelectSource::renderSizes);
    EXPECT_EQ (decodeJsonText<SelectSource> (R"("aspectRatios")"), SelectSource::aspectRatios);
    EXPECT_EQ (decodeJsonText<SelectSource> (R"("timeMultipliers")"), SelectSource::timeMultipliers);
    EXPECT_THROW (decodeJsonText<SelectSource> (R"("fonts")"), DecodingError);
    EXPECT_THROW (decodeJsonText<SelectSource> ("1"), DecodingError);
}

} // namespace qv::test
