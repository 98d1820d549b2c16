// The camera layer on generated capture devices: a stored camera opens by its name and its
// frames show through the layer transform; a missing camera keeps its name in the record and
// shows "No Camera"; choosing another camera replaces the capture; stopping keeps the last frame;
// the record's keys.

#include "sources/video/CameraRenderer.h"
#include "sources/video/VideoSources.h"

#include "platform/coding/DecodingError.h"
#include "platform/dispatch/MainQueue.h"
#include "project/Project.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUTestSupport.h"
#include "support/TestCameras.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Drives CameraRenderer through generated capture devices and checks what it renders, reports and
// writes. Layers come from create(), from a JSON record through read(), or from a decoded chain
// item. The camera list and the shown name settle while MainQueue is pumped, so tests pump before
// they check them. The middle() helper renders on the render thread and reduces a frame to one
// pixel, and shows() polls that pixel against a colour. Tests that expect a picture wait for its
// colour before they look at capture state and names.
const test::Pixel orange { 255, 128, 0, 255 };
const test::Pixel blue { 0, 0, 255, 255 };

// googletest builds a new fixture for each test, so the device list and the project start afresh
// and no test depends on another's choices.
class CameraLayer : public ::testing::Test
{
protected:
    // The layer's middle pixel at 16 × 9, or none while it shows nothing.
    std::optional<test::Pixel> middle (CameraRenderer& layer)
    {
        RenderSize size;
        size.width = 16;
        size.height = 9;
        return test::onRenderThread ([&]() -> std::optional<test::Pixel> {
            // The layer gets no input picture, so a returned frame holds what the layer itself
            // drew. A null result, or one that is not a GPUBuffer, counts as showing nothing.
            const auto frame = std::dynamic_pointer_cast<GPUBuffer> (layer.render (nullptr, *project, size));
            if (frame == nullptr)
                return std::nullopt;
            // Column 8 and row 4 are the middle of 16 × 9, counting from 0.
            return test::pixelAt (test::readPixels (*frame), frame->width(), 8, 4);
        });
    }

    bool shows (CameraRenderer& layer, const test::Pixel& colour)
    {
        // Pumping between renders lets work queued for the main thread run; a plain sleep here
        // would hold that work back. The tolerance of 4 per channel leaves room for colour
        // conversion on the way from the device.
        return MainQueue::shared().pumpUntil ([&] {
            const auto pixel = middle (layer);
            return pixel.has_value() && test::near (*pixel, colour, 4);
        }, std::chrono::seconds (30));
    }

    static std::shared_ptr<CameraRenderer> read (const Json& record)
    {
        // Decodes into a layer that already exists, under an empty coding path. An exception from
        // the decoder passes through to the caller, which the bad-transform test relies on.
        auto layer = std::make_shared<CameraRenderer>();
        JsonCoder<CameraRenderer>::decodeInto (*layer, record, CodingPath());
        return layer;
    }

    // Order matters: the first two share a name and differ in colour, so the pixel tells which one
    // opened, 0xFF8000 being orange (255, 128, 0). The camera at index 2 is the one the tests
    // switch to.
    test::ScopedCameras cameras { { test::colourCamera ("Desk Camera", "0xFF8000"), test::colourCamera ("Desk Camera", "0x00FF00"),
                                    test::colourCamera ("Side Camera", "0x0000FF") } };
    std::shared_ptr<Project> project = Project::make();
};

TEST_F (CameraLayer, ANewLayerListsTheCamerasOpensNoneAndWritesOnlyItsTransform)
{
    const auto layer = CameraRenderer::create();
    // The list is not expected to be there when create() returns, so the test waits for all three
    // devices before it checks that none was opened.
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return layer->cameraSources().get().size() == 3; }, std::chrono::seconds (10)));
    EXPECT_FALSE (layer->isCapturing());
    EXPECT_EQ (layer->shownName().get(), "No Camera");
    EXPECT_EQ (middle (*layer), std::nullopt);
    const auto record = layer->encode();
    // One key in all: with no camera chosen, neither "name" nor "selected_source" is written, not
    // even as null.
    EXPECT_EQ (record.size(), 1u);
    EXPECT_TRUE (record.contains ("layer_transform"));
}

TEST_F (CameraLayer, AStoredCameraOpensByNameTheFirstOfThatNameAndShowsItsFrames)
{
    const auto layer = read (Json::parse (R"({ "name": "Desk Camera", "selected_source": "Desk Camera" })"));
    // Two devices share the name: the first listed one (orange) is the one opened.
    ASSERT_TRUE (shows (*layer, orange));
    EXPECT_TRUE (layer->isCapturing());
    EXPECT_EQ (layer->shownName().get(), "Desk Camera");
    EXPECT_EQ (layer->deviceName().get(), "Desk Camera");

    // Choosing another camera replaces the capture.
    layer->choose (layer->cameraSources().get()[2]);
    // The old capture's orange frames may still be showing, so the test waits for blue before it
    // reads the name and the record.
    ASSERT_TRUE (shows (*layer, blue));
    EXPECT_EQ (layer->shownName().get(), "Side Camera");
    const auto record = layer->encode();
    EXPECT_EQ (record["name"], "Side Camera");
    EXPECT_EQ (record["selected_source"], "Side Camera");

    // The chain stops its sources: the last frame stays; resuming opens the camera again.
    layer->sleep();
    // Capture has ended by the time sleep() returns, while the shown name may follow later through
    // the main queue; hence a direct check here and a wait on the next line.
    EXPECT_FALSE (layer->isCapturing());
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return layer->shownName().get() == "No Camera"; }, std::chrono::seconds (10)));
    const auto kept = middle (*layer);
    ASSERT_TRUE (kept.has_value());
    EXPECT_TRUE (test::near (*kept, blue, 4));
    layer->resume();
    // The capture counts as running as soon as resume() returns, before the name is back.
    EXPECT_TRUE (layer->isCapturing());
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return layer->shownName().get() == "Side Camera"; }, std::chrono::seconds (10)));
}

TEST_F (CameraLayer, AMissingCameraKeepsItsNameInTheRecordAndShowsNoCamera)
{
    const auto record = Json::parse (R"({ "name": "Old Camera", "selected_source": "Old Camera" })");
    const auto layer = read (record);
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return ! layer->cameraSources().get().empty(); }, std::chrono::seconds (10)));
    // The checks below expect nothing to have happened, so work still queued after the list
    // arrived gets a turn first. Without this they could pass too early.
    MainQueue::shared().pump();
    EXPECT_EQ (layer->selectedSource().get(), "Old Camera");
    EXPECT_FALSE (layer->isCapturing());
    EXPECT_EQ (layer->shownName().get(), "No Camera");
    EXPECT_EQ (middle (*layer), std::nullopt);
    // Resuming the chain opens nothing for a camera that is not there.
    layer->resume();
    EXPECT_FALSE (layer->isCapturing());
    auto written = layer->encode();
    // The record read had no transform but the layer writes one, so it is taken out before the
    // rest is compared key for key.
    written.erase ("layer_transform");
    EXPECT_EQ (written, record);
}

TEST_F (CameraLayer, ACameraThatCannotBeOpenedShowsNoCameraAndSaysWhy)
{
    // Added while the fixture's own cameras are still in place. Its filter name does not exist, so
    // the device can be found by name but not opened.
    test::ScopedCameras broken ({ { "Broken Camera", "lavfi", "qv_no_such_filter" } });
    ::testing::internal::CaptureStderr();
    const auto layer = read (Json::parse (R"({ "selected_source": "Broken Camera" })"));
    // Not capturing is also true before the layer has tried the camera, so the wait asks for a
    // device name too. The record stores none, so that name has to come from the layer finding the
    // camera.
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return layer->deviceName().get().has_value() && ! layer->isCapturing(); },
                                                std::chrono::seconds (30)));
    const auto console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (console.find ("Error setting up camera input: "), std::string::npos) << console;
    EXPECT_EQ (layer->shownName().get(), "No Camera");
    EXPECT_EQ (layer->selectedSource().get(), "Broken Camera");
}

TEST_F (CameraLayer, ReadingTakesUnreadableNamesAsAbsentButFailsOnABadTransform)
{
    // A number and an array stand in for text; both read as absent and the layer is still made.
    const auto layer = read (Json::parse (R"({ "name": 3, "selected_source": [] })"));
    EXPECT_EQ (layer->deviceName().get(), std::nullopt);
    EXPECT_EQ (layer->selectedSource().get(), std::nullopt);

    ::testing::internal::CaptureStderr();
    // Capturing standard error starts before the read because the message is written while
    // decoding fails, in addition to the exception.
    EXPECT_THROW (read (Json::parse (R"({ "layer_transform": 7 })")), DecodingError);
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Camera Layer Decode Error"), std::string::npos);
}

TEST_F (CameraLayer, AChainItemReadsTheCameraCaseAsACameraLayer)
{
    // The other tests make the layer directly; this one goes through ISFRenderWrapper, so the
    // video sources are installed before it decodes.
    installVideoSources();
    const auto wrapper = JsonCoder<ISFRenderWrapper>::decode (
        Json::parse (R"({ "camera": { "_0": { "selected_source": "Side Camera" } } })"), CodingPath());
    const auto layer = std::dynamic_pointer_cast<CameraRenderer> (wrapper.sharedLayerSource());
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (wrapper.name(), "Camera");
    ASSERT_TRUE (shows (*layer, blue));
    // Encoding puts the layer back under the same "camera" and "_0" keys it was read from.
    EXPECT_EQ (JsonCoder<ISFRenderWrapper>::encode (wrapper)["camera"]["_0"]["selected_source"], "Side Camera");
}

} // namespace
} // namespace qv
