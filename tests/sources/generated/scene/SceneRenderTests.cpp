// 3-D scenes drawn on the headless GL context: a cube model written by the test, lit by an omni
// light, where the camera and its placement put it; ambient and automatic light, the world's turn,
// wire frames; a point cloud pulled from another track's 4 × 4 frame.

#include "sources/generated/scene/SCN3DNode.h"
#include "sources/generated/scene/SCN3DRenderer.h"
#include "sources/generated/scene/SCNParticles.h"
#include "sources/generated/scene/SceneItems.h"

#include "MixTestSupport.h"
#include "support/RenderQueue.h"
#include "support/SceneModels.h"
#include "support/TemporaryFolder.h"
#include "values/FloatValue.h"
#include "values/QuorvelaTextureManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace qv::test {

namespace {

constexpr int side = 128;

// The pixel column or row (from the left or the bottom) a point of the camera's space falls on,
// for the 60° vertical field at a square frame.
float pixelAt (float coordinate, float depth)
{
    const float focal = 1.0f / std::tan (30.0f * 3.14159265f / 180.0f);
    return (coordinate * focal / depth + 1.0f) * 0.5f * static_cast<float> (side);
}

class SceneFrames : public ::testing::Test
{
protected:
    ~SceneFrames() override { settle(); }

    // A new scene whose set-up has run, lit by nothing but what each test adds.
    std::shared_ptr<SCN3DRenderer> makeScene()
    {
        auto scene = SCN3DRenderer::create();
        settle();
        scene->setAutoLight (false);
        scene->light().setValueFromControl (0.0f);
        return scene;
    }

    std::shared_ptr<SCN3DNode> addCube (SCN3DRenderer& scene)
    {
        const auto file = SCN3DFile::create (testing::writeCubeOBJ (folder.path));
        file->load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (file->isLoading() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_NE (file->model(), nullptr) << file->loadError();
        auto node = std::make_shared<SCN3DNode> (SCN3DItem (file));
        auto items = scene.renderItems().get();
        items.push_back (node);
        scene.setRenderItems (items);
        return node;
    }

    // An omni light at (0, 0, 10) in yellow at half strength, as a new light is.
    std::shared_ptr<SCN3DNode> addLight (SCN3DRenderer& scene)
    {
        auto node = std::make_shared<SCN3DNode> (SCN3DItem (std::make_shared<SCNLight>()));
        node->z().setValueFromControl (0.0f);
        auto items = scene.renderItems().get();
        items.push_back (node);
        scene.setRenderItems (items);
        settle(); // the light's colour reaches its values
        return node;
    }

    std::vector<Pixel> frameOf (SCN3DRenderer& scene, int width = side, int height = side)
    {
        settle();
        return onRenderThread ([&] {
            // The light's colour reaches its light one frame after its values.
            scene.render (nullptr, project, pixelSize (width, height));
            const auto frame = std::dynamic_pointer_cast<GPUBuffer> (scene.render (nullptr, project, pixelSize (width, height)));
            EXPECT_NE (frame, nullptr);
            if (frame == nullptr)
                return std::vector<Pixel> {};
            EXPECT_EQ (frame->width(), width);
            EXPECT_EQ (frame->height(), height);
            return readBack (*frame);
        });
    }

    static Pixel at (const std::vector<Pixel>& frame, int x, int y) { return frame[static_cast<std::size_t> (y * side + x)]; }

    static bool isEmpty (Pixel p) { return near (p, { 0.0f, 0.0f, 0.0f, 0.0f }); }

    testing::TemporaryFolder folder;
    TestProject project;
};

} // namespace

TEST_F (SceneFrames, ANewSceneIsTransparentBlackAtTheRenderSizeWithItsCameraAt14)
{
    const auto scene = SCN3DRenderer::create();
    settle();
    const auto frame = frameOf (*scene, 64, 48);
    ASSERT_EQ (frame.size(), 64u * 48u);
    EXPECT_TRUE (std::all_of (frame.begin(), frame.end(), isEmpty));
    EXPECT_EQ (onRenderQueue ([&] { return scene->cameraPosition(); }), glm::vec3 (0.0f, 0.0f, 14.0f));
    EXPECT_EQ (frameOf (*scene, 32, 16).size(), 32u * 16u) << "a new size renders at once";
}

TEST_F (SceneFrames, ACubeLitByAnOmniLightShowsItsSilhouetteWhereTheCameraAndPlacementSay)
{
    const auto scene = makeScene();
    const auto cube = addCube (*scene);
    addLight (*scene);
    scene->zoom().setValueFromControl (0.4f); // camera at z = 4; the cube's front face at z = 0.5

    // The cube is two units across, shown at half size: its front face spans -0.5 to 0.5.
    const struct
    {
        const char* what;
        float cubeX, cameraX;
        float centre;
    } placements[] = {
        { "at the origin", 0.5f, 0.5f, 0.0f },
        { "moved one unit right", 0.45f, 0.5f, 1.0f },
        { "camera moved one unit left", 0.5f, 0.55f, 1.0f },
    };
    for (const auto& each : placements)
    {
        cube->x().setValueFromControl (each.cubeX);
        scene->xPos().setValueFromControl (each.cameraX);
        const auto frame = frameOf (*scene);
        ASSERT_FALSE (frame.empty());
        // Off the axis a side face shows too: the silhouette runs to the nearer face's or the back
        // face's edge, whichever lies further out.
        const float left = std::min (pixelAt (each.centre - 0.5f, 3.5f), pixelAt (each.centre - 0.5f, 4.5f));
        const float right = std::max (pixelAt (each.centre + 0.5f, 3.5f), pixelAt (each.centre + 0.5f, 4.5f));
        const int middle = static_cast<int> (pixelAt (each.centre, 3.5f));
        // Yellow at half strength on a white face turned straight to the light.
        EXPECT_TRUE (near (at (frame, middle, side / 2), { 0.5f, 0.5f, 0.0f, 1.0f }, 0.03f))
            << each.what << ": " << describe (at (frame, middle, side / 2));
        int first = side, last = -1;
        for (int x = 0; x < side; ++x)
            if (! isEmpty (at (frame, x, side / 2)))
            {
                first = std::min (first, x);
                last = std::max (last, x);
            }
        EXPECT_NEAR (first, left, 1.5f) << each.what;
        EXPECT_NEAR (last + 1, right, 1.5f) << each.what;
        EXPECT_TRUE (isEmpty (at (frame, middle, 2))) << each.what << ": nothing above the cube";
    }
}

TEST_F (SceneFrames, AmbientAndAutomaticLightLightTheFacesAsTheirSettingsSay)
{
    const struct
    {
        const char* what;
        float ambient;
        bool autoLight;
        bool omni;
        Pixel face;
    } cases[] = {
        { "no light at all", 0.0f, false, false, { 0.0f, 0.0f, 0.0f, 1.0f } },
        { "full ambient", 1.0f, false, false, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { "quarter ambient", 0.25f, false, false, { 0.25f, 0.25f, 0.25f, 1.0f } },
        { "automatic light from the camera", 0.0f, true, false, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { "automatic light gives way to an omni light", 0.0f, true, true, { 0.5f, 0.5f, 0.0f, 1.0f } },
    };
    for (const auto& each : cases)
    {
        const auto scene = makeScene();
        addCube (*scene);
        if (each.omni)
            addLight (*scene);
        scene->zoom().setValueFromControl (0.4f);
        scene->light().setValueFromControl (each.ambient);
        scene->setAutoLight (each.autoLight);
        const auto frame = frameOf (*scene);
        ASSERT_FALSE (frame.empty());
        EXPECT_TRUE (near (at (frame, side / 2, side / 2), each.face, 0.03f)) << each.what << ": " << describe (at (frame, side / 2, side / 2));
    }
}

TEST_F (SceneFrames, TheWorldTurnsZFirstThenYThenXAndWireFramesLeaveFacesOpen)
{
    const auto scene = makeScene();
    const auto cube = addCube (*scene);
    scene->light().setValueFromControl (1.0f);
    scene->zoom().setValueFromControl (0.4f);
    cube->x().setValueFromControl (0.45f); // one unit right

    // Half a turn about x and about y make half a turn about z; with three quarters about z the
    // world turns a quarter about z, which carries the cube from the right to the top.
    scene->rotZ().setValueFromControl (0.75f);
    auto frame = frameOf (*scene);
    const int above = static_cast<int> (pixelAt (1.0f, 3.5f));
    EXPECT_FALSE (isEmpty (at (frame, side / 2, above))) << "the cube is above the centre";
    EXPECT_TRUE (isEmpty (at (frame, above, side / 2))) << "and no longer right of it";

    scene->rotZ().setValueFromControl (0.5f);
    cube->x().setValueFromControl (0.5f);
    const int offDiagonalX = side / 2 + 6, offDiagonalY = side / 2 + 2;
    EXPECT_FALSE (isEmpty (at (frameOf (*scene), offDiagonalX, offDiagonalY))) << "a filled face";
    scene->setWireFrames (true);
    frame = frameOf (*scene);
    EXPECT_TRUE (isEmpty (at (frame, offDiagonalX, offDiagonalY))) << "an open face";
    EXPECT_FALSE (isEmpty (at (frame, side / 2, side / 2))) << "its diagonal is drawn";
}

TEST_F (SceneFrames, APointCloudOfA4By4FrameDrawsSixteenPointsAtTheirMappedPlaces)
{
    const auto scene = makeScene(); // camera at z = 14
    const auto points = SCNParticles::create();
    const auto node = std::make_shared<SCN3DNode> (SCN3DItem (points));
    scene->setRenderItems ({ node });
    for (auto* gain : { &points->xGain(), &points->yGain(), &points->zGain() })
        gain->setValueFromControl (1.0f);
    points->pointSize().setValueFromControl (0.0f); // the smallest point: one pixel

    const auto track = Uuid::random();
    points->textureSource().setSelectedSource (track);
    settle();
    const auto source = onRenderThread ([] { return solidBuffer (4, 4, { 0.5f, 1.0f, 0.25f, 1.0f }); });
    QuorvelaTextureManager::shared().setLastFrame (track, source);

    const auto frame = frameOf (*scene); // the first frame finds 16 pixels, not 1000, and resets
    QuorvelaTextureManager::shared().remove (track);
    ASSERT_FALSE (frame.empty());
    EXPECT_EQ (points->particleCount(), 16);

    // Column and row place x and y at (i + 0.5) / 4 - 0.5 of ten units; red 0.5 puts z at 0.
    int lit = 0;
    for (const auto& p : frame)
        lit += isEmpty (p) ? 0 : 1;
    EXPECT_EQ (lit, 16);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            const float x = pixelAt (((static_cast<float> (column) + 0.5f) / 4.0f - 0.5f) * 10.0f, 14.0f);
            const float y = pixelAt (((static_cast<float> (row) + 0.5f) / 4.0f - 0.5f) * 10.0f, 14.0f);
            const auto pixel = at (frame, static_cast<int> (x), static_cast<int> (y));
            EXPECT_TRUE (near (pixel, { 0.5f, 1.0f, 0.25f, 1.0f }, 0.02f))
                << column << ", " << row << " at " << x << ", " << y << ": " << describe (pixel);
        }
}

} // namespace qv::test
