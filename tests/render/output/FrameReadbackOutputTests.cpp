#include "RecordingTestFrames.h"

#include "platform/frameshare/FrameShareClient.h"
#include "platform/frameshare/FrameShareDirectory.h"
#include "platform/media/MediaTestFiles.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/GPUTestSupport.h"
#include "render/loop/SyphonSettings.h"
#include "render/output/FrameReadbackOutput.h"
#include "render/output/FrameShareSink.h"
#include "render/output/VideoRecorder.h"
#include "render/output/VideoRecorderSink.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qv::test {
namespace {

// Keeps what it was handed last and how often.
class CapturingSink final : public FrameSink
{
public:
    bool wantsFrames() const override { return wants; }
    void takeFrame (int width, int height, std::span<const std::uint8_t> pixels) override
    {
        ++frames;
        lastWidth = width;
        lastHeight = height;
        last.assign (pixels.begin(), pixels.end());
    }
    void repeatFrame() override { ++repeats; }

    bool wants = true;
    int frames = 0;
    int repeats = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    std::vector<std::uint8_t> last;
};

// Publishes the buffer as frames do, each frame beginning before its composite is published,
// until the sink has been handed a frame of the buffer's size, letting the GPU catch up in
// between; gives the number of frames it took. The frame published before may come first.
int publishUntilHanded (FrameReadbackOutput& output, const std::shared_ptr<GPUBuffer>& frame, const CapturingSink& sink)
{
    const int before = sink.frames;
    for (int tick = 1; tick <= 20; ++tick)
    {
        output.beginFrame();
        output.publishFrame (frame);
        if (sink.frames > before && sink.lastWidth == frame->width())
            return tick;
        glFinish();
    }
    return 0;
}

TEST (FrameReadbackOutput, EverySinkGetsTheSameOneReadBackOfTheComposite)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (13, 6, PixelFormat::rgba8);
        const auto pattern = patternPixels (13, 6, 5);
        buffer->upload (pattern);

        auto first = std::make_shared<CapturingSink>();
        auto second = std::make_shared<CapturingSink>();
        FrameReadbackOutput output ({ first, second });
        const int ticks = publishUntilHanded (output, buffer, *first);
        ASSERT_GT (ticks, 0) << "no read-back ever finished";

        // Each composite is read when the frame after it begins: the last one is still waiting.
        EXPECT_EQ (output.readbacksQueued(), static_cast<std::uint64_t> (ticks - 1)) << "one read-back per frame, not per sink";
        EXPECT_EQ (first->frames, second->frames);
        EXPECT_EQ (first->lastWidth, 13);
        EXPECT_EQ (first->lastHeight, 6);
        EXPECT_EQ (first->last, pattern) << "RGBA, bottom row first, as uploaded";
        EXPECT_EQ (second->last, first->last);
    });
}

TEST (FrameReadbackOutput, NothingIsReadBackWhileNoSinkWantsFramesAndNothingStaleComesAfter)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (8, 4, PixelFormat::rgba8);
        auto sink = std::make_shared<CapturingSink>();
        sink->wants = false;
        FrameReadbackOutput output ({ sink });

        for (int tick = 0; tick < 3; ++tick)
        {
            output.beginFrame();
            output.publishFrame (buffer);
        }
        EXPECT_EQ (output.readbacksQueued(), 0u);
        EXPECT_EQ (sink->frames, 0);

        const auto before = patternPixels (8, 4, 1);
        buffer->upload (before);
        sink->wants = true;
        ASSERT_GT (publishUntilHanded (output, buffer, *sink), 0);
        ASSERT_EQ (sink->last, before);

        // The sink leaves; when it comes back it is handed only frames from after its return.
        sink->wants = false;
        const auto queuedWhileWanted = output.readbacksQueued();
        output.beginFrame();
        output.publishFrame (buffer);
        output.beginFrame();
        EXPECT_EQ (output.readbacksQueued(), queuedWhileWanted);

        const auto after = patternPixels (8, 4, 2);
        buffer->upload (after);
        sink->wants = true;
        ASSERT_GT (publishUntilHanded (output, buffer, *sink), 0);
        EXPECT_EQ (sink->last, after);
    });
}

TEST (FrameReadbackOutput, ATickWhoseCompositeIsStillDrawingRepeatsTheLastFrameWithoutAnotherRead)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (8, 4, PixelFormat::rgba8);
        buffer->upload (patternPixels (8, 4, 3));
        auto sink = std::make_shared<CapturingSink>();
        FrameReadbackOutput output ({ sink });

        // Nothing handed yet: a tick with nothing read has nothing to repeat.
        output.beginFrame();
        EXPECT_EQ (sink->repeats, 0);
        ASSERT_GT (publishUntilHanded (output, buffer, *sink), 0);
        const int frames = sink->frames;
        const auto reads = output.readbacksQueued();

        // A composite that takes long to draw: many full-screen passes queued just before the
        // next frame begins, unflushed until the composite's fence is set.
        auto slow = pool.allocate (2048, 2048, PixelFormat::rgba8);
        slow->bindForDrawing();
        for (int pass = 0; pass < 64; ++pass)
        {
            glClearColor (0.1f * static_cast<float> (pass % 10), 0.0f, 0.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        output.publishFrame (slow);
        output.beginFrame();
        if (sink->repeats == 0)
            GTEST_SKIP() << "the driver finished the composite before the next frame began";
        EXPECT_EQ (sink->repeats, 1);
        EXPECT_EQ (sink->frames, frames) << "a repeat hands no pixels";
        EXPECT_EQ (output.readbacksQueued(), reads) << "a composite still drawing is not read";
        glFinish();
    });
}

TEST (FrameReadbackOutput, ASizeChangeHandsOnlyFramesOfTheNewSize)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto small = pool.allocate (4, 2, PixelFormat::rgba8);
        auto large = pool.allocate (16, 8, PixelFormat::rgba8);
        small->upload (patternPixels (4, 2, 1));
        const auto largePattern = patternPixels (16, 8, 2);
        large->upload (largePattern);

        auto sink = std::make_shared<CapturingSink>();
        FrameReadbackOutput output ({ sink });
        ASSERT_GT (publishUntilHanded (output, small, *sink), 0);
        ASSERT_GT (publishUntilHanded (output, large, *sink), 0);
        EXPECT_EQ (sink->lastWidth, 16);
        EXPECT_EQ (sink->last, largePattern);
        ASSERT_GT (publishUntilHanded (output, small, *sink), 0);
        EXPECT_EQ (sink->lastWidth, 4);
        EXPECT_EQ (sink->last.size(), 4u * 2 * 4);
    });
}

// Frame sharing and the recorder, the two sinks of the main renderer, fed from one read-back.
class ReadbackToSinks : public ::testing::Test
{
protected:
    ReadbackToSinks() { environment.set ("XDG_RUNTIME_DIR", runtime.path.string()); }

    qv::testing::TemporaryFolder runtime;
    qv::testing::TemporaryFolder recordings;
    qv::testing::ScopedEnvironment environment;
};

TEST_F (ReadbackToSinks, SharedFramesArriveUprightAndTheRecordingHoldsTheTicks)
{
    constexpr int width = 32, height = 16;
    auto syphon = std::make_shared<SyphonSettings>();
    syphon->setOutputEnabled (true);
    ASSERT_NE (syphon->syphonServer(), nullptr) << syphon->startError().get().value_or ("");
    auto recorder = std::make_shared<VideoRecorder> (recordings.path);
    ASSERT_TRUE (qv::testing::succeeded (recorder->startRecording (width, height, 10, RecordQuality::mid, 0)));

    FrameReadbackOutput output ({ std::make_shared<FrameShareSink> (syphon), std::make_shared<VideoRecorderSink> (recorder) });
    const auto bottomFirst = blueBelowRed (width, height);
    int handed = 0;
    onRenderThread ([&]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (width, height, PixelFormat::rgba8);
        buffer->upload (bottomFirst);
        for (int tick = 0; tick < 6; ++tick)
        {
            output.beginFrame();
            output.publishFrame (buffer);
            glFinish();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        // The last composite is read when the frame after it begins.
        output.beginFrame();
        handed = static_cast<int> (output.readbacksQueued());
    });
    EXPECT_EQ (handed, 6);

    FrameShareClient client (syphon->syphonServer()->id());
    SharedFrame shared;
    ASSERT_TRUE (client.pull (shared));
    ASSERT_EQ (shared.width, static_cast<std::uint32_t> (width));
    // Top row first for other programs: red above blue.
    EXPECT_EQ (shared.pixels[0], 255);
    EXPECT_EQ (shared.pixels[2], 0);
    EXPECT_EQ (shared.pixels[shared.pixels.size() - 4], 0);
    EXPECT_EQ (shared.pixels[shared.pixels.size() - 2], 255);

    auto stopped = recorder->stopRecording();
    ASSERT_TRUE (qv::testing::succeeded (stopped));
    const auto back = qv::testing::readBack (stopped->video);
    ASSERT_EQ (back.video.size(), 1u);
    EXPECT_EQ (back.video[0].codec, AV_CODEC_ID_H264);
    // Read-backs lag a frame or two behind, so the first ticks may hand nothing.
    EXPECT_GE (back.video[0].packets, 4);
    EXPECT_LE (back.video[0].packets, 6);

    // With the server gone and the recording stopped, no sink wants frames.
    syphon->setOutputEnabled (false);
    onRenderThread ([&]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (width, height, PixelFormat::rgba8);
        output.beginFrame();
        output.publishFrame (buffer);
        output.beginFrame();
    });
    EXPECT_EQ (output.readbacksQueued(), 6u);
}

} // namespace
} // namespace qv::test
