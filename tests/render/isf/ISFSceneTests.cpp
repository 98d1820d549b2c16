/*
 * Renders small shaders through ISFScene and compares pixels read back from the GPU with colours
 * worked out by hand. A test makes a scene on the render thread, loads a file or a source text,
 * sets inputs, then asks for frames of a given size and time. Persistent buffers, the frame count
 * and the last time live in the scene, so the order of frames within a test matters. The render
 * kit and its buffer pool are shared by the whole program, so recycled textures and the memory
 * budget carry over between scenes. Failures show as a null buffer or a failed load, with the
 * reason kept in the scene.
 */
#include "render/isf/ISFSceneTestSupport.h"

#include "platform/image/PNGEncoder.h"

#include "support/ResultTesting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

namespace qv::test {
namespace {

using qv::testing::succeeded;
using Scene = ISFScene;

// Built at the first call, which in these tests comes from inside onRenderThread, and kept until
// the program ends. Scenes made from it draw on the same pool, which the budget and recycling
// tests rely on.
ISFRenderKit& kit()
{
    static ISFRenderKit renderKit;
    return renderKit;
}

// Takes four bytes a pixel, to match rgba8.
std::shared_ptr<GPUBuffer> uploaded (int width, int height, const std::vector<std::uint8_t>& pixels)
{
    auto buffer = kit().bufferPool()->allocate (width, height, PixelFormat::rgba8);
    buffer->upload (pixels);
    return buffer;
}

TEST (ISFScene, MultiPassPersistentFeedbackAccumulatesOverFrames)
{
    // A failed ASSERT in here returns from the lambda only; anything after onRenderThread would
    // still run.
    onRenderThread ([] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useFile (testShader ("Feedback.fs"))));

        std::shared_ptr<GPUBuffer> firstFrame;
        for (int frame = 1; frame <= 5; ++frame)
        {
            SCOPED_TRACE (frame);
            // The shader adds to what the previous frame left, so no frame can be skipped: red is
            // 25.5 after the first and 5 x 25.5 = 127.5 after the fifth.
            const auto output = scene.allocAndRenderToBuffer (64, 33, frame / 30.0);
            ASSERT_NE (output, nullptr);
            ASSERT_EQ (output->width(), 64);
            ASSERT_EQ (output->height(), 33);
            const auto pixel = renderedPixel (*output, 10, 20);
            // A tenth more each frame, through the persistent buffer read in its own pass.
            EXPECT_NEAR (pixel.red, frame * 25.5, 3.0);
            // The half-size pass saw its own size as RENDERSIZE: 64/2 by floor(33/2).
            EXPECT_TRUE (near (pixel, { pixel.red, 32, 16, 255 }));
            if (frame == 1)
                firstFrame = output;
        }
        // A buffer handed out is never drawn into again.
        EXPECT_NEAR (renderedPixel (*firstFrame, 10, 20).red, 25.5, 1.0);
        // Counts the frames rendered since loading, so it is also the index the next frame will
        // get.
        EXPECT_EQ (scene.frameIndex(), 5);
    });
}

TEST (ISFScene, FloatTargetKeepsValuesAboveOne)
{
    onRenderThread ([] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useFile (testShader ("FloatTarget.fs"))));
        std::shared_ptr<GPUBuffer> output;
        // Only the last of the four outputs is looked at; the earlier frames are there to build up
        // the sum.
        for (int frame = 0; frame < 4; ++frame)
            output = scene.allocAndRenderToBuffer (8, 8, frame / 60.0);
        ASSERT_NE (output, nullptr);
        // 4 × 0.75 = 3.0 kept in the float buffer, shown as a quarter.
        EXPECT_TRUE (near (renderedPixel (*output, 3, 3), { 191, 191, 191, 255 }, 2));

        // The same sum in an 8-bit buffer stops at 1.0.
        ASSERT_TRUE (scene.setValue ("useFloat", false));
        // A quarter of the clamped 1.0 is 0.25 x 255 = 64, where the float buffer gave 0.75 x 255
        // = 191. One frame is enough, since the sum had already passed 1.0.
        output = scene.allocAndRenderToBuffer (8, 8, 4 / 60.0);
        EXPECT_TRUE (near (renderedPixel (*output, 3, 3), { 64, 64, 64, 255 }, 2));
    });
}

TEST (ISFScene, FirstVersionFileKeepsItsPersistentBuffer)
{
    onRenderThread ([] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useFile (testShader ("FirstVersion.fs"))));
        ASSERT_NE (scene.header(), nullptr);
        EXPECT_EQ (scene.header()->majorVersion, 1);

        // This output is dropped; the frame is rendered for what it leaves in the persistent
        // buffer.
        scene.allocAndRenderToBuffer (4, 4, 0.0);
        // Expected red is 2 x 0.25 = 0.5, or 128. The centre of pixel (0, 3) lies at 0.5 / 4 =
        // 0.125 and 3.5 / 4 = 0.875, which give 32 and 223.
        const auto output = scene.allocAndRenderToBuffer (4, 4, 0.1);
        ASSERT_NE (output, nullptr);
        // Two frames of 0.25; vv_FragNormCoord at the centre of pixel (0, 3) of 4 × 4.
        EXPECT_TRUE (near (renderedPixel (*output, 0, 3), { 128, 32, 223, 255 }, 2));
    });
}

TEST (ISFScene, VertexShaderBesideTheFileMovesTheQuad)
{
    onRenderThread ([] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useFile (testShader ("RightHalf.fs"))));
        // The vertex shader moves the quad to columns 4 to 7 of the 8.
        const auto output = scene.allocAndRenderToBuffer (8, 2, 0.0);
        ASSERT_NE (output, nullptr);
        const auto pixels = readPixels (*output);
        // Where the moved quad does not reach, the target stays cleared.
        EXPECT_EQ (pixelAt (pixels, 8, 1, 0), (Pixel { 0, 0, 0, 0 }));
        // Column 3 is the last one before the quad's edge, so a quad shifted one pixel too far
        // left would show here.
        EXPECT_EQ (pixelAt (pixels, 8, 3, 1), (Pixel { 0, 0, 0, 0 }));
        // Pixel 6 is 2.5 pixels into the 4-pixel half: the varying the .vs wrote is 0.625.
        EXPECT_TRUE (near (pixelAt (pixels, 8, 6, 0), { 159, 0, 255, 255 }, 2));
    });
}

// The shader is copied into a folder of its own because its image path is resolved from where the
// shader file lies.
TEST (ISFScene, ImportedImageLoadsOnceFromBesideTheShader)
{
    testing::TemporaryFolder folder;
    std::filesystem::copy_file (testShader ("Imported.fs"), folder / "Imported.fs");
    std::filesystem::create_directories (folder / "images");
    // Top row first, as image files store it: red, green, blue over white, black, grey.
    const std::uint8_t palette[] = {
        255, 0, 0, 255,     0, 255, 0, 255,   0, 0, 255, 255,
        255, 255, 255, 255, 0, 0, 0, 255,     128, 128, 128, 255,
    };
    ASSERT_TRUE (writePNGFile (folder / "images/palette.png", { palette, 3, 2, 0 }));

    onRenderThread ([&] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useFile (folder / "Imported.fs")));
        // Removed after loading and before the first frame, so both frames must draw from the copy
        // in memory.
        std::filesystem::remove (folder / "images/palette.png");

        for (int frame = 0; frame < 2; ++frame)
        {
            // Rendered at the image's own size of 3 x 2, so each output pixel shows one pixel of
            // the file. Row 0 is the bottom in the buffer and the second row in the file.
            const auto output = scene.allocAndRenderToBuffer (3, 2, frame);
            ASSERT_NE (output, nullptr);
            const auto pixels = readPixels (*output);
            // Row 1 is the top; alpha carries IMG_SIZE's width, 3.
            EXPECT_EQ (pixelAt (pixels, 3, 0, 1), (Pixel { 255, 0, 0, 3 }));
            EXPECT_EQ (pixelAt (pixels, 3, 2, 1), (Pixel { 0, 0, 255, 3 }));
            EXPECT_EQ (pixelAt (pixels, 3, 0, 0), (Pixel { 255, 255, 255, 3 }));
            EXPECT_TRUE (near (pixelAt (pixels, 3, 2, 0), { 128, 128, 128, 3 }));
        }

        // Loading again looks for the file again, and says which image is missing.
        const auto loaded = scene.useFile (folder / "Imported.fs");
        ASSERT_FALSE (loaded);
        EXPECT_NE (loaded.error().message.find ("Imported image \"palette\""), std::string::npos) << loaded.error().message;
        // A failed load leaves no shader behind; the one that was rendering a moment ago is not
        // kept.
        EXPECT_FALSE (scene.isLoaded());
    });
}

TEST (ISFScene, GeneratorRendersItsInputsWithoutAnyImage)
{
    onRenderThread ([] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useFile (testShader ("Gradient.fs"))));

        // The centre of pixel 0 of 4 is 0.125, or 32, and that of pixel 3 is 0.875, or 223. Alpha
        // carries the level, which starts at 20.
        auto pixels = readPixels (*scene.allocAndRenderToBuffer (4, 4, 0.0));
        EXPECT_TRUE (near (pixelAt (pixels, 4, 0, 0), { 32, 32, 128, 20 }));
        EXPECT_TRUE (near (pixelAt (pixels, 4, 3, 3), { 223, 223, 128, 20 }));

        // A long input receives the value its choice stands for, not the choice's index.
        ASSERT_TRUE (scene.selectLongOption ("level", 2));
        // Choice 2 of the values 10, 20, 40 is 40, and the alpha below shows that same number.
        EXPECT_EQ (scene.value ("level"), ISFValue (std::int64_t { 40 }));
        ASSERT_TRUE (scene.setValue ("tint", ISFColor { 0.0f, 0.0f, 1.0f, 1.0f }));
        ASSERT_TRUE (scene.setValue ("offset", ISFPoint { 0.5f, 0.0f }));
        // The offset of 0.5 moves red from 0.125 to 0.625, which is 159, and leaves green at 32.
        // The tint's blue of 1.0 gives 255 and the level 40.
        pixels = readPixels (*scene.allocAndRenderToBuffer (4, 4, 0.1));
        EXPECT_TRUE (near (pixelAt (pixels, 4, 0, 0), { 159, 32, 255, 40 }));

        // An event fires for one frame only.
        ASSERT_TRUE (scene.setValue ("flash", true));
        EXPECT_EQ (renderedPixel (*scene.allocAndRenderToBuffer (4, 4, 0.2), 1, 1), (Pixel { 255, 255, 255, 255 }));
        // Nothing resets "flash" between the two calls. The scene has to clear it after the frame,
        // while the level, tint and offset set before stay as they were.
        EXPECT_TRUE (near (renderedPixel (*scene.allocAndRenderToBuffer (4, 4, 0.3), 0, 0), { 159, 32, 255, 40 }));
    });
}

// Input and output are both 5 x 3, so each output pixel can be compared with the input pixel at
// the same place. Colours are inverted and alpha passes through.
TEST (ISFScene, EffectProcessesItsInputImage)
{
    onRenderThread ([] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useFile (testShader ("Invert.fs"))));
        const auto pattern = patternPixels (5, 3);
        scene.setFilterInputImageBuffer (uploaded (5, 3, pattern));

        auto pixels = readPixels (*scene.allocAndRenderToBuffer (5, 3, 0.0));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const auto in = pixelAt (pattern, 5, x, y);
                EXPECT_TRUE (near (pixelAt (pixels, 5, x, y), { 255 - in.red, 255 - in.green, 255 - in.blue, in.alpha })) << x << "," << y;
            }

        // The Boolean input named after a GLSL function still reaches the shader.
        ASSERT_TRUE (scene.setValue ("inverse", false));
        pixels = readPixels (*scene.allocAndRenderToBuffer (5, 3, 0.1));
        EXPECT_TRUE (near (pixelAt (pixels, 5, 4, 2), pixelAt (pattern, 5, 4, 2)));

        // Without an input image the effect reads transparent black.
        scene.setFilterInputImageBuffer (nullptr);
        // Inversion is switched on again to make the missing image visible: black becomes 255 in
        // each colour, while its alpha stays 0.
        ASSERT_TRUE (scene.setValue ("inverse", true));
        EXPECT_EQ (renderedPixel (*scene.allocAndRenderToBuffer (5, 3, 0.2), 2, 1), (Pixel { 255, 255, 255, 0 }));
    });
}

// The first pass writes the time values into a float target, and the second subtracts that stored
// time from its own. The difference is 0 only if both passes were given the same time. Float
// buffers are needed in both, as 8-bit ones would clamp a time of 2.0 to 1.
TEST (ISFScene, TimeAdvancesPerFrameAndIsTheSameInEveryPass)
{
    onRenderThread ([] {
        Scene scene (kit());
        const auto loaded = scene.useSource (R"J(/*{ "ISFVSN": "2", "PASSES": [ { "TARGET": "first", "FLOAT": true }, { "FLOAT": true } ] }*/
void main() {
    if (PASSINDEX == 0)
        gl_FragColor = vec4(TIME, TIMEDELTA, float(FRAMEINDEX), 0.0);
    else
        gl_FragColor = vec4(TIME - IMG_THIS_PIXEL(first).r, IMG_THIS_PIXEL(first).g, IMG_THIS_PIXEL(first).b, float(PASSINDEX));
}
)J", std::nullopt, {});
        ASSERT_TRUE (succeeded (loaded));

        struct Frame
        {
            double time;
            float expectedDelta;
        };
        // A clock that steps back gives no negative delta.
        const Frame frames[] = { { 2.0, 0.0f }, { 2.5, 0.5f }, { 2.25, 0.0f }, { 3.0, 0.75f } };
        // The first frame has no earlier one, so its delta is 0. After 2.5 the clock steps back to
        // 2.25 and the delta is 0 again, yet 2.25 becomes the new reference: the last frame gives
        // 3.0 - 2.25 = 0.75, not 0.5.
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (i);
            const auto output = scene.allocAndRenderToBuffer (2, 2, frames[i].time);
            ASSERT_NE (output, nullptr);
            // The last pass has no target, so its FLOAT setting decides the format of the buffer
            // handed out.
            EXPECT_EQ (output->format(), PixelFormat::rgba32f);
            const auto pixel = floatPixelAt (readFloatPixels (*output), 2, 1, 1);
            EXPECT_FLOAT_EQ (pixel[0], 0.0f);
            EXPECT_FLOAT_EQ (pixel[1], frames[i].expectedDelta);
            // Frames count from 0, so the first frame sees index 0.
            EXPECT_FLOAT_EQ (pixel[2], static_cast<float> (i));
            EXPECT_FLOAT_EQ (pixel[3], 1.0f);
        }
    });
}

// The pass is a float one because an 8-bit buffer would cut the year down to 1.
TEST (ISFScene, DateIsTheLocalCalendarDate)
{
    // The C library counts years from 1900 and months from 0, hence the two additions.
    const auto today = [] {
        const std::time_t now = std::time (nullptr);
        std::tm local {};
        localtime_r (&now, &local);
        return std::array<float, 3> { float (local.tm_year + 1900), float (local.tm_mon + 1), float (local.tm_mday) };
    };
    onRenderThread ([&] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useSource ("/*{ \"ISFVSN\": \"2\", \"PASSES\": [ { \"FLOAT\": true } ] }*/\n"
                                                 "void main() { gl_FragColor = DATE; }\n", std::nullopt, {})));
        // The date is taken on both sides of the render, so whichever day the shader saw is one of
        // the two.
        const auto before = today();
        const auto output = scene.allocAndRenderToBuffer (1, 1, 0.0);
        const auto after = today();
        ASSERT_NE (output, nullptr);
        const auto date = floatPixelAt (readFloatPixels (*output), 1, 0, 0);
        // Month and day count from 1; the render may straddle midnight.
        const std::array<float, 3> shown { date[0], date[1], date[2] };
        EXPECT_TRUE (shown == before || shown == after) << date[0] << "-" << date[1] << "-" << date[2];
        EXPECT_GE (date[3], 0.0f);
        // A day has 86400 seconds; the bound leaves room for one more.
        EXPECT_LT (date[3], 86401.0f);
    });
}

TEST (ISFScene, SizeExpressionOverAnInputResizesAPersistentBuffer)
{
    onRenderThread ([] {
        Scene scene (kit());
        // The first pass reads its own persistent target and adds 0.25. The second shows one value
        // of it, along with its width and height as 8-bit numbers.
        const auto loaded = scene.useSource (R"J(/*{ "ISFVSN": "2",
    "INPUTS": [ { "NAME": "count", "TYPE": "float", "DEFAULT": 4 } ],
    "PASSES": [ { "TARGET": "trail", "PERSISTENT": true, "WIDTH": "$count", "HEIGHT": 1 }, { "TARGET": "shown", "WIDTH": "$WIDTH", "HEIGHT": "$HEIGHT" } ] }*/
void main() {
    if (PASSINDEX == 0)
        gl_FragColor = IMG_THIS_PIXEL(trail) + vec4(0.25);
    else
        gl_FragColor = vec4(IMG_NORM_PIXEL(trail, vec2(0.5)).r, IMG_SIZE(trail).x / 255.0, IMG_SIZE(trail).y / 255.0, 1.0);
}
)J", std::nullopt, {});
        ASSERT_TRUE (succeeded (loaded));

        scene.allocAndRenderToBuffer (6, 6, 0.0);
        // Two frames of 0.25 make 0.5, or 128, and the trail buffer is 4 x 1 at a count of 4.
        auto output = scene.allocAndRenderToBuffer (6, 6, 0.1);
        EXPECT_TRUE (near (renderedPixel (*output, 2, 2), { 128, 4, 1, 255 }));

        // A new size starts the buffer again from transparent black.
        ASSERT_TRUE (scene.setValue ("count", 8.5f));
        // Had the old contents survived, red would be 3 x 0.25 = 0.75, or 191. A fresh buffer
        // gives 0.25, or 64, and a count of 8.5 is expected to make a width of 8.
        output = scene.allocAndRenderToBuffer (6, 6, 0.2);
        EXPECT_TRUE (near (renderedPixel (*output, 2, 2), { 64, 8, 1, 255 }));
    });
}

TEST (ISFScene, RefusesAFrameWhoseBuffersWouldExhaustTheGPU)
{
    onRenderThread ([] {
        Scene scene (kit());
        // A float pixel takes 16 bytes, so 8192 x 8192 takes 1024 MiB and three such targets 3072
        // MiB, the figure looked for in the message. Target "a" asks for 100000 by 64 x 1000 =
        // 64000 and fits that sum only when cut to 8192 a side.
        ASSERT_TRUE (succeeded (scene.useSource (R"J(/*{ "ISFVSN": "2", "PASSES": [
    { "TARGET": "a", "FLOAT": true, "WIDTH": 100000, "HEIGHT": "$HEIGHT * 1000" },
    { "TARGET": "b", "FLOAT": true, "WIDTH": 8192, "HEIGHT": 8192 },
    { "TARGET": "c", "FLOAT": true, "WIDTH": 8192, "HEIGHT": 8192 } ] }*/
void main() { gl_FragColor = vec4(1.0); }
)J", std::nullopt, {})));
        // The shader loads without complaint. Sizes depend on the frame asked for, so the refusal
        // comes here, as a null buffer with the reason in renderError.
        EXPECT_EQ (scene.allocAndRenderToBuffer (64, 64, 0.0), nullptr);
        ASSERT_TRUE (scene.renderError().has_value());
        EXPECT_NE (scene.renderError()->message.find ("3072 MiB"), std::string::npos) << scene.renderError()->message;
    });
}

// A float buffer of 64 x 64 takes 64 KiB; the pool's budget for all scenes is set to hold one.
constexpr std::string_view floatTargetShader = R"J(/*{ "ISFVSN": "2", "PASSES": [
    { "TARGET": "kept", "FLOAT": true, "PERSISTENT": true, "WIDTH": 64, "HEIGHT": 64 }, {} ] }*/
void main() { gl_FragColor = PASSINDEX == 0 ? vec4(0.5) : vec4(IMG_NORM_PIXEL(kept, vec2(0.5)).rgb, 1.0); }
)J";

// Sets the budget of every scene on the kit's pool for one test, and restores it after.
struct SmallSceneBudget
{
    explicit SmallSceneBudget (std::size_t bytes) { budget().setLimit (bytes); }
    // Runs also when a failed ASSERT leaves the test early, so a small limit cannot leak into
    // later tests through the shared pool.
    ~SmallSceneBudget() { budget().setLimit (previous); }
    static GPUMemoryBudget& budget() { return kit().bufferPool()->sceneTargetBudget(); }
    // Initialised before the constructor's body runs, so it holds the limit as it was before
    // setLimit. Reading it after that call would restore the small limit instead.
    const std::size_t previous = budget().limit();
};

TEST (ISFScene, ScenesShareOneBudgetTheSecondIsRefusedUntilTheFirstGoes)
{
    onRenderThread ([] {
        // 100 KiB holds one target of 64 KiB but not two, which need 128. Declared before the
        // scenes, so it is destroyed after them and the old limit returns once they are gone.
        const SmallSceneBudget small (100 * 1024);
        auto first = std::make_unique<Scene> (kit());
        auto second = std::make_unique<Scene> (kit());
        ASSERT_TRUE (succeeded (first->useSource (floatTargetShader, std::nullopt, {})));
        ASSERT_TRUE (succeeded (second->useSource (floatTargetShader, std::nullopt, {})));

        // Both loads succeeded above: memory is charged when a frame is rendered, not when a
        // shader is loaded. The first scene to render therefore gets the share.
        ASSERT_NE (first->allocAndRenderToBuffer (8, 8, 0.0), nullptr) << first->renderError()->message;
        EXPECT_EQ (second->allocAndRenderToBuffer (8, 8, 0.0), nullptr);
        ASSERT_TRUE (second->renderError().has_value());
        EXPECT_NE (second->renderError()->message.find ("that all shaders may use together"), std::string::npos)
            << second->renderError()->message;

        // The first keeps rendering, its buffer kept from frame to frame.
        const auto kept = first->allocAndRenderToBuffer (8, 8, 0.1);
        ASSERT_NE (kept, nullptr);
        EXPECT_TRUE (near (renderedPixel (*kept, 4, 4), { 128, 128, 128, 255 }));

        // Unloading the first gives its share back: the second renders at its next frame.
        ASSERT_TRUE (succeeded (first->useFile (std::nullopt)));
        // Zero also shows that the second scene's refused frame left nothing charged, and that the
        // output still held in "kept" does not count.
        EXPECT_EQ (SmallSceneBudget::budget().charged(), 0u);
        ASSERT_NE (second->allocAndRenderToBuffer (8, 8, 0.2), nullptr);
        // A frame that succeeds clears the error of the one before it. The second scene did not
        // have to be loaded again.
        EXPECT_FALSE (second->renderError().has_value());

        // A scene destroyed gives its share back too.
        ASSERT_TRUE (succeeded (first->useSource (floatTargetShader, std::nullopt, {})));
        // The roles are now reversed: the second scene holds the 64 KiB, so the first is the one
        // refused.
        EXPECT_EQ (first->allocAndRenderToBuffer (8, 8, 0.3), nullptr);
        second.reset();
        EXPECT_NE (first->allocAndRenderToBuffer (8, 8, 0.4), nullptr);
    });
}

TEST (ISFScene, LastPassTargetOfAnotherSizeGivesTheRequestedSize)
{
    onRenderThread ([] {
        Scene scene (kit());
        ASSERT_TRUE (succeeded (scene.useSource (R"J(/*{ "ISFVSN": "2", "PASSES": [ { "TARGET": "small", "WIDTH": 2, "HEIGHT": 2 } ] }*/
void main() { gl_FragColor = vec4(RENDERSIZE / 255.0, 0.5, 1.0); }
)J", std::nullopt, {})));
        // The pass runs at its target's 2 x 2, which RENDERSIZE reports as 2 and 2, and the result
        // is then brought to the 16 x 8 asked for.
        const auto output = scene.allocAndRenderToBuffer (16, 8, 0.0);
        ASSERT_NE (output, nullptr);
        EXPECT_EQ (output->width(), 16);
        EXPECT_EQ (output->height(), 8);
        // The far corner lies well outside 2 x 2, so this also shows that the small picture fills
        // the whole output.
        EXPECT_TRUE (near (renderedPixel (*output, 15, 7), { 2, 2, 128, 255 }));
    });
}

TEST (ISFScene, DescribesItsInputsAndRefusesValuesItCannotTake)
{
    onRenderThread ([] {
        Scene scene (kit());
        // A scene with nothing loaded answers with an empty list, and the end of this test expects
        // the same after unloading.
        EXPECT_TRUE (scene.inputs().empty());
        ASSERT_TRUE (succeeded (scene.useFile (testShader ("Gradient.fs"))));

        ASSERT_EQ (scene.inputs().size(), 4u);
        EXPECT_EQ (scene.inputs()[2].name, "level");
        EXPECT_EQ (scene.inputs()[2].values, (std::vector<std::int64_t> { 10, 20, 40 }));
        EXPECT_EQ (scene.value ("level"), ISFValue (std::int64_t { 20 }));

        // In order: an unknown name, a float for a colour, a colour for a long, a choice on an
        // input that is not a long, and a buffer on one that is not an image. Each is refused by
        // returning false.
        EXPECT_FALSE (scene.setValue ("missing", 1.0f));
        EXPECT_FALSE (scene.setValue ("tint", 1.0f));
        EXPECT_FALSE (scene.setValue ("level", ISFColor {}));
        EXPECT_FALSE (scene.selectLongOption ("tint", 0));
        EXPECT_FALSE (scene.setBuffer ("tint", nullptr));

        // Out-of-range choices clamp; a float sent to a long is truncated.
        ASSERT_TRUE (scene.selectLongOption ("level", 9));
        // There are three choices, so 9 becomes the last one, index 2, whose value is 40.
        EXPECT_EQ (scene.value ("level"), ISFValue (std::int64_t { 40 }));
        ASSERT_TRUE (scene.setValue ("level", 7.9f));
        // Setting the value directly is not bound to the listed choices: 7 is none of 10, 20 and
        // 40 and is still taken.
        EXPECT_EQ (scene.value ("level"), ISFValue (std::int64_t { 7 }));

        ASSERT_TRUE (succeeded (scene.useFile (std::nullopt)));
        EXPECT_FALSE (scene.isLoaded());
        EXPECT_TRUE (scene.inputs().empty());
        EXPECT_EQ (scene.allocAndRenderToBuffer (4, 4, 0.0), nullptr);
    });
}

TEST (ISFScene, ShaderThatCannotLoadGivesAnErrorAndRendersNothing)
{
    testing::TemporaryFolder folder;
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a scene reads it.
        std::ofstream (folder / "BadHeader.fs") << "/*{\n  \"INPUTS\": [ { \"NAME\": \"x\", \"TYPE\": \"slider\" } ]\n}*/\nvoid main() {}\n";
    }
    struct Row
    {
        const char* name;
        std::filesystem::path path;
        const char* message;
        // A line of the whole file, header included; 0 where the file could not be read at all.
        int line;
    };
    const Row rows[] = {
        { "compile error", testShader ("Broken.fs"), "fragment shader does not compile", 9 },
        { "bad header", folder / "BadHeader.fs", "unknown TYPE \"slider\"", 2 },
        { "missing file", folder / "Missing.fs", "does not exist", 0 },
        { "a folder", folder.path, "not a regular file", 0 },
    };
    onRenderThread ([&] {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            Scene scene (kit());
            const auto loaded = scene.useFile (row.path);
            ASSERT_FALSE (loaded);
            EXPECT_NE (loaded.error().message.find (row.message), std::string::npos) << loaded.error().message;
            EXPECT_EQ (loaded.error().line, row.line) << loaded.error().message;
            // The scene keeps the same error that the load returned, so a caller can ask for it
            // later.
            EXPECT_EQ (scene.loadError(), loaded.error());
            EXPECT_FALSE (scene.isLoaded());
            EXPECT_TRUE (scene.inputs().empty());
            // Calls made on a scene whose load failed must have no effect: an input image can be
            // given, but values are refused and no frame comes out.
            scene.setFilterInputImageBuffer (uploaded (2, 2, patternPixels (2, 2)));
            EXPECT_FALSE (scene.setValue ("x", 1.0f));
            EXPECT_EQ (scene.allocAndRenderToBuffer (4, 4, 0.0), nullptr);
        }
    });
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// Leaves white textures of the size in the pool, as earlier frames would.
void poolHoldsWhiteTextures (int width, int height)
{
    // The four buffers are held together until the function returns. Released one at a time, the
    // pool could hand out the same texture again and only one would turn white.
    std::vector<std::shared_ptr<GPUBuffer>> earlier;
    for (int i = 0; i < 4; ++i)
    {
        earlier.push_back (kit().bufferPool()->allocate (width, height, PixelFormat::rgba8));
        kit().bufferCopier()->fill (*earlier.back(), { 1.0f, 1.0f, 1.0f, 1.0f });
    }
}

} // namespace

TEST (ISFScene, RecycledTexturesNeverShowThroughWhatAPassLeavesUnwritten)
{
    // The left half is discarded; then a custom vertex stage that covers only the right half.
    const std::string header = R"(/*{ "ISFVSN": "2", "INPUTS": [] }*/
)";
    // On an 8 pixel wide target this discards columns 0 to 3, whose centres lie below 0.5.
    const std::string discarding = header + "void main() { if (isf_FragNormCoord.x < 0.5) discard; gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    const std::string macroDiscarding = header + "#define DROP discard\nvoid main() { if (isf_FragNormCoord.x < 0.5) DROP; gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    const std::string everywhere = header + "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    // Maps x from -1..1 to 0..1, since 0.5 x -1 + 0.5 = 0 and 0.5 x 1 + 0.5 = 1: the right half of
    // clip space. isf_vertShaderInit has to come first, as the next statement reads the
    // gl_Position it sets.
    const std::string rightHalfVertex = "void main() { isf_vertShaderInit(); gl_Position.x = 0.5 * gl_Position.x + 0.5; }\n";

    const struct
    {
        const char* what;
        std::string fragment;
        std::optional<std::string> vertex;
        // True for the last row only, where the left pixel must be green like the right one. That
        // row shows that a transparent left side in the others comes from the shader and not from
        // the way it is read.
        bool leftWritten;
    } rows[] = {
        { "discard", discarding, std::nullopt, false },
        { "discard inside a macro", macroDiscarding, std::nullopt, false },
        { "vertex stage covering half", everywhere, rightHalfVertex, false },
        { "every pixel written", everywhere, std::nullopt, true },
    };

    onRenderThread ([&] {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            Scene scene (kit());
            ASSERT_TRUE (succeeded (scene.useSource (row.fragment, row.vertex, std::filesystem::temp_directory_path())));
            // Filled after loading and right before the frame, in the size and format of the
            // output, so that the render finds white textures to reuse.
            poolHoldsWhiteTextures (8, 8);
            const auto output = scene.allocAndRenderToBuffer (8, 8, 0.0);
            ASSERT_NE (output, nullptr);
            EXPECT_TRUE (near (renderedPixel (*output, 6, 4), { 0, 255, 0, 255 }));
            // White here would be the old contents of a recycled texture; transparent black means
            // the target was cleared before the pass drew.
            const Pixel left = renderedPixel (*output, 1, 4);
            EXPECT_TRUE (near (left, row.leftWritten ? Pixel { 0, 255, 0, 255 } : Pixel { 0, 0, 0, 0 }))
                << left.red << " " << left.green << " " << left.blue << " " << left.alpha;
        }
    });
}

} // namespace qv::test
