/*
 * Renders a four-coloured picture through ISFLayerTransform, the bundled Transform shader on its
 * own, and ISFResize, then compares chosen pixels with the colours expected there. Coordinates
 * count from the bottom left, and the probes sit on both sides of an edge, so a shift of one pixel
 * shows. Rendering and reading back run through onRenderThread(), while settle() is called before
 * a transform's parameters are looked up. Two further cases write a transform to its record and
 * read it back, or check how a broken record fails.
 */
#include "render/passes/ISFLayerTransform.h"
#include "render/passes/ISFResize.h"

#include "MixTestSupport.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFScene.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "support/DecodingConsole.h"
#include "support/JsonKeys.h"
#include "support/RenderQueue.h"
#include "values/Parameter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qv::test {

namespace {

constexpr Pixel red { 1.0f, 0.0f, 0.0f, 1.0f };
constexpr Pixel blue { 0.0f, 0.0f, 1.0f, 1.0f };
constexpr Pixel green { 0.0f, 1.0f, 0.0f, 1.0f };
constexpr Pixel white { 1.0f, 1.0f, 1.0f, 1.0f };
// Alpha is 0 here, so bars and uncovered areas must be transparent, not opaque black.
constexpr Pixel clear { 0.0f, 0.0f, 0.0f, 0.0f };

// A source in four quadrants, so that a flip or a shift on either axis shows: red at the bottom
// left, blue at the bottom right, green at the top left, white at the top right.
std::shared_ptr<GPUBuffer> quadrants (int width, int height)
{
    // For a 16 x 4 source the right half starts at x = 8 and the top half at y = 2.
    return paintedBuffer (width, height, [=] (int x, int y) {
        const bool right = x >= width / 2;
        const bool top = y >= height / 2;
        return top ? (right ? white : green) : (right ? blue : red);
    });
}

// A pixel of the rendered frame, not of the source, and the colour it must have.
struct Probe
{
    int x;
    int y;
    Pixel expected;
};

// A failed ASSERT in here leaves only this function, so the calling test goes on; what tells the
// cases apart in the output.
void expectProbes (const std::shared_ptr<FrameBuffer>& frame, int width, int height, const std::vector<Probe>& probes,
                   const std::string& what)
{
    const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
    ASSERT_NE (buffer, nullptr) << what;
    ASSERT_EQ (buffer->width(), width) << what;
    // With both sizes confirmed, the index below stays inside the pixels for probes within width
    // and height.
    ASSERT_EQ (buffer->height(), height) << what;
    const auto read = onRenderThread ([&] { return readBack (*buffer); });
    for (const auto& probe : probes)
    {
        // Rows follow each other from the bottom up: (4, 6) in a frame 16 wide is pixel 6 * 16 + 4
        // = 100.
        const auto actual = read[static_cast<std::size_t> (probe.y * width + probe.x)];
        EXPECT_TRUE (near (actual, probe.expected))
            << what << " at (" << probe.x << ", " << probe.y << "): " << describe (actual) << " expected " << describe (probe.expected);
    }
}

// Finds a parameter by name and returns a reference to the value it holds, so the wrapper has to
// outlive the result. An unknown name throws, and so does std::get when the parameter is not a
// float.
FloatValue& floatParameter (const ISFSceneWrapper& wrapper, const std::string& name)
{
    for (const auto& each : wrapper.parameters().get())
        if (each->name() == name)
            return *std::get<std::shared_ptr<FloatValue>> (each->value());
    throw std::runtime_error ("no parameter " + name);
}

// Where the quadrants land when the transform's x is a quarter: moved left by a quarter.
const std::vector<Probe> movedLeftByAQuarter { { 0, 6, red }, { 4, 6, blue }, { 7, 9, white }, { 12, 7, clear } };

} // namespace

TEST (LayerTransform, NewTransformFitsTheSourceWholeAndCentred)
{
    TestProject project;
    ISFLayerTransform transform;
    // A 4:1 source in a square frame fills the middle quarter of the height.
    const auto placed = onRenderThread ([&] { return transform.render (quadrants (16, 4), nullptr, project, pixelSize (16, 16)); });
    // At full width the source keeps its 4 rows, and (16 - 4) / 2 = 6 puts them in rows 6 to 9.
    // Rows 5 and 10 are the first clear ones, and the colours change between rows 7 and 8.
    expectProbes (placed, 16, 16, {
        { 0, 6, red }, { 15, 7, blue }, { 0, 8, green }, { 15, 9, white },
        { 7, 5, clear }, { 8, 10, clear }, { 0, 0, clear }, { 15, 15, clear },
    }, "default placement");
}

TEST (LayerTransform, AbsentInputStillGivesAFrameOfTheSize)
{
    TestProject project;
    ISFLayerTransform transform;
    const auto placed = onRenderThread ([&] { return transform.render (nullptr, nullptr, project, pixelSize (6, 3)); });
    // Two opposite corners are probed: without a source the frame still has the requested size and
    // is clear.
    expectProbes (placed, 6, 3, { { 0, 0, clear }, { 5, 2, clear } }, "no input");
}

TEST (LayerTransform, ItsParametersAreTheShadersInputsAndPlaceTheSource)
{
    TestProject project;
    ISFLayerTransform transform;
    const auto render = [&] {
        return onRenderThread ([&] { return transform.render (quadrants (16, 4), nullptr, project, pixelSize (16, 16)); });
    };
    // This frame's picture is not used. It is rendered and settled first so that the shader's
    // inputs are present as parameters when the names are read.
    render();
    settle();

    std::vector<std::string> names;
    for (const auto& each : transform.wrapper()->parameters().get())
        names.push_back (each->name());
    EXPECT_EQ (names, (std::vector<std::string> { "x", "y", "width", "height", "scale", "lockedScale", "blackEdges" }));

    // A quarter of 16 pixels is 4, so the picture covers x = -4 to 11. The seam between left and
    // right moves from 8 to 4, which makes (4, 6) blue and (12, 7) clear.
    floatParameter (*transform.wrapper(), "x").setValueFromControl (0.25f);
    expectProbes (render(), 16, 16, movedLeftByAQuarter, "x at a quarter");
}

TEST (LayerTransform, ARecordKeepsItsParametersAfterTheSceneLoads)
{
    TestProject project;
    ISFLayerTransform original;
    // The source may be null because this render serves only to get the parameters; x can be set
    // after settle().
    onRenderThread ([&] { return original.render (nullptr, nullptr, project, pixelSize (4, 4)); });
    settle();
    floatParameter (*original.wrapper(), "x").setValueFromControl (0.25f);

    const auto record = toJson (original);
    EXPECT_EQ (keysOf (record), std::vector<std::string> { "wrapper" });
    EXPECT_EQ (record["wrapper"], toJson (*original.wrapper()));

    const auto read = fromJson<std::shared_ptr<ISFLayerTransform>> (record);
    EXPECT_NE (*read->wrapper(), *original.wrapper());
    // Rendered before settle(), so the stored x must already act on the first frame after reading.
    // The check after settle() then shows that the shader's own default has not replaced it.
    const auto placed = onRenderThread ([&] { return read->render (quadrants (16, 4), nullptr, project, pixelSize (16, 16)); });
    settle();
    expectProbes (placed, 16, 16, movedLeftByAQuarter, "read from a record");
    EXPECT_EQ (floatParameter (*read->wrapper(), "x").inputValue(), 0.25f);
}

TEST (LayerTransform, ARecordWithoutItsWrapperFailsToRead)
{
    // The first record lacks the wrapper; the second has one with nothing but an empty parameter
    // list. Both must end in the same error for the caller.
    for (const auto* text : { R"({})", R"({ "wrapper": { "parameters": [] } })" })
    {
        ::testing::internal::CaptureStderr();
        try
        {
            fromJson<std::shared_ptr<ISFLayerTransform>> (Json::parse (text));
            ADD_FAILURE() << text << " was read";
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch) << text;
            EXPECT_EQ (error.description(), "transform") << text;
            // One line for the innermost failure: the transform's own when its wrapper is missing,
            // the wrapper's when the wrapper is there but broken.
            EXPECT_TRUE (printedOnceAsInnermost (::testing::internal::GetCapturedStderr(), error)) << text;
            // The capture was already ended in this branch, so the call after the try block must
            // be skipped. That call serves the path where nothing was thrown, because a new
            // capture cannot start while one is open.
            continue;
        }
        ::testing::internal::GetCapturedStderr();
    }
}

TEST (TransformShader, InputsMoveSizeAndRepeatTheSource)
{
    struct Case
    {
        std::string what;
        // Inputs that a case does not name keep the shader's defaults.
        std::map<std::string, ISFValue> inputs;
        std::vector<Probe> probes;
    };
    // Half scale turns 16 x 4 into 8 x 2, at x 4 to 11 and y 7 to 8. Half width gives the same box
    // while the scale is locked; unlocked with full height it is x 4 to 11 over all 16 rows.
    // Moving up by a quarter shifts rows 6 to 9 to 10 to 13. When repeating, (3, 7) is the last
    // column of the copy to the left, so blue, and (4, 6) the top row of the copy below, so green.
    // A width of 0 must give a clear frame.
    const std::vector<Case> cases {
        { "moved left by a quarter", { { "x", 0.25f } }, movedLeftByAQuarter },
        { "moved up by a quarter", { { "y", 0.75f } },
          { { 0, 10, red }, { 15, 13, white }, { 0, 9, clear }, { 0, 14, clear } } },
        { "half scale", { { "scale", 0.5f } },
          { { 4, 7, red }, { 11, 7, blue }, { 4, 8, green }, { 11, 8, white }, { 3, 7, clear }, { 12, 8, clear }, { 4, 6, clear } } },
        { "half width, locked", { { "width", 0.5f } },
          { { 4, 7, red }, { 11, 8, white }, { 3, 7, clear } } },
        { "unlocked box of half width and full height", { { "lockedScale", false }, { "width", 0.5f }, { "height", 1.0f } },
          { { 4, 0, red }, { 11, 0, blue }, { 4, 15, green }, { 11, 15, white }, { 3, 8, clear }, { 12, 8, clear } } },
        { "half scale repeating", { { "scale", 0.5f }, { "blackEdges", false } },
          { { 3, 7, blue }, { 12, 7, red }, { 4, 6, green }, { 4, 9, red } } },
        { "no size", { { "width", 0.0f } },
          { { 8, 8, clear }, { 0, 7, clear } } },
    };

    TestProject project;
    for (const auto& each : cases)
    {
        const auto placed = onRenderThread ([&] {
            // Each case gets a new scene, so no input carries over from the one before. The
            // rendered buffer is returned and checked after the scene is gone.
            ISFScene scene (project.renderKit());
            EXPECT_TRUE (scene.useFile (BundledShaders::pathFor ("Transform")).has_value());
            for (const auto& [name, value] : each.inputs)
                EXPECT_TRUE (scene.setValue (name, value)) << name;
            scene.setFilterInputImageBuffer (quadrants (16, 4));
            return scene.allocAndRenderToBuffer (16, 16, 0.0);
        });
        expectProbes (placed, 16, 16, each.probes, each.what);
    }
}

TEST (Resize, FitsTheFrameWholeIntoTheNewSize)
{
    struct Case
    {
        std::string what;
        int sourceWidth, sourceHeight, width, height;
        std::vector<Probe> probes;
    };
    // The source grows or shrinks until it just fits. 16 x 4 into 16 x 16 stays as it is, in rows
    // 6 to 9; 4 x 4 into 16 x 8 doubles to 8 x 8, at x 4 to 11; 4 x 2 grows fourfold and 32 x 16
    // halves, both without bars.
    const std::vector<Case> cases {
        { "wide into square: bars above and below", 16, 4, 16, 16,
          { { 0, 6, red }, { 15, 9, white }, { 0, 5, clear }, { 15, 10, clear } } },
        { "square into wide: bars at the sides", 4, 4, 16, 8,
          { { 4, 0, red }, { 11, 0, blue }, { 4, 7, green }, { 11, 7, white }, { 3, 4, clear }, { 12, 4, clear } } },
        { "same proportions, larger", 4, 2, 16, 8,
          { { 0, 0, red }, { 15, 0, blue }, { 0, 7, green }, { 15, 7, white } } },
        { "same proportions, smaller", 32, 16, 16, 8,
          { { 0, 0, red }, { 15, 7, white } } },
    };

    TestProject project;
    // Shared by all the cases, so it must follow a change of source and frame size from one render
    // to the next.
    ISFResize resize;
    for (const auto& each : cases)
    {
        const auto resized = onRenderThread ([&] {
            return resize.render (quadrants (each.sourceWidth, each.sourceHeight), project, pixelSize (each.width, each.height));
        });
        expectProbes (resized, each.width, each.height, each.probes, each.what);
    }
}

TEST (Resize, AbsentInputGivesAnEmptyFrameOfTheSize)
{
    TestProject project;
    ISFResize resize;
    // Whatever an earlier frame was, a frame without input shows none of it.
    onRenderThread ([&] { return resize.render (quadrants (4, 4), project, pixelSize (4, 4)); });
    // The size differs from the earlier 4 x 4 frame as well, so neither its pixels nor its
    // dimensions may be reused.
    const auto empty = onRenderThread ([&] { return resize.render (nullptr, project, pixelSize (10, 5)); });
    expectProbes (empty, 10, 5, { { 0, 0, clear }, { 5, 2, clear }, { 9, 4, clear } }, "no input");
}

} // namespace qv::test
