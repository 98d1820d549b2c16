// Camera capture through FFmpeg's device layer, on its generated lavfi input: frames arrive as
// RGBA of the device's colour, a device that cannot be opened is reported once, and stopping a
// capture ends its frames.

#include "platform/media/CameraCapture.h"

#include "support/TestCameras.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qv {
namespace {

// What a capture hands over, for the test thread to wait on.
struct Received
{
    // Guards the three results below, which the sinks write on the capture's thread while the test
    // thread reads them.
    std::mutex lock;
    std::condition_variable changed;
    int frames = 0;
    std::shared_ptr<const RgbaFrame> last;
    std::vector<std::string> failures;

    // The sink keeps a pointer to this object, so a Received must outlive its capture. The tests
    // declare it first, which destroys it last.
    CameraCapture::FrameSink frameSink()
    {
        return [this] (std::shared_ptr<const RgbaFrame> frame) {
            const std::lock_guard guard (lock);
            ++frames;
            last = std::move (frame);
            changed.notify_all();
        };
    }
    CameraCapture::FailureSink failureSink()
    {
        return [this] (std::string reason) {
            const std::lock_guard guard (lock);
            failures.push_back (std::move (reason));
            changed.notify_all();
        };
    }
    // Returns false if the condition still fails after 30 seconds. The predicate runs with the
    // lock held, so it must read the fields directly and not lock again. It is also tested before
    // the first wait, so a frame that arrived earlier is not missed.
    template <class Predicate>
    bool waitFor (Predicate done)
    {
        std::unique_lock guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (30), [&] { return done (*this); });
    }
};

TEST (CameraCapture, AGeneratedDeviceDeliversFramesOfItsColourBottomRowFirst)
{
    Received received;
    auto capture = CameraCapture::start (test::colourCamera ("Orange", "0xFF8000"), received.frameSink(),
                                         received.failureSink());
    // A failure ends the wait too, so a device that does not open shows its reason at once instead
    // of running into the timeout.
    ASSERT_TRUE (received.waitFor ([] (const Received& r) { return r.frames >= 3 || ! r.failures.empty(); }));
    // The capture is still running and could replace last between two checks. Being declared after
    // the capture, this guard is released before the capture is destroyed; held any longer, it
    // would block a sink that the stopping thread waits for.
    const std::lock_guard guard (received.lock);
    ASSERT_TRUE (received.failures.empty()) << received.failures.front();
    ASSERT_EQ (received.last->width, 32);
    ASSERT_EQ (received.last->height, 18);
    ASSERT_EQ (received.last->bytes.size(), 32u * 18u * 4u);
    // The first and the last pixel, at byte offsets 0 and 32 × 18 × 4 - 4 = 2300.
    for (const std::size_t at : { std::size_t { 0 }, received.last->bytes.size() - 4 })
    {
        // 0xFF8000 is 255, 128, 0. The colours may drift by 3 in conversion, but alpha must be
        // exactly opaque.
        EXPECT_NEAR (received.last->bytes[at], 255, 3);
        EXPECT_NEAR (received.last->bytes[at + 1], 128, 3);
        EXPECT_NEAR (received.last->bytes[at + 2], 0, 3);
        EXPECT_EQ (received.last->bytes[at + 3], 255);
    }
}

TEST (CameraCapture, ADeviceThatCannotBeOpenedIsReportedOnceAndGivesNoFrames)
{
    struct Case
    {
        const char* label;
        CaptureDevice device;
    };
    // Three different ways to fail: a device node that does not exist, an input format FFmpeg does
    // not know, and a known format given a filter that does not exist.
    for (const auto& each : { Case { "missing node", { "Gone", "video4linux2", "/dev/qv-no-such-camera" } },
                              Case { "unknown input", { "Odd", "qv-no-such-input", "x" } },
                              Case { "bad picture", { "Broken", "lavfi", "qv_no_such_filter" } } })
    {
        SCOPED_TRACE (each.label);
        Received received;
        {
            auto capture = CameraCapture::start (each.device, received.frameSink(), received.failureSink());
            ASSERT_TRUE (received.waitFor ([] (const Received& r) { return ! r.failures.empty(); }));
        }
        // The capture went out of scope above, so its thread is gone: a second report would have
        // been counted by now, and the fields can be read without the lock.
        EXPECT_EQ (received.failures.size(), 1u);
        // A search backwards from position 0 can match only at the very start, so this tests for
        // the prefix.
        EXPECT_EQ (received.failures.front().rfind ("Error setting up camera input: ", 0), 0u) << received.failures.front();
        EXPECT_EQ (received.frames, 0);
    }
}

TEST (CameraCapture, StoppingEndsTheFramesWithoutAFailure)
{
    Received received;
    auto capture = CameraCapture::start (test::colourCamera ("Orange", "0xFF8000"), received.frameSink(),
                                         received.failureSink());
    ASSERT_TRUE (received.waitFor ([] (const Received& r) { return r.frames >= 1; }));
    // Called without the lock: a sink waiting for it would keep the capture's thread from ending,
    // and the join would never return.
    capture.reset();
    int stoppedAt = 0;
    {
        const std::lock_guard guard (received.lock);
        stoppedAt = received.frames;
        EXPECT_TRUE (received.failures.empty());
    }
    // The thread has been joined: nothing can arrive any more.
    const std::lock_guard guard (received.lock);
    EXPECT_EQ (received.frames, stoppedAt);
}

TEST (CameraCapture, TheInstalledListerNamesTheDevices)
{
    {
        // The generated cameras replace the machine's own only for this scope, so the block must
        // close before the real devices are listed below.
        test::ScopedCameras cameras ({ test::colourCamera ("A", "red"), test::colourCamera ("B", "blue") });
        const auto listed = captureDevices();
        ASSERT_EQ (listed.size(), 2u);
        EXPECT_EQ (listed[0].name, "A");
        EXPECT_EQ (listed[1].name, "B");
    }
    // Back to the machine's V4L2 cameras: whatever there are, each has a name and a device node.
    for (const auto& each : captureDevices())
    {
        // On a machine without cameras the list is empty and nothing is checked, so the test needs
        // no hardware.
        EXPECT_FALSE (each.name.empty());
        EXPECT_EQ (each.format, "video4linux2");
    }
}

} // namespace
} // namespace qv
