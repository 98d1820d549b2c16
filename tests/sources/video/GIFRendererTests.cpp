// The GIF layer on a GIF made by ffmpeg whose frames show their numbers: loaded in the
// background on its first frame, stepped by its speed, placed by its time, and a local GIF kept
// with its file so that it loads again from the project.

#include "sources/video/GIFRenderer.h"
#include "sources/video/VideoSources.h"

#include "platform/coding/DecodingError.h"
#include "platform/files/FileURL.h"
#include "project/Project.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUTestSupport.h"
#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv {
namespace {

class GIFLayer : public ::testing::Test
{
protected:
    std::string gifURL()
    {
        return fileURL (test::numberedMovie (folder, "10", 10, { "GIF", "gif", { "-f", "gif" } }));
    }

    // One rendered frame of the layer: the number it shows, -1 without a frame.
    int renderOnce (GIFRenderer& layer)
    {
        RenderSize size;
        size.width = test::movieWidth;
        size.height = test::movieHeight;
        return test::onRenderThread ([&] {
            const auto frame = std::dynamic_pointer_cast<GPUBuffer> (layer.render (nullptr, *project, size));
            return frame != nullptr ? test::frameNumberOf (test::readPixels (*frame)) : -1;
        });
    }

    // Renders until the GIF is decoded; the first frame that shows something.
    int firstShown (GIFRenderer& layer)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        for (;;)
        {
            if (const int shown = renderOnce (layer); shown >= 0 || std::chrono::steady_clock::now() > end)
                return shown;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    testing::TemporaryFolder folder;
    std::shared_ptr<Project> project = Project::make();
};

TEST_F (GIFLayer, StepsByItsSpeedAndLoopsAtTheEnd)
{
    auto layer = GIFRenderer::create();
    layer->speed().setValueFromControl (1.0f);
    layer->loadGif (gifURL());
    EXPECT_EQ (firstShown (*layer), 1);
    for (const int expected : { 2, 3, 4, 5, 6, 7, 8, 9, 0, 1 })
        EXPECT_EQ (renderOnce (*layer), expected);

    // A quarter frame per tick shows each frame four times.
    layer->speed().setValueFromControl (0.25f);
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i)
        shown.push_back (renderOnce (*layer));
    EXPECT_EQ (shown, (std::vector<int> { 1, 1, 1, 2, 2, 2, 2, 3 }));
}

TEST_F (GIFLayer, RefreshesItsMixValueEachShownFrameWhileTheValuesOwnerKeepsIt)
{
    // A smoothed value only moves as its frames are rendered.
    auto mix = std::make_shared<FloatValue> (0.0f);
    mix->setManualSmoothing (0.5f);
    mix->setValueFromControl (1.0f);
    auto layer = GIFRenderer::create (mix);
    layer->loadGif (gifURL());
    ASSERT_GE (firstShown (*layer), 0);
    const float afterFirst = mix->renderedValue();
    EXPECT_GT (afterFirst, 0.0f);
    renderOnce (*layer);
    EXPECT_GT (mix->renderedValue(), afterFirst);

    // The owner lets it go: the layer goes on without it.
    const std::weak_ptr<FloatValue> held = mix;
    mix.reset();
    EXPECT_TRUE (held.expired()) << "the layer does not keep its mix value";
    EXPECT_GE (renderOnce (*layer), 0);
}

TEST_F (GIFLayer, FollowsItsTimeValueAsAFractionOfTheGIF)
{
    auto layer = GIFRenderer::create();
    layer->setTimeActive (true);
    layer->loadGif (gifURL());
    EXPECT_EQ (firstShown (*layer), 5);
    for (const auto& [time, frame] : { std::pair { 0.0f, 0 }, std::pair { 0.25f, 2 }, std::pair { 0.99f, 9 }, std::pair { 1.0f, 9 } })
    {
        layer->time().setValueFromControl (time);
        EXPECT_EQ (renderOnce (*layer), frame) << "time " << time;
    }
}

TEST_F (GIFLayer, ALocalGIFIsKeptWithItsFileAndLoadsAgain)
{
    installVideoSources();
    auto layer = GIFRenderer::create();
    layer->loadGif (gifURL());
    const auto record = layer->encode();
    EXPECT_EQ (record["gif"], nullptr);
    EXPECT_EQ (record["file_url"], gifURL());
    EXPECT_EQ (record["speed"]["input_value"], 0.25);

    Json wrapped;
    wrapped["gif"]["_0"] = record;
    const auto read = std::dynamic_pointer_cast<GIFRenderer> (fromJson<ISFRenderWrapper> (wrapped).sharedLayerSource());
    ASSERT_NE (read, nullptr);
    EXPECT_FALSE (read->loadedGif()) << "frames are never stored";
    EXPECT_GE (firstShown (*read), 0);
    EXPECT_EQ (read->name(), "GIF");

    // A record from the service without an https rendition fails to load, saying why.
    auto remote = record;
    remote.erase ("file_url");
    remote["gif"] = Json::parse (R"({ "id": "x", "title": "t", "images": {
        "fixed_width_downsampled": { "url": "http://plain.example/a.gif", "width": "200", "height": "100" },
        "fixed_width": { "url": "http://plain.example/w.gif", "width": "200", "height": "100" },
        "fixed_height": { "url": "http://plain.example/h.gif", "width": "200", "height": "100" } } })");
    wrapped["gif"]["_0"] = remote;
    const auto insecure = std::dynamic_pointer_cast<GIFRenderer> (fromJson<ISFRenderWrapper> (wrapped).sharedLayerSource());
    EXPECT_EQ (renderOnce (*insecure), -1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! insecure->loadError().has_value() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    ASSERT_TRUE (insecure->loadError().has_value());
    EXPECT_NE (insecure->loadError()->find ("https"), std::string::npos);

    wrapped["gif"]["_0"]["time_active"] = "yes";
    EXPECT_THROW (
        {
            try
            {
                fromJson<ISFRenderWrapper> (wrapped);
            }
            catch (const DecodingError& error)
            {
                EXPECT_EQ (error.description(), "Wrong type for gif");
                throw;
            }
        },
        DecodingError);
}

} // namespace
} // namespace qv
