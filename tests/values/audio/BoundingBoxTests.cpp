/*
 * Checks how a box of four corner points and an origin turns into its enclosing rectangle, and how
 * it is written to and read from JSON. The rectangle is derived: after the points are changed by
 * hand, updateRect has to be called, while decoding does this itself and encoding leaves the
 * rectangle out. Failures inside the object are printed to stderr and wrapped in a short error,
 * but a value that is not an object fails with its own error and prints nothing.
 */
#include "values/BoundingBox.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

TEST (BoundingBox, RectEnclosesTheCornersPlacedByTheOriginAndMirrored)
{
    struct Row
    {
        const char* name;
        Point p1, p2, p3, p4, origin;
        Rect rect;
    };
    // The rows fit x = corner x + origin x and y = 2 - origin y - corner y. In the skewed one the
    // corner y values 0 to 4 with origin y 0 become 2 down to -2, so the rectangle starts at -2
    // with height 4. Equal corners give a size of zero and not an error.
    const Row rows[] = {
        { "initial corners", { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 1 }, { 0, 0, 1, 1 } },
        { "corners of a square of side 2", { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 1 }, { 0, -1, 2, 2 } },
        { "every corner the same point", { 0.3, 0.4 }, { 0.3, 0.4 }, { 0.3, 0.4 }, { 0.3, 0.4 }, { 0, 1 }, { 0.3, 0.6, 0, 0 } },
        { "origin moves the box", { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 1, 0 }, { 1, 1, 1, 1 } },
        { "skewed quadrilateral", { 0.5, 0 }, { 3, 1 }, { 2, 4 }, { -1, 2 }, { 0, 0 }, { -1, -2, 4, 4 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        BoundingBox box;
        box.p1 = row.p1;
        box.p2 = row.p2;
        box.p3 = row.p3;
        box.p4 = row.p4;
        box.origin = row.origin;
        // The points are plain fields and assigning them does not touch the rectangle, so it is
        // recomputed here.
        box.updateRect();
        EXPECT_DOUBLE_EQ (box.rect().x, row.rect.x);
        EXPECT_DOUBLE_EQ (box.rect().y, row.rect.y);
        EXPECT_DOUBLE_EQ (box.rect().width, row.rect.width);
        EXPECT_DOUBLE_EQ (box.rect().height, row.rect.height);
    }
    // A new box already has a matching rectangle without a call to updateRect.
    EXPECT_EQ (BoundingBox().rect(), (Rect { 0, 0, 1, 1 }));
}

TEST (BoundingBoxCoding, EncodesTheFivePointsAsPairs)
{
    EXPECT_EQ (toJson (BoundingBox()).dump(),
               R"({"p1":[0.0,0.0],"p2":[1.0,0.0],"p3":[1.0,1.0],"p4":[0.0,1.0],"origin":[0.0,1.0]})");
}

TEST (BoundingBoxCoding, DecodingRecomputesTheRect)
{
    // The "rect" in the text contradicts the points and has no effect. The lower edge comes from 2
    // - 1 - 2 = -1.
    const auto box = decodeJsonText<BoundingBox> (R"({"p1": [0, 0], "p2": [2, 0], "p3": [2, 2], "p4": [0, 2],
                                                      "origin": [0, 1], "rect": [[5, 5], [5, 5]]})");
    EXPECT_EQ (box.p3, (Point { 2, 2 }));
    EXPECT_EQ (box.rect(), (Rect { 0, -1, 2, 2 }));
}

TEST (BoundingBoxCoding, FailuresPrintTheErrorAndThrowTheShortMismatch)
{
    // In order: no origin, a pair with one number, a pair with three, an object in place of a
    // pair, and a string in place of a number.
    const char* texts[] = {
        R"({"p1": [0, 0], "p2": [1, 0], "p3": [1, 1], "p4": [0, 1]})",
        R"({"p1": [0, 0], "p2": [1, 0], "p3": [1, 1], "p4": [0, 1], "origin": [0]})",
        R"({"p1": [0, 0], "p2": [1, 0, 2], "p3": [1, 1], "p4": [0, 1], "origin": [0, 1]})",
        R"({"p1": {"x": 0, "y": 0}, "p2": [1, 0], "p3": [1, 1], "p4": [0, 1], "origin": [0, 1]})",
        R"({"p1": ["0", 0], "p2": [1, 0], "p3": [1, 1], "p4": [0, 1], "origin": [0, 1]})",
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        testing::internal::CaptureStderr();
        try
        {
            decodeJsonText<BoundingBox> (text);
            // GoogleTest allows one stderr capture at a time, so it has to be ended on this path
            // too before the next round starts another.
            testing::internal::GetCapturedStderr();
            ADD_FAILURE() << "decoded";
        }
        catch (const DecodingError& error)
        {
            const auto console = testing::internal::GetCapturedStderr();
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong typ");
            ASSERT_NE (error.underlying(), nullptr);
            // The printed line carries the underlying error, the only place where the cause
            // appears in words, as the thrown text is the same for all rows. The spelling is
            // compared literally.
            EXPECT_EQ (console, "Errror " + error.underlying()->describe() + "\n");
        }
    }

    testing::internal::CaptureStderr();
    try
    {
        // The outer value is an array, so decoding fails before a point is read. That error
        // arrives unwrapped, with no underlying one.
        decodeJsonText<BoundingBox> ("[[0, 0]]");
        ADD_FAILURE() << "decoded";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.underlying(), nullptr);
        EXPECT_NE (error.description(), "Wrong typ");
    }
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace qv::test
