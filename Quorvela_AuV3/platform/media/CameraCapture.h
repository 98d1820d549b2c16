#pragma once

#include "platform/media/VideoFrameEncoder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv {

// A video capture device as FFmpeg's device layer opens it: the name people see (a camera's card
// name), the input format ("video4linux2", or "lavfi" for a generated picture) and what that
// format opens ("/dev/video0"). A value; any thread.
struct CaptureDevice
{
    std::string name;
    std::string format;
    std::string url;

    bool operator== (const CaptureDevice&) const = default;
};

// Lists the machine's capture devices.
using CaptureDeviceLister = std::function<std::vector<CaptureDevice>()>;

// The devices of the installed lister; by default the V4L2 cameras, in the order the device layer
// gives them (none when there are none, or no V4L2 at all). Any thread; may open each device node
// briefly.
std::vector<CaptureDevice> captureDevices();

// Replaces the lister (an empty function restores the V4L2 one). For machines whose cameras are
// reached another way, and for tests, which list generated inputs. Thread-safe.
void installCaptureDeviceLister (CaptureDeviceLister lister);

// One open capture of a device. A thread of its own opens the device, reads its frames, turns each
// into 8-bit RGBA bottom row first (as GL textures take it) and hands it to the frame sink, on that
// thread. When the device cannot be opened, or stops delivering, the failure sink gets the reason
// once and no frames follow. Stopping (destruction) interrupts a read under way and waits for the
// thread. The sinks must not destroy the capture.
class CameraCapture
{
public:
    using FrameSink = std::function<void (std::shared_ptr<const RgbaFrame>)>;
    using FailureSink = std::function<void (std::string reason)>;

    // Largest picture side taken from a device.
    static constexpr int maxSide = 8192;

    static std::unique_ptr<CameraCapture> start (CaptureDevice device, FrameSink frames, FailureSink failed);
    ~CameraCapture();

    CameraCapture (const CameraCapture&) = delete;
    CameraCapture& operator= (const CameraCapture&) = delete;

    const CaptureDevice& device() const noexcept { return source; }

private:
    CameraCapture (CaptureDevice device, FrameSink frames, FailureSink failed);
    void run();

    const CaptureDevice source;
    const FrameSink frameSink;
    const FailureSink failureSink;
    std::atomic<bool> stopping { false };
    std::thread worker;
};

} // namespace qv
