// Drawn shapes and the mask layer: the paths shapes give, their resize, their records, and masks
// that mixers apply on the headless GL context.

#include "sources/generated/DrawShape.h"
#include "sources/generated/MaskRenderer.h"

#include "GeneratedTestSupport.h"
#include "MixTestSupport.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/juce/JucePainter.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFLayerTransform.h"
#include "support/JsonKeys.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qv::test {

namespace {

// Builds a shape of one point and calls updatePath at once, so that its path and handleBoundingBox
// can be read. The cases that change scale, rotation, offset or points set these first and call
// updatePath themselves, since path and box are worked out from them.
DrawShape shapeAt (PaintPoint start, DrawShapeAlgorithm kind)
{
    DrawShape shape (start, kind);
    shape.updatePath();
    return shape;
}

// Compares with a tolerance of 1e-9 because turned shapes go through sines and cosines, whose
// rounding would fail an exact comparison. The text in what names the table case that failed.
void expectRect (const ShapeRect& actual, const ShapeRect& expected, const std::string& what)
{
    EXPECT_NEAR (actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR (actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR (actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR (actual.height, expected.height, 1e-9) << what;
}

} // namespace

TEST (DrawShapes, PathsFollowTheKindAndTheTransform)
{
    const struct
    {
        const char* what;
        // A function rather than a finished shape, so that each case can set its own fields before
        // it calls updatePath.
        std::function<DrawShape()> make;
        ShapeRect bounds;
    } cases[] = {
        { "a circle is the circle in the 80-square about its point",
          [] { return shapeAt ({ 100, 100 }, DrawShapeAlgorithm::circle); }, { 60, 60, 80, 80 } },
        { "a rectangle scaled twice across and moved right",
          [] {
              // The unscaled square spans 60 to 140 on both axes. Doubling x about the centre 100
              // gives 20 to 180, and the offset of 10 then gives 30 to 190, so the box starts at
              // 30 and is 160 wide. The offset itself is not scaled, or the box would start at 40.
              DrawShape s ({ 100, 100 }, DrawShapeAlgorithm::rectangle);
              s.scaleX = 2;
              s.offset = { 10, 0 };
              s.updatePath();
              return s;
          },
          { 30, 60, 160, 80 } },
        { "a turn of 90 degrees stands a 160 x 80 rectangle up about its centre",
          [] {
              // Scaling comes before the turn. The scaled box spans 20 to 180 across and 60 to 140
              // down, and a quarter turn about (100, 100) swaps the two spans. With the turn
              // first, the square would look unchanged and the scale would leave it 160 wide and
              // 80 high.
              DrawShape s ({ 100, 100 }, DrawShapeAlgorithm::rectangle);
              s.scaleX = 2;
              s.rotation = 90;
              s.updatePath();
              return s;
          },
          { 60, 20, 80, 160 } },
        { "a stroke of one point is that point", [] { return shapeAt ({ 7, 9 }, DrawShapeAlgorithm::free); }, { 7, 9, 0, 0 } },
        { "a stroke of two points is their segment",
          [] {
              DrawShape s ({ 0, 0 }, DrawShapeAlgorithm::free);
              s.points.push_back ({ 30, 40 });
              s.updatePath();
              return s;
          },
          { 0, 0, 30, 40 } },
        { "a longer stroke runs through the midpoints to its last point",
          [] {
              // The box alone cannot tell a smoothed stroke from one with a sharp corner, as both
              // span 0 to 100 on each axis. That is why the outline's own points are checked after
              // the loop.
              DrawShape s ({ 0, 0 }, DrawShapeAlgorithm::free);
              s.points.insert (s.points.end(), { { 100, 0 }, { 100, 100 } });
              s.updatePath();
              return s;
          },
          { 0, 0, 100, 100 } },
    };
    for (const auto& each : cases)
    {
        const auto shape = each.make();
        expectRect (shape.path.bounds(), each.bounds, each.what);
        // With these shapes the handle box equals the bounds of the transformed path, so scale,
        // turn and offset must have reached both after one updatePath.
        expectRect (shape.handleBoundingBox, each.bounds, each.what);
    }

    // The smoothed stroke passes through the midpoint of its first two points and ends at the last.
    DrawShape stroke ({ 0, 0 }, DrawShapeAlgorithm::free);
    stroke.points.insert (stroke.points.end(), { { 100, 0 }, { 100, 100 } });
    stroke.updatePath();
    const auto& outline = stroke.path.subpaths.front();
    // The midpoint of (0, 0) and (100, 0) must be a point of the outline itself, not merely lie on
    // one of its segments. The comparison is exact, which halves of whole numbers allow.
    EXPECT_NE (std::find (outline.begin(), outline.end(), PaintPoint { 50, 0 }), outline.end());
    EXPECT_EQ (outline.back(), (PaintPoint { 100, 100 }));
}

// The deltas count for both sides of the shape: a new extent is the old one plus twice the delta,
// and the scale is the new extent over the unscaled one.
TEST (DrawShapes, ResizeGrowsBothSidesAndLeavesAnAxisWithoutExtentAlone)
{
    const auto square = shapeAt ({ 100, 100 }, DrawShapeAlgorithm::rectangle);
    auto grown = square;
    // 80 + 2 * 10 = 100 across and 80 - 2 * 20 = 40 down, so a negative delta shrinks the shape
    // and the scales become 1.25 and 0.5.
    grown.resize (square, 10, -20);
    EXPECT_DOUBLE_EQ (grown.scaleX, 100.0 / 80.0);
    EXPECT_DOUBLE_EQ (grown.scaleY, 40.0 / 80.0);
    // The two boxes differ in where they are anchored. scaleBounds keeps its corner at (60, 60)
    // and takes the new size, while the path grows about the centre (100, 100) and so spans 50 to
    // 150 by 80 to 120.
    expectRect (grown.scaleBounds, { 60, 60, 100, 40 }, "scale bounds");
    expectRect (grown.path.bounds(), { 50, 80, 100, 40 }, "about the centre");

    // A flat stroke has no height to scale by: its vertical scale stays, and its record stays whole.
    DrawShape flat ({ 0, 50 }, DrawShapeAlgorithm::free);
    flat.points.push_back ({ 40, 50 });
    flat.updatePath();
    auto resized = flat;
    // Across, 40 + 2 * 20 = 80 over 40 gives 2. Down, 0 + 2 * 30 = 60 would have to be divided by
    // a height of 0, so that scale keeps its old value of 1.
    resized.resize (flat, 20, 30);
    EXPECT_DOUBLE_EQ (resized.scaleX, 2.0);
    EXPECT_DOUBLE_EQ (resized.scaleY, 1.0);
    const auto record = toJson (resized);
    // JSON has no number for infinity, so a scale divided by zero could not survive being written
    // and read back.
    EXPECT_FALSE (record["scale_y"].is_null());
    EXPECT_DOUBLE_EQ (fromJson<DrawShape> (record).scaleY, 1.0);

    auto point = shapeAt ({ 5, 5 }, DrawShapeAlgorithm::free);
    // One point has no extent on either axis, so neither scale moves. The shape is also passed as
    // its own starting shape here.
    point.resize (point, 10, 10);
    EXPECT_DOUBLE_EQ (point.scaleX, 1.0);
    EXPECT_DOUBLE_EQ (point.scaleY, 1.0);
}

TEST (DrawShapes, RecordsWriteTheirKeysInOrderAndKeepATurn)
{
    auto shape = shapeAt ({ 100, 100 }, DrawShapeAlgorithm::circle);
    auto record = toJson (shape);
    // An unturned shape leaves the rotation key out, whereas the skews are written even at 0. The
    // order of the keys is part of what is checked.
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "points", "scale_x", "scale_y", "skew_x", "skew_y", "offset",
                                                            "linewidth", "shape" }));
    // The kind is stored as a number: 1 for the circle here and 2 for the rectangle in the sparse
    // record further down.
    EXPECT_EQ (record["shape"], 1);
    EXPECT_EQ (record["points"], Json::parse ("[[100.0, 100.0]]"));

    shape.rotation = 30;
    shape.skewX = 0.25;
    shape.updatePath();
    record = toJson (shape);
    EXPECT_EQ (record["rotation"], 30.0);
    const auto read = fromJson<DrawShape> (record);
    EXPECT_EQ (read.rotation, 30.0);
    EXPECT_EQ (read.skewX, 0.25);
    // The id is not among the keys, so a shape that is read is a new one even when all its stored
    // values match.
    EXPECT_NE (read.id, shape.id);
    // The path is not stored either; decoding has to work it out again from the points and the
    // transform, here with a turn and a skew in force.
    expectRect (read.path.bounds(), shape.path.bounds(), "a read shape has its path");

    // Only the keys a record must have. Scales left out read as 1 and skews as 0, which leaves the
    // points as they are.
    auto sparse = Json::parse (R"({"points": [[1, 2]], "offset": [0, 0], "linewidth": 1, "shape": 2})");
    const auto defaults = fromJson<DrawShape> (sparse);
    EXPECT_EQ (defaults.scaleX, 1.0);
    EXPECT_EQ (defaults.scaleY, 1.0);
    EXPECT_EQ (defaults.skewX, 0.0);
    EXPECT_EQ (defaults.skewY, 0.0);
    EXPECT_EQ (defaults.shape, DrawShapeAlgorithm::rectangle);

    for (const char* key : { "points", "offset", "linewidth", "shape" })
    {
        // Each pass starts from a whole record, so exactly one key is missing and the failure can
        // be put down to it.
        auto broken = sparse;
        broken.erase (key);
        ::testing::internal::CaptureStderr();
        EXPECT_THROW (fromJson<DrawShape> (broken), DecodingError) << key;
        // Fetching the text also ends the capture. GoogleTest allows one stderr capture at a time,
        // so each pass has to end its own before the next begins.
        EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Draw Shape Decode Error"), std::string::npos) << key;
    }
    // A number of the right type that stands for no kind must fail as well, instead of becoming an
    // enum value without a name. The loop erased keys from copies only, so this record is
    // otherwise whole.
    sparse["shape"] = 3;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW (fromJson<DrawShape> (sparse), DecodingError);
    ::testing::internal::GetCapturedStderr();
}

TEST (MaskRecord, WritesFourKeysAndReadsBackWithANewId)
{
    const auto mask = MaskRenderer::create();
    mask->setOriginalSize ({ 320, 180 });
    mask->addShape (DrawShape ({ 100, 100 }, DrawShapeAlgorithm::rectangle));
    mask->setInverted (true);

    const auto record = toJson (*mask);
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "original_size", "shapes", "inverted", "layer_transform" }));
    EXPECT_EQ (record["original_size"], Json::parse ("[320.0, 180.0]"));
    // A mixer holds its mask through a base type and writes it with encode, which must give the
    // same record as toJson on the mask itself.
    EXPECT_EQ (mask->encode(), record);

    // The decoder returns the base type, so the cast also proves which class it made.
    const auto read = std::dynamic_pointer_cast<MaskRenderer> (MaskRenderer::decodeMixerMask (record, CodingPath()));
    ASSERT_NE (read, nullptr);
    EXPECT_NE (read->id(), mask->id());
    EXPECT_TRUE (read->inverted().get());
    ASSERT_EQ (read->shapes().get().size(), 1u);
    expectRect (read->shapes().get()[0].path.bounds(), { 60, 60, 80, 80 }, "the read shape");
    // The ids differ and yet the records are equal, because the id is not written. The comparison
    // also covers the layer transform, which is not looked at separately here.
    EXPECT_EQ (toJson (*read), record);

    auto withoutInversion = record;
    // The record said true, so a false after reading can come only from the default for a missing
    // key.
    withoutInversion.erase ("inverted");
    EXPECT_FALSE (fromJson<std::shared_ptr<MaskRenderer>> (withoutInversion)->inverted().get());

    for (const char* key : { "original_size", "shapes", "layer_transform" })
    {
        auto broken = record;
        broken.erase (key);
        ::testing::internal::CaptureStderr();
        EXPECT_THROW (fromJson<std::shared_ptr<MaskRenderer>> (broken), DecodingError) << key;
        EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Mask Renderer Layer Decode Error"), std::string::npos) << key;
    }

    // A file cannot make a mask draw without end.
    auto huge = record;
    huge["shapes"][0]["points"] = Json::array();
    // The <= makes maxPoints + 1 points, the smallest number over the limit, and puts them all
    // into a single shape.
    for (std::size_t i = 0; i <= MaskRenderer::maxPoints; ++i)
        huge["shapes"][0]["points"].push_back (Json::array ({ 1.0, 2.0 }));
    ::testing::internal::CaptureStderr();
    EXPECT_THROW (fromJson<std::shared_ptr<MaskRenderer>> (huge), DecodingError);
    ::testing::internal::GetCapturedStderr();
    settle();
}

TEST (MaskRecord, MixersAndChainItemsReadTheirMasksAsMaskLayers)
{
    const auto mask = MaskRenderer::create();
    mask->setOriginalSize ({ 64, 64 });
    mask->addShape (DrawShape ({ 32, 32 }, DrawShapeAlgorithm::circle));

    ISFMixer mixer;
    mixer.setMask (mask);
    const auto mixerRecord = toJson (mixer);
    const auto readMixer = fromJson<std::shared_ptr<ISFMixer>> (mixerRecord);
    EXPECT_NE (std::dynamic_pointer_cast<MaskRenderer> (readMixer->mask()), nullptr);
    // Reading gives new ids, so the objects are compared through their records.
    EXPECT_EQ (toJson (*readMixer), mixerRecord);

    const auto wrapper = ISFRenderWrapper::mask (mask);
    EXPECT_EQ (wrapper.name(), "Mask");
    const auto readWrapper = fromJson<ISFRenderWrapper> (toJson (wrapper));
    // The mask must be there before the records are compared, so that two wrappers without one
    // could not pass as equal.
    ASSERT_NE (readWrapper.maskSource(), nullptr);
    EXPECT_EQ (toJson (readWrapper), toJson (wrapper));
    settle();
}

namespace {

// Sets the shared render size to 32 x 32 for each test and puts the old one back afterwards, since
// it is global and other tests would see the change. It does not install a painter: each test
// picks the counting one or the real one.
class MaskFrames : public ::testing::Test
{
protected:
    MaskFrames() { setSharedRenderSize (pixelSize (32, 32)); }
    ~MaskFrames() override
    {
        setSharedRenderSize (before);
        settle();
    }

    // Renders one frame of the mask on the render thread and waits for the result, which is what
    // makes it possible to capture the arguments by reference.
    std::shared_ptr<FrameBuffer> maskFrame (MaskRenderer& mask, const std::shared_ptr<FrameBuffer>& upper)
    {
        return onRenderThread ([&] { return mask.render (upper, project, 32, 32); });
    }

    // Initialised before the constructor's body runs, so it holds the size from before the fixture
    // changed it. Reading the size after the change would make the destructor restore 32 x 32.
    RenderSize before = sharedRenderSize();
    std::shared_ptr<CountingPainter> counting = std::make_shared<CountingPainter>();
    TestProject project;
};

} // namespace

TEST_F (MaskFrames, AMaskWithoutPictureOrShapesHandsTheFrameOnUnchanged)
{
    const InstalledPainter installed (counting);
    const auto mask = MaskRenderer::create();
    mask->setOriginalSize ({ 32, 32 });
    const auto upper = onRenderThread ([] { return solidBuffer (32, 32, { 1.0f, 0.0f, 0.0f, 1.0f }); });
    // The pointers are compared: the very same buffer comes back, not a copy with equal pixels.
    EXPECT_EQ (maskFrame (*mask, upper), upper) << "a new mask";

    mask->addShape (DrawShape ({ 16, 16 }, DrawShapeAlgorithm::rectangle));
    // setOriginalSize and addShape queue one redraw each, and the two are not merged. Nothing is
    // drawn until the main queue is pumped.
    EXPECT_EQ (MainQueue::shared().pump(), 2) << "two assignments, two redraws";
    EXPECT_EQ (counting->fillCalls, 2);
    EXPECT_NE (maskFrame (*mask, upper), upper) << "cut by the shader";

    mask->setShapes ({});
    EXPECT_EQ (maskFrame (*mask, upper), upper) << "no shapes, although a picture exists";
    // Runs the redraw that setShapes queued, so that the count below covers the two inversions
    // alone.
    MainQueue::shared().pump();

    mask->setInverted (true);
    mask->setInverted (false);
    // Going to true and back ends at the starting value, but both assignments still queue a
    // redraw.
    EXPECT_EQ (MainQueue::shared().pump(), 2) << "every assignment redraws";
    EXPECT_FALSE (counting->lastInverted);
}

TEST_F (MaskFrames, ThePictureIsBoundFromTheFrameAfterTheShaderLoads)
{
    const InstalledPainter installed (counting);
    const auto mask = MaskRenderer::create();
    mask->setOriginalSize ({ 32, 32 });
    mask->addShape (DrawShape ({ 16, 16 }, DrawShapeAlgorithm::rectangle));
    MainQueue::shared().pump();
    const auto upper = onRenderThread ([] { return solidBuffer (32, 32, { 1.0f, 0.0f, 0.0f, 1.0f }); });

    ASSERT_NE (maskFrame (*mask, upper), nullptr);
    // The flag belongs to the render side and is therefore read on the render queue. The first
    // frame gives a buffer but does not yet bind the picture to the shader.
    EXPECT_FALSE (onRenderQueue ([&] { return mask->didSetBuffer(); })) << "the first frame loads the shader";
    ASSERT_NE (maskFrame (*mask, upper), nullptr);
    EXPECT_TRUE (onRenderQueue ([&] { return mask->didSetBuffer(); }));

    mask->setInverted (true);
    MainQueue::shared().pump();
    EXPECT_FALSE (onRenderQueue ([&] { return mask->didSetBuffer(); })) << "a new picture waits for its upload";
    // One frame is enough this time, because the shader is already loaded and only the new picture
    // has to be uploaded.
    maskFrame (*mask, upper);
    EXPECT_TRUE (onRenderQueue ([&] { return mask->didSetBuffer(); }));
}

TEST_F (MaskFrames, ARectangleMaskLetsTheUpperLayerThroughOnlyInsideIt)
{
    // Declared first and so destroyed last: the JUCE painter is taken away while JUCE is still
    // running.
    juce::ScopedJuceInitialiser_GUI juce;
    const InstalledPainter installed (std::make_shared<JucePainter>());

    const auto mask = MaskRenderer::create();
    mask->setOriginalSize ({ 32, 32 });
    // A square of 16 about (16, 16): pixels 8 to 23 on both axes.
    DrawShape square ({ 16, 16 }, DrawShapeAlgorithm::rectangle);
    // The unscaled square is 80 wide and would cover the whole 32-pixel picture; 80 * 0.2 = 16
    // leaves a border outside it to probe.
    square.scaleX = square.scaleY = 0.2;
    mask->addShape (square);
    MainQueue::shared().pump();

    ISFMixer mixer (BlendMode::mix, false);
    mixer.setMask (mask);
    const auto size = pixelSize (32, 32);
    const Pixel red { 1.0f, 0.0f, 0.0f, 1.0f };
    const Pixel blue { 0.0f, 0.0f, 1.0f, 1.0f };
    const auto lower = onRenderThread ([&] { return solidBuffer (32, 32, blue); });
    const auto upper = onRenderThread ([&] { return solidBuffer (32, 32, red); });

    std::shared_ptr<FrameBuffer> mixed;
    // The first frame loads the mask's shader and the second binds its picture, so only the second
    // result shows the cut.
    for (int frame = 0; frame < 2; ++frame)
        mixed = onRenderThread ([&] { return mixer.mixBuffers (project, lower, upper, size); });
    ASSERT_NE (mixed, nullptr);
    const auto pixels = onRenderThread ([&] { return readBack (dynamic_cast<const GPUBuffer&> (*mixed)); });
    // The pixels read back start with the bottom row, while the probes count from the top. For
    // (16, 3) the row is 31 - 3 = 28 and the index 28 * 32 + 16 = 912.
    const auto at = [&] (int x, int yFromTop) { return pixels[static_cast<std::size_t> ((31 - yFromTop) * 32 + x)]; };
    // The inner probes lie one pixel inside the edges at 8 and 23 and the outer ones at least four
    // pixels outside, so softened edge pixels do not decide the result.
    const struct { int x, y; Pixel expected; } probes[] = {
        { 16, 16, red }, { 9, 9, red }, { 22, 22, red }, { 9, 22, red },
        { 4, 16, blue }, { 27, 16, blue }, { 16, 3, blue }, { 16, 28, blue }, { 1, 1, blue },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE (near (at (probe.x, probe.y), probe.expected))
            << "(" << probe.x << ", " << probe.y << "): " << describe (at (probe.x, probe.y));
}

} // namespace qv::test
