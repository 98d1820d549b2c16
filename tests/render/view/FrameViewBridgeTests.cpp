#include "ViewTestSupport.h"

#include "render/view/FrameDrawer.h"
#include "render/view/FrameViewBridge.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

constexpr int viewWidth = 32;
constexpr int viewHeight = 16;

// A view's own GL thread: a second EGL context, sharing objects with the engine's, current on a
// thread of its own, as a window's context is. Blocks given to run execute there.
class ViewThread
{
public:
    ViewThread()
    {
        const auto [display, engineContext, configId] = onRenderThread ([]
        {
            EGLint id = 0;
            eglQueryContext (eglGetCurrentDisplay(), eglGetCurrentContext(), EGL_CONFIG_ID, &id);
            return std::tuple { eglGetCurrentDisplay(), eglGetCurrentContext(), id };
        });
        std::promise<bool> made;
        auto madeResult = made.get_future();
        worker = std::thread ([this, display = display, engineContext = engineContext, configId = configId, &made]
        {
            eglBindAPI (EGL_OPENGL_API);
            const std::array<EGLint, 3> configAttributes { EGL_CONFIG_ID, configId, EGL_NONE };
            EGLConfig config = nullptr;
            EGLint count = 0;
            eglChooseConfig (display, configAttributes.data(), &config, 1, &count);
            const std::array<EGLint, 7> contextAttributes { EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE };
            const auto context = count == 1 ? eglCreateContext (display, config, engineContext, contextAttributes.data())
                                            : EGL_NO_CONTEXT;
            const bool current = context != EGL_NO_CONTEXT
                                 && eglMakeCurrent (display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
            made.set_value (current);
            if (current)
                serve();
            if (context != EGL_NO_CONTEXT)
            {
                eglMakeCurrent (display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                eglDestroyContext (display, context);
            }
            eglReleaseThread();
        });
        available = madeResult.get();
    }

    ~ViewThread()
    {
        {
            const std::lock_guard guard (mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }

    bool isAvailable() const noexcept { return available; }

    template <class Block>
    auto run (Block block)
    {
        std::packaged_task<decltype (block())()> task (std::move (block));
        auto result = task.get_future();
        {
            const std::lock_guard guard (mutex);
            work.push ([&task] { task(); });
        }
        wake.notify_all();
        return result.get();
    }

private:
    void serve()
    {
        for (;;)
        {
            std::function<void()> next;
            {
                std::unique_lock lock (mutex);
                wake.wait (lock, [this] { return stopping || ! work.empty(); });
                if (work.empty())
                    return;
                next = std::move (work.front());
                work.pop();
            }
            next();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::queue<std::function<void()>> work;
    bool stopping = false;
    bool available = false;
    std::thread worker;
};

// The view's side: its drawer and a framebuffer of its own (framebuffers are not shared).
struct ViewTarget
{
    ViewTarget()
    {
        glGenTextures (1, &texture);
        glBindTexture (GL_TEXTURE_2D, texture);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, viewWidth, viewHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture (GL_TEXTURE_2D, 0);
        glGenFramebuffers (1, &framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }

    ~ViewTarget()
    {
        glDeleteFramebuffers (1, &framebuffer);
        glDeleteTextures (1, &texture);
    }

    // Draws the bridge's newest frame and reads the middle pixel back.
    std::pair<bool, Pixel> draw (FrameViewBridge& bridge)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        const bool drew = bridge.drawLatest (drawer, viewWidth, viewHeight);
        std::array<std::uint8_t, 4> pixel {};
        glReadPixels (viewWidth / 2, viewHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return { drew, Pixel { pixel[0], pixel[1], pixel[2], pixel[3] } };
    }

    FrameDrawer drawer;
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

class FrameViewBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! view.isAvailable())
            GTEST_SKIP() << "no second EGL context sharing with the engine's";
        view.run ([this] { target = std::make_unique<ViewTarget>(); return 0; });
    }

    void TearDown() override
    {
        if (view.isAvailable())
            view.run ([this] { bridge.releaseFrames(); target.reset(); return 0; });
    }

    // Render thread: a solid frame drawn into a new buffer and handed to the bridge.
    std::shared_ptr<GPUBuffer> handOver (Pixel colour)
    {
        return onRenderThread ([&]
        {
            auto frame = uploadedBuffer (8, 4, solidPixels (8, 4, colour));
            bridge.drawBuffer (frame);
            return frame;
        });
    }

    std::pair<bool, Pixel> drawOnView()
    {
        return view.run ([this] { return target->draw (bridge); });
    }

    std::atomic<int> repaints { 0 };
    FrameViewBridge bridge { [this] { ++repaints; } };
    ViewThread view;
    std::unique_ptr<ViewTarget> target;
};

TEST_F (FrameViewBridgeTest, TheViewContextDrawsTheNewestFrameOfTheEngine)
{
    const Pixel red { 255, 0, 0, 255 };
    const Pixel green { 0, 255, 0, 255 };

    const auto [drewNothing, black] = drawOnView();
    EXPECT_FALSE (drewNothing);
    EXPECT_EQ (black, opaqueBlack);

    handOver (red);
    handOver (green);
    EXPECT_EQ (repaints.load(), 2);
    EXPECT_EQ (bridge.framesReceived(), 2u);

    const auto [drew, shown] = drawOnView();
    EXPECT_TRUE (drew);
    EXPECT_TRUE (near (shown, green));

    // A repaint with no new frame (a resize, an expose) draws the same frame again.
    const auto [drewAgain, shownAgain] = drawOnView();
    EXPECT_TRUE (drewAgain);
    EXPECT_TRUE (near (shownAgain, green));
}

TEST_F (FrameViewBridgeTest, OnlyNewFramesAskForARepaint)
{
    const auto frame = handOver ({ 0, 0, 255, 255 });
    onRenderThread ([&]
    {
        bridge.drawBuffer (frame);     // the same frame again, before the view drew it
        bridge.drawBuffer (nullptr);   // none: the view keeps what it has
        return 0;
    });
    drawOnView();
    onRenderThread ([&] { bridge.drawBuffer (frame); return 0; }); // on screen already
    EXPECT_EQ (repaints.load(), 1);

    const auto [drew, shown] = drawOnView();
    EXPECT_TRUE (drew);
    EXPECT_TRUE (near (shown, { 0, 0, 255, 255 }));
}

TEST_F (FrameViewBridgeTest, TheFlipTransformReachesTheDrawing)
{
    // Left half red, right half blue: mirrored, the middle-right probe sees red.
    onRenderThread ([&]
    {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                for (const int c : x < 4 ? std::array { 255, 0, 0, 255 } : std::array { 0, 0, 255, 255 })
                    pixels.push_back (static_cast<std::uint8_t> (c));
        bridge.drawBuffer (uploadedBuffer (8, 4, pixels));
        return 0;
    });
    bridge.setScaleH (1.0f);
    bridge.setScaleW (-1.0f);
    bridge.setTranslateX (0.0f);
    EXPECT_EQ (bridge.transform(), (FrameTransform { -1.0f, 1.0f, 0.0f }));

    const auto [drew, right] = view.run ([this]
    {
        glBindFramebuffer (GL_FRAMEBUFFER, target->framebuffer);
        const bool drawn = bridge.drawLatest (target->drawer, viewWidth, viewHeight);
        std::array<std::uint8_t, 4> pixel {};
        glReadPixels (viewWidth * 3 / 4, viewHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return std::pair { drawn, Pixel { pixel[0], pixel[1], pixel[2], pixel[3] } };
    });
    EXPECT_TRUE (drew);
    EXPECT_TRUE (near (right, { 255, 0, 0, 255 }));
}

// On the view's own context: what the view held before (red here, as a stale picture would be)
// is replaced everywhere by a frame that covers the view, and by black bars where a frame of
// another aspect leaves the view uncovered.
TEST_F (FrameViewBridgeTest, AFrameCoveringTheViewReplacesEveryPixelAndAnotherAspectGetsBlackBars)
{
    const Pixel red { 200, 10, 10, 255 };
    const Pixel green { 0, 255, 0, 255 };
    struct Case
    {
        const char* label;
        int frameWidth, frameHeight;
        // Columns of the 32-wide view the frame leaves to the bars on each side.
        int barColumns;
    };
    for (const auto& each : { Case { "same aspect", 8, 4, 0 }, Case { "square frame", 4, 4, 8 } })
    {
        onRenderThread ([&]
        {
            bridge.drawBuffer (uploadedBuffer (each.frameWidth, each.frameHeight, solidPixels (each.frameWidth, each.frameHeight, green)));
            return 0;
        });
        const auto pixels = view.run ([&]
        {
            glBindFramebuffer (GL_FRAMEBUFFER, target->framebuffer);
            glViewport (0, 0, viewWidth, viewHeight);
            glClearColor (red.red / 255.0f, red.green / 255.0f, red.blue / 255.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            bridge.drawLatest (target->drawer, viewWidth, viewHeight);
            std::vector<std::uint8_t> read (static_cast<std::size_t> (viewWidth * viewHeight * 4));
            glReadPixels (0, 0, viewWidth, viewHeight, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
            return read;
        });
        for (int y = 0; y < viewHeight; ++y)
            for (int x = 0; x < viewWidth; ++x)
            {
                const auto* at = &pixels[static_cast<std::size_t> ((y * viewWidth + x) * 4)];
                const Pixel actual { at[0], at[1], at[2], at[3] };
                const bool bar = x < each.barColumns || x >= viewWidth - each.barColumns;
                ASSERT_TRUE (near (actual, bar ? opaqueBlack : green))
                    << each.label << " at " << x << "," << y << ": " << int (actual.red) << " " << int (actual.green) << " "
                    << int (actual.blue);
            }
    }
}

TEST (FrameViewBridge, FramesDroppedOffTheRenderThreadLetGoOfTheirBuffers)
{
    // The bridge goes on the test thread, where no context is current: its frames' fences are
    // deleted on the render queue and the buffers return to the pool there.
    std::weak_ptr<GPUBuffer> held;
    {
        FrameViewBridge bridge;
        onRenderThread ([&]
        {
            auto frame = uploadedBuffer (8, 4, solidPixels (8, 4, { 1, 2, 3, 4 }));
            held = frame;
            bridge.drawBuffer (frame);
            return 0;
        });
        EXPECT_FALSE (held.expired());
    }
    onRenderThread ([] { return 0; });
    EXPECT_TRUE (held.expired());
}

} // namespace
} // namespace qv::test
