/*
 * Renders tiny frames through ISFMixer on the GPU and checks the pixels against a blend formula
 * computed on the CPU. The MixerRender tests paint plain-colour buffers, mix them on the render
 * queue, read the result back and compare it pixel by pixel within an 8-bit tolerance. Where the
 * mixer should hand a buffer on instead of drawing, they compare pointers, since equal pixels
 * would not tell the two apart. The last test leaves the mixer out and runs the mask shader
 * directly in an ISFScene.
 */
#include "render/mix/ISFMixer.h"
#include "render/mix/MixerMask.h"

#include "MixTestSupport.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFScene.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Width and height differ, so a mixer that swapped them would fail the size checks.
constexpr int frameWidth = 8;
constexpr int frameHeight = 4;

// 8 x 4 pixels at 16:9 would not be a preset; the mixer only reads the pixel size.
RenderSize frameSize (int width = frameWidth, int height = frameHeight)
{
    return pixelSize (width, height);
}

class MixerRender : public testing::Test
{
protected:
    // Sets the rendered dry/wet as a frame's update would, then mixes.
    std::shared_ptr<GPUBuffer> mix (ISFMixer& mixer, std::shared_ptr<GPUBuffer> lower, std::shared_ptr<GPUBuffer> upper,
                                    float dryWet, RenderSize size = frameSize())
    {
        // The block can capture locals by reference because sync returns only once it has run.
        // Setting the amount and mixing share one block, so no other work on the queue comes
        // between them. The cast gives null for a missing result as well as for a frame buffer
        // that is not a GPUBuffer.
        return onRenderThread ([&] {
            mixer.dryWet().applyInputValue (dryWet);
            return std::dynamic_pointer_cast<GPUBuffer> (mixer.mixBuffers (project, lower, upper, size));
        });
    }

    // Checks every pixel of a mix of two plain colours against the reference formula.
    void expectReference (BlendMode mode, const std::shared_ptr<GPUBuffer>& result, Pixel lower, Pixel upper, float dryWet,
                          const std::string& what)
    {
        // A failed ASSERT leaves only this helper, so the calling test goes on to its next case.
        // The null check has to come before the size checks, which dereference the result.
        ASSERT_NE (result, nullptr) << what;
        ASSERT_EQ (result->width(), frameWidth);
        ASSERT_EQ (result->height(), frameHeight);
        const auto pixels = onRenderThread ([&] { return readBack (*result); });
        int mismatches = 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
            {
                // The formula gets the pixel's centre as a fraction of the frame: x = 0 gives 0.5
                // / 8 = 0.0625 and x = 7 gives 0.9375. Row 0 is the bottom one, which matches the
                // order readBack returns.
                const auto expected = referenceBlend (mode, lower, upper, dryWet, (x + 0.5f) / frameWidth, (y + 0.5f) / frameHeight);
                const auto actual = pixels[static_cast<std::size_t> (y * frameWidth + x)];
                // The counter moves only on a mismatch, so a wrong formula reports its first three
                // pixels and not all 32.
                if (! near (actual, expected) && mismatches++ < 3)
                    ADD_FAILURE() << what << " at (" << x << ", " << y << "): " << describe (actual) << " expected "
                                  << describe (expected);
            }
    }

    std::shared_ptr<GPUBuffer> solid (Pixel colour, int width = frameWidth, int height = frameHeight)
    {
        return onRenderThread ([&] { return solidBuffer (width, height, colour); });
    }

    TestProject project;
};

// A mask that hands back a buffer of its own and remembers what it was given.
class ReplacingMask final : public MixerMask
{
public:
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> upper, const RenderProject&, int width, int height) override
    {
        // Keeping the pointer itself lets a test check that the mask received the very buffer
        // passed to the mixer.
        given = std::move (upper);
        givenWidth = width;
        givenHeight = height;
        return replacement;
    }

    Json encode() const override { return Json::object(); }

    std::shared_ptr<FrameBuffer> replacement;
    std::shared_ptr<FrameBuffer> given;
    int givenWidth = 0;
    int givenHeight = 0;
};

} // namespace

// Each mode in the table gets one mixer, used for 5 colour pairs at 3 amounts, which makes 15
// mixes.
TEST_F (MixerRender, EveryBlendShaderMatchesItsReferenceFormula)
{
    struct Pair
    {
        const char* what;
        Pixel lower;
        Pixel upper;
    };
    const std::vector<Pair> pairs {
        { "opaque colours", { 0.8f, 0.4f, 0.2f, 1.0f }, { 0.2f, 0.6f, 0.9f, 1.0f } },
        { "sums past white", { 0.1f, 0.2f, 0.3f, 1.0f }, { 0.9f, 0.7f, 0.05f, 1.0f } },
        { "grey under half-transparent", { 0.6f, 0.6f, 0.6f, 1.0f }, { 0.3f, 0.1f, 0.8f, 0.5f } },
        { "transparent lower", { 0.5f, 0.3f, 0.7f, 0.0f }, { 0.2f, 0.9f, 0.4f, 1.0f } },
        { "near-black upper", { 0.7f, 0.2f, 0.1f, 1.0f }, { 0.05f, 0.1f, 0.0f, 1.0f } },
    };

    for (const auto& row : blendModeTable)
    {
        // Black-out off, so the shader runs at every amount, also for the black-out forms at 1.
        ISFMixer mixer (row.mode, false);
        for (const auto& pair : pairs)
        {
            // The reference must start from the colours the 8-bit buffers really hold. For example
            // 0.05 * 255 = 12.75 is stored as 13, which reads back as about 0.051. Without this
            // step the input rounding would use up part of the tolerance meant for the output.
            const Pixel lower = stored (pair.lower);
            const Pixel upper = stored (pair.upper);
            const auto lowerBuffer = solid (lower);
            const auto upperBuffer = solid (upper);
            for (const float dryWet : { 0.3f, 0.75f, 1.0f })
            {
                const auto what = std::string (row.rawValue) + ", " + pair.what + ", dry/wet " + std::to_string (dryWet);
                expectReference (row.mode, mix (mixer, lowerBuffer, upperBuffer, dryWet), lower, upper, dryWet, what);
            }
        }
    }
}

TEST_F (MixerRender, FullDryWetWithBlackOutOnHandsTheUpperFrameOnUntouched)
{
    const Pixel lower = stored ({ 0.2f, 0.3f, 0.4f, 1.0f });
    const Pixel upper = stored ({ 0.9f, 0.1f, 0.5f, 0.6f });
    const auto lowerBuffer = solid (lower);
    const auto upperBuffer = solid (upper);

    struct Case
    {
        bool blackOut;
        float dryWet;
        bool withLower;
        bool upperItself;
    };
    // The shortcut is expected only with black-out on and an amount at, above or within float
    // rounding of 1; it needs no lower frame. 0.99999988 is two float steps below 1 and still
    // counts as full, while 0.9999 must be blended.
    const std::vector<Case> cases {
        { true, 1.0f, true, true },
        { true, 1.5f, true, true },
        { true, 1.0f, false, true },
        { true, 0.99999988f, true, true }, // a fader-mapped amount at the top of its range
        { true, 0.9999f, true, false },
        { false, 1.0f, true, false },
    };
    for (const auto& each : cases)
    {
        ISFMixer mixer (BlendMode::mix, each.blackOut);
        const auto result = mix (mixer, each.withLower ? lowerBuffer : nullptr, upperBuffer, each.dryWet);
        const auto what = "black-out " + std::to_string (each.blackOut) + ", dry/wet " + std::to_string (each.dryWet);
        // Compares addresses: the shortcut has to return the same buffer, not a copy of it.
        EXPECT_EQ (result == upperBuffer, each.upperItself) << what;
        if (! each.upperItself)
            expectReference (mixer.activeBlendMode(), result, lower, upper, each.dryWet, what);
    }
}

TEST_F (MixerRender, MissingUpperFrameStillRendersTheScene)
{
    const Pixel lower = stored ({ 0.8f, 0.6f, 0.4f, 1.0f });
    const Pixel none { 0.0f, 0.0f, 0.0f, 0.0f };
    for (const auto mode : { BlendMode::max, BlendMode::mixBO })
    {
        ISFMixer mixer (mode, true);
        const auto result = mix (mixer, solid (lower), nullptr, 0.5f);
        // A missing upper frame must blend like transparent black. The mode is asked of the mixer
        // because black-out can turn the chosen mode into another, as it turns max into maxBO.
        expectReference (mixer.activeBlendMode(), result, lower, none, 0.5f, std::string (rawValue (mode)));
    }
}

TEST_F (MixerRender, ResultHasTheRenderSizeWhateverTheInputs)
{
    // Neither input has the requested 80 x 45 size, nor do they match each other, so a result
    // sized after either one fails.
    ISFMixer mixer (BlendMode::add, false);
    const auto result = mix (mixer, solid ({ 0.1f, 0.1f, 0.1f, 1.0f }, 3, 7), solid ({ 0.2f, 0.2f, 0.2f, 1.0f }, 16, 2), 0.5f,
                             RenderSize (RenderSize::Size::p80x45, RenderSize::AspectRatio::r16x9));
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->width(), 80);
    EXPECT_EQ (result->height(), 45);
}

TEST_F (MixerRender, TheActiveModeChoosesTheShaderAtTheNextMix)
{
    const auto lower = solid ({ 0.5f, 0.5f, 0.5f, 1.0f });
    const auto upper = solid ({ 0.9f, 0.2f, 0.1f, 1.0f });
    auto compiledAfterMix = [&] (ISFMixer& mixer) {
        // An amount of 0.5 stays clear of the full dry/wet shortcut, so the blend shader really
        // has to run.
        mix (mixer, lower, upper, 0.5f);
        return onRenderThread ([&] { return mixer.compiledBlendMode(); });
    };

    // Hue has no black-out form of its own; hueBO is a mode in its own right.
    ISFMixer hue (BlendMode::hue, true);
    EXPECT_EQ (compiledAfterMix (hue), BlendMode::hue);
    ISFMixer hueBO (BlendMode::hueBO, false);
    EXPECT_EQ (compiledAfterMix (hueBO), BlendMode::hueBO);

    const auto max = std::make_shared<ISFMixer> (BlendMode::max, true);
    // No shader is loaded by the constructor; the first mix does that.
    EXPECT_EQ (onRenderThread ([&] { return max->compiledBlendMode(); }), std::nullopt);
    EXPECT_EQ (compiledAfterMix (*max), BlendMode::maxBO);
    max->blackOut().setIsOn (false);
    // Switching alone loads nothing.
    EXPECT_EQ (onRenderThread ([&] { return max->compiledBlendMode(); }), BlendMode::maxBO);
    EXPECT_EQ (compiledAfterMix (*max), BlendMode::max);
    max->blackOut().setIsOn (true);
    EXPECT_EQ (compiledAfterMix (*max), BlendMode::maxBO);
}

TEST_F (MixerRender, TheMaskCutsTheUpperFrameBeforeTheShortcutAndTheBlend)
{
    const Pixel lower = stored ({ 0.1f, 0.2f, 0.3f, 1.0f });
    const Pixel masked = stored ({ 0.7f, 0.7f, 0.0f, 1.0f });
    const auto lowerBuffer = solid (lower);
    const auto upperBuffer = solid ({ 1.0f, 0.0f, 0.0f, 1.0f });
    const auto maskBuffer = solid (masked);

    const auto mask = std::make_shared<ReplacingMask>();
    mask->replacement = maskBuffer;
    const auto mixer = std::make_shared<ISFMixer> (BlendMode::mix, true);
    mixer->setMask (mask);

    // At full dry/wet the shortcut returns the mask's buffer, which proves the mask ran first. The
    // 5 x 3 size differs from the 8 x 4 buffers, so the checks below show that the mask is given
    // the render size and not the size of its input.
    EXPECT_EQ (mix (*mixer, lowerBuffer, upperBuffer, 1.0f, frameSize (5, 3)), maskBuffer);
    EXPECT_EQ (onRenderThread ([&] { return mask->given; }), upperBuffer);
    EXPECT_EQ (mask->givenWidth, 5);
    EXPECT_EQ (mask->givenHeight, 3);

    // At 0.4 the blend runs, and the expected upper colour is the mask's yellow, not the red that
    // was passed in.
    expectReference (BlendMode::mixBO, mix (*mixer, lowerBuffer, upperBuffer, 0.4f), lower, masked, 0.4f, "masked");

    // A mask that gives no frame leaves the blend without an upper image.
    onRenderThread ([&] { mask->replacement = nullptr; return 0; });
    expectReference (BlendMode::mixBO, mix (*mixer, lowerBuffer, upperBuffer, 0.4f), lower, {0.0f, 0.0f, 0.0f, 0.0f}, 0.4f, "cut away");

    mixer->setMask (nullptr);
    // Red counts again once the mask is gone, so nothing of the earlier masked frames is kept.
    expectReference (BlendMode::mixBO, mix (*mixer, lowerBuffer, upperBuffer, 0.4f), lower, stored ({ 1.0f, 0.0f, 0.0f, 1.0f }),
                     0.4f, "mask removed");
}

TEST (MaskShader, KeepsTheFrameWhereTheMaskPictureIsWhite)
{
    TestProject project;
    const Pixel frame = stored ({ 0.8f, 0.4f, 0.6f, 1.0f });
    // Columns of white, black, mid grey and a transparent white.
    const std::vector<std::pair<Pixel, float>> columns {
        { { 1.0f, 1.0f, 1.0f, 1.0f }, 1.0f },
        { { 0.0f, 0.0f, 0.0f, 1.0f }, 0.0f },
        { stored ({ 0.5f, 0.5f, 0.5f, 1.0f }), stored ({ 0.5f, 0.5f, 0.5f, 1.0f }).r },
        { { 1.0f, 1.0f, 1.0f, 0.0f }, 0.0f },
    };
    const auto pixels = onRenderThread ([&] {
        ISFScene scene (project.renderKit());
        // EXPECT and not ASSERT, because ASSERT expands to a plain return, which does not compile
        // in a lambda that returns a value.
        EXPECT_TRUE (scene.useFile (BundledShaders::pathFor ("Mask")).has_value());
        scene.setFilterInputImageBuffer (solidBuffer (4, 1, frame));
        scene.setBuffer ("maskImage", paintedBuffer (4, 1, [&] (int x, int) { return columns[static_cast<std::size_t> (x)].first; }));
        const auto result = scene.allocAndRenderToBuffer (4, 1, 0.0);
        // A failed render gives an empty list, so the size check after the block stops the test
        // before any pixel is indexed.
        return result != nullptr ? readBack (*result) : std::vector<Pixel> {};
    });
    ASSERT_EQ (pixels.size(), columns.size());
    for (std::size_t x = 0; x < columns.size(); ++x)
    {
        // All four channels are scaled, alpha included. Mid grey is stored as 128 / 255, about
        // 0.502, so a red of 0.8 should come out near 0.402. The transparent white column keeps
        // nothing, so the mask picture's alpha counts as well as its brightness.
        const float keep = columns[x].second;
        const Pixel expected { frame.r * keep, frame.g * keep, frame.b * keep, frame.a * keep };
        EXPECT_TRUE (near (pixels[x], expected)) << x << ": " << describe (pixels[x]) << " expected " << describe (expected);
    }
}

} // namespace qv::test
