// The running instance with projects of generated sources open in a temporary home: a text layer
// and a masked layer render into the instance's output, and a saved project reopens and renders
// the same picture; a 3-D scene of a model file written by the test renders, follows its
// placement and reopens the same.

#include "AppInstanceSupport.h"
#include "platform/coding/Json.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "render/gpu/GPUBuffer.h"
#include "render/mix/ISFMixer.h"
#include "render/renderer/ISFRenderer.h"
#include "sources/generated/MaskRenderer.h"
#include "sources/generated/TextRenderer.h"
#include "sources/generated/scene/SCN3DNode.h"
#include "sources/generated/scene/SCN3DRenderer.h"
#include "support/SceneModels.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

constexpr int frameWidth = 320;
constexpr int frameHeight = 180;

// One output frame as 8-bit RGBA, rows from the top.
struct Frame
{
    std::vector<std::uint8_t> rgba;

    std::array<int, 4> at (int x, int y) const
    {
        const auto* p = rgba.data() + static_cast<std::size_t> ((y * frameWidth + x) * 4);
        return { p[0], p[1], p[2], p[3] };
    }
};

class GeneratedSources : public test::SmallInstanceTest<>
{
protected:
    GeneratedSources() { useSmallFrames(); }

    void useSmallFrames()
    {
        instance->globalState()->renderSettings().setRenderSize (
            RenderSize (RenderSize::Size::p320x180, RenderSize::AspectRatio::r16x9));
    }

    // The instance ends and a new one starts in the same home, as when the host reloads the plug-in.
    void restartInstance()
    {
        instance.reset();
        test::settle();
        instance = std::make_unique<PluginInstance> (panel, hostModel);
        useSmallFrames();
    }

    // A package of the user's holding the project of a fixture.
    fs::path packageOf (const std::string& fixture, const std::string& name)
    {
        const auto package = home / (name + ".qvl");
        fs::create_directories (package);
        fs::copy_file (test::sourcePath ("tests/tools/qv-render/fixtures") / fixture, package / "project");
        return package;
    }

    // The main renderer's newest frame at the render size, or none.
    std::optional<Frame> latestFrame()
    {
        return test::onRenderQueue ([&]() -> std::optional<Frame> {
            GLPlatform::shared().makeCurrent();
            const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (instance->globalState()->renderer()->latestTexture());
            if (buffer == nullptr || buffer->width() != frameWidth || buffer->height() != frameHeight)
                return std::nullopt;
            std::vector<std::uint8_t> bottomUp (static_cast<std::size_t> (frameWidth * frameHeight * 4));
            glBindFramebuffer (GL_READ_FRAMEBUFFER, buffer->framebuffer());
            glReadBuffer (GL_COLOR_ATTACHMENT0);
            glPixelStorei (GL_PACK_ALIGNMENT, 4);
            glReadPixels (0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
            glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
            Frame frame;
            const auto row = static_cast<std::size_t> (frameWidth * 4);
            for (int y = frameHeight - 1; y >= 0; --y)
                frame.rgba.insert (frame.rgba.end(), bottomUp.begin() + static_cast<std::ptrdiff_t> (y * row),
                                   bottomUp.begin() + static_cast<std::ptrdiff_t> ((y + 1) * row));
            return frame;
        });
    }

    // Waits for a frame that the check accepts, and gives it.
    std::optional<Frame> frameWhere (const std::function<bool (const Frame&)>& check)
    {
        std::optional<Frame> accepted;
        waitUntil ([&] {
            auto frame = latestFrame();
            if (frame.has_value() && check (*frame))
                accepted = std::move (frame);
            return accepted.has_value();
        });
        return accepted;
    }

    std::shared_ptr<VideoEffect> firstItem() const
    {
        const auto project = instance->project();
        return project->tracks().get().front()->modules().get().front()->videoEffects().get().front();
    }
};

struct InkBox
{
    int left = frameWidth, top = frameHeight, right = -1, bottom = -1;
};

InkBox whiteInk (const Frame& frame)
{
    InkBox box;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x)
            if (const auto p = frame.at (x, y); p[0] > 200 && p[1] > 200 && p[2] > 200)
            {
                box.left = std::min (box.left, x);
                box.right = std::max (box.right, x);
                box.top = std::min (box.top, y);
                box.bottom = std::max (box.bottom, y);
            }
    return box;
}

// The word inked inside the margins, filling the width it has.
bool showsTheWord (const Frame& frame)
{
    const auto ink = whiteInk (frame);
    return ink.right >= 0 && ink.left >= 40 && ink.right <= frameWidth - 40 && ink.top >= 40
        && ink.bottom <= frameHeight - 40 && ink.right - ink.left > 150;
}

// The solid colour inside the square the mask keeps (pixels 24 to 39 of a 64 x 36 frame, here
// scaled five times) and black around it.
bool showsTheMaskedSquare (const Frame& frame)
{
    const auto close = [] (std::array<int, 4> p, std::array<int, 3> rgb) {
        return std::abs (p[0] - rgb[0]) <= 3 && std::abs (p[1] - rgb[1]) <= 3 && std::abs (p[2] - rgb[2]) <= 3;
    };
    return close (frame.at (160, 90), { 51, 102, 153 }) && close (frame.at (125, 55), { 51, 102, 153 })
        && close (frame.at (100, 90), { 0, 0, 0 }) && close (frame.at (220, 90), { 0, 0, 0 })
        && close (frame.at (160, 30), { 0, 0, 0 }) && close (frame.at (160, 150), { 0, 0, 0 });
}

TEST_F (GeneratedSources, ATextLayerRendersTheWordAndReopensTheSameAfterSaving)
{
    const auto opened = instance->openPackage (packageOf ("Text.json", "Words"));
    ASSERT_TRUE (opened) << opened.error().message;
    const auto* source = firstItem()->renderer().get().textSource();
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (firstItem()->renderer().get().name(), "Text - Quorvela");
    EXPECT_EQ (source->fontName().get(), "DejaVu Sans");

    const auto first = frameWhere (showsTheWord);
    ASSERT_TRUE (first.has_value()) << "the word never showed";

    const auto copy = home / "Words again.qvl";
    const auto saved = instance->fileManager().saveProject (copy);
    ASSERT_TRUE (saved) << saved.error();
    restartInstance();
    const auto reopened = instance->openPackage (copy);
    ASSERT_TRUE (reopened) << reopened.error().message;
    ASSERT_NE (firstItem()->renderer().get().textSource(), nullptr);
    EXPECT_TRUE (frameWhere ([&] (const Frame& frame) { return frame.rgba == first->rgba; }).has_value())
        << "the reopened project renders another picture";
}

TEST_F (GeneratedSources, AMaskedLayerShowsOnlyInsideItsShapeAndReopensTheSameAfterSaving)
{
    const auto opened = instance->openPackage (packageOf ("Masked.json", "Masked"));
    ASSERT_TRUE (opened) << opened.error().message;
    const auto mask = std::dynamic_pointer_cast<MaskRenderer> (firstItem()->mixer().mask());
    ASSERT_NE (mask, nullptr);
    ASSERT_EQ (mask->shapes().get().size(), 1u);

    const auto first = frameWhere (showsTheMaskedSquare);
    ASSERT_TRUE (first.has_value()) << "the masked square never showed";

    // A turned shape keeps its turn through a save.
    auto shapes = mask->shapes().get();
    shapes[0].rotation = 45;
    shapes[0].updatePath();
    mask->setShapes (shapes);
    const auto turned = frameWhere ([&] (const Frame& frame) { return frame.rgba != first->rgba; });
    ASSERT_TRUE (turned.has_value());

    const auto copy = home / "Masked again.qvl";
    const auto saved = instance->fileManager().saveProject (copy);
    ASSERT_TRUE (saved) << saved.error();
    restartInstance();
    const auto reopened = instance->openPackage (copy);
    ASSERT_TRUE (reopened) << reopened.error().message;
    const auto read = std::dynamic_pointer_cast<MaskRenderer> (firstItem()->mixer().mask());
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->shapes().get()[0].rotation, 45.0);
    EXPECT_TRUE (frameWhere ([&] (const Frame& frame) { return frame.rgba == turned->rgba; }).has_value())
        << "the reopened project renders another picture";
}

// The cube of the scene record lit yellow at half strength around the column, black on both sides
// and above it (the front face is 45 pixels across at this size).
bool showsTheCubeAt (const Frame& frame, int column)
{
    const auto close = [] (std::array<int, 4> p, std::array<int, 3> rgb) {
        return std::abs (p[0] - rgb[0]) <= 6 && std::abs (p[1] - rgb[1]) <= 6 && std::abs (p[2] - rgb[2]) <= 6;
    };
    return close (frame.at (column, 90), { 128, 128, 0 }) && close (frame.at (column, 75), { 128, 128, 0 })
        && close (frame.at (column - 40, 90), { 0, 0, 0 }) && close (frame.at (column + 40, 90), { 0, 0, 0 })
        && close (frame.at (column, 40), { 0, 0, 0 });
}

TEST_F (GeneratedSources, A3DSceneShowsItsModelWherePlacedAndReopensTheSameAfterSaving)
{
    const auto package = home / "Scene.qvl";
    fs::create_directories (package);
    std::ofstream (package / "project") << test::projectWithItems (
        { test::sourceItem ("scn3d", testing::sceneRecord (testing::writeCubeOBJ (home / ""))) }).dump();
    const auto opened = instance->openPackage (package);
    ASSERT_TRUE (opened) << opened.error().message;
    auto scene = std::dynamic_pointer_cast<SCN3DRenderer> (firstItem()->renderer().get().sharedLayerSource());
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (firstItem()->renderer().get().name(), "3D System");
    ASSERT_EQ (scene->renderItems().get().size(), 2u);
    ASSERT_TRUE (frameWhere ([] (const Frame& frame) { return showsTheCubeAt (frame, 160); }).has_value())
        << "the cube never showed in the middle";

    // One unit right is 44 pixels right on the front face.
    scene->renderItems().get().front()->x().setValueFromControl (0.45f);
    const auto moved = frameWhere ([] (const Frame& frame) { return showsTheCubeAt (frame, 204); });
    ASSERT_TRUE (moved.has_value()) << "the cube did not follow its placement";

    const auto copy = home / "Scene again.qvl";
    const auto saved = instance->fileManager().saveProject (copy);
    ASSERT_TRUE (saved) << saved.error();
    restartInstance();
    const auto reopened = instance->openPackage (copy);
    ASSERT_TRUE (reopened) << reopened.error().message;
    scene = std::dynamic_pointer_cast<SCN3DRenderer> (firstItem()->renderer().get().sharedLayerSource());
    ASSERT_NE (scene, nullptr);
    EXPECT_FLOAT_EQ (scene->zoom().inputValue(), 0.4f) << "a reopened scene keeps its zoom";
    EXPECT_TRUE (frameWhere ([&] (const Frame& frame) { return frame.rgba == moved->rgba; }).has_value())
        << "the reopened project renders another picture";
}

} // namespace
} // namespace qv
