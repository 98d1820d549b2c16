// The frame-share input layer against a server in a second process (this program run again as
// the publisher): the server is listed, chosen by its name, and its picture shows in the layer;
// a choice read from a project finds the server again by name; written records keep the names.

#include "sources/video/SyphonRender.h"

#include "platform/frameshare/FrameShareServer.h"
#include "project/Project.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUTestSupport.h"
#include "render/loop/SharedRenderSettings.h"
#include "support/ChildProcess.h"
#include "support/FrameShareLapper.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include <unistd.h>

namespace qv {
namespace {

constexpr const char* publishVariable = "QV_TEST_FRAME_SHARE_PUBLISH";

// Run as the second process: publishes an orange picture under the name in the variable until
// it is killed. Skipped in an ordinary run.
TEST (FrameSharePublisher, PublishesUntilKilled)
{
    const char* name = std::getenv (publishVariable);
    if (name == nullptr)
        GTEST_SKIP() << "runs only as the publishing process";
    FrameShareServer server (name);
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 32 * 18; ++i)
        pixels.insert (pixels.end(), { 255, 128, 0, 255 });
    for (;;)
    {
        server.publish (32, 18, pixels);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

class FrameShareInput : public ::testing::Test
{
protected:
    FrameShareInput()
    {
        RenderSize size;
        size.width = 32;
        size.height = 18;
        setSharedRenderSize (size);
        environment.set (publishVariable, serverName);
        publisher = std::make_unique<testing::ChildProcess> (std::vector<std::string> {
            std::filesystem::read_symlink ("/proc/self/exe").string(), "--gtest_filter=FrameSharePublisher.*" });
    }

    // Waits until the server is listed.
    bool serverListed (SyphonRender& layer)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (std::chrono::steady_clock::now() < end)
        {
            layer.refreshServers();
            for (const auto& each : layer.availableServers().get())
                if (each.app == serverName)
                    return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }

    // Renders until the layer shows a picture; its middle pixel.
    std::optional<test::Pixel> shown (SyphonRender& layer)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (std::chrono::steady_clock::now() < end)
        {
            const auto pixel = test::onRenderThread ([&]() -> std::optional<test::Pixel> {
                const auto frame = std::dynamic_pointer_cast<GPUBuffer> (layer.render (nullptr, *project, {}));
                if (frame == nullptr)
                    return std::nullopt;
                return test::pixelAt (test::readPixels (*frame), frame->width(), frame->width() / 2, frame->height() / 2);
            });
            if (pixel.has_value())
                return pixel;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return std::nullopt;
    }

    const std::string serverName = "qv-test-input-" + std::to_string (::getpid());
    testing::ScopedEnvironment environment;
    std::unique_ptr<testing::ChildProcess> publisher;
    std::shared_ptr<Project> project = Project::make();
};

TEST_F (FrameShareInput, ShowsTheChosenServersPictureAndFindsItAgainByName)
{
    auto layer = std::make_shared<SyphonRender>();
    EXPECT_EQ (test::onRenderThread ([&] { return layer->render (nullptr, *project, {}); }), nullptr);
    ASSERT_TRUE (serverListed (*layer)) << "the second process's server never appeared";

    SyphonServer choice;
    choice.app = serverName;
    layer->setSelectedServer (choice);
    const auto pixel = shown (*layer);
    ASSERT_TRUE (pixel.has_value());
    EXPECT_TRUE (test::near (*pixel, { 255, 128, 0, 255 }, 2));

    // Written and read back: the names only, and the same server found by them.
    const auto record = layer->encode();
    EXPECT_EQ (record["selected_server"], Json::parse (R"({ "app": ")" + serverName + R"(" })"));
    auto read = std::make_shared<SyphonRender>();
    JsonCoder<SyphonRender>::decodeInto (*read, record, CodingPath());
    const auto again = shown (*read);
    ASSERT_TRUE (again.has_value());
    EXPECT_TRUE (test::near (*again, { 255, 128, 0, 255 }, 2));

    // Another server name finds nothing; no choice writes only the transform.
    SyphonServer other;
    other.app = serverName;
    other.server = "Main";
    read->setSelectedServer (other);
    EXPECT_EQ (test::onRenderThread ([&] { return read->render (nullptr, *project, {}); }), nullptr);
    read->setSelectedServer (std::nullopt);
    EXPECT_EQ (read->encode().size(), 1u);
    EXPECT_TRUE (read->encode().contains ("layer_transform"));
}

// A server that overwrites its frame throughout every look, as one lapping the reader again and
// again would: no look is whole, so the layer shows nothing rather than a picture of two frames.
TEST (FrameShareInputLapped, APictureOverwrittenDuringEveryLookIsNotShown)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "the overwriting needs a second core to run beside the look";
    RenderSize size;
    size.width = 32;
    size.height = 18;
    setSharedRenderSize (size);
    const auto project = Project::make();
    const std::string name = "qv-test-lapped-" + std::to_string (::getpid());
    FrameShareServer server (name);
    constexpr std::uint32_t side = 1024;
    const std::vector<std::uint8_t> pixels (std::size_t (side) * side * 4, 200);
    SyphonServer choice;
    choice.app = name;

    // A first layer shows the server's frame, which readies the render thread's GL.
    server.publish (side, side, pixels);
    auto first = std::make_shared<SyphonRender>();
    first->setSelectedServer (choice);
    ASSERT_NE (test::onRenderThread ([&] { return first->render (nullptr, *project, {}); }), nullptr);
    server.publish (side, side, pixels);

    // From here every look at the newest frame turns out overwritten, as long as the overwriting
    // gets the second core: the lapper keeps to the last processor and the render thread, while it
    // looks, to the first, and on a machine busy with other work it can take many tries. A layer
    // keeps its last picture, so each try takes a new one.
    std::optional<testing::FrameShareLapper> lapper (std::in_place, server.id());
    std::shared_ptr<SyphonRender> layer;
    bool shownNothing = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! shownNothing && std::chrono::steady_clock::now() < deadline)
    {
        layer = std::make_shared<SyphonRender>();
        layer->setSelectedServer (choice);
        shownNothing = test::onRenderThread ([&] {
            const testing::ScopedProcessorPin firstProcessor (0);
            return layer->render (nullptr, *project, {});
        }) == nullptr;
    }
    lapper.reset();
    EXPECT_TRUE (shownNothing) << "a look the server overwrote was shown";

    // Left alone, the next frame shows.
    server.publish (side, side, pixels);
    EXPECT_NE (test::onRenderThread ([&] { return layer->render (nullptr, *project, {}); }), nullptr);
}

} // namespace
} // namespace qv
