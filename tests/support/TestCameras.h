#pragma once

// Cameras for machines without one: FFmpeg's generated inputs listed as capture devices, so the
// tests open the same capture path a real camera takes.

#include "platform/media/CameraCapture.h"

#include <string>
#include <vector>

namespace qv::test {

// A device showing one colour ("0xFF8000") at 30 frames a second, in real time.
inline CaptureDevice colourCamera (std::string name, const std::string& colour)
{
    return { std::move (name), "lavfi", "color=c=" + colour + ":size=32x18:rate=30,realtime" };
}

// Lists the given devices as the machine's cameras until it goes.
class ScopedCameras
{
public:
    explicit ScopedCameras (std::vector<CaptureDevice> devices)
    {
        installCaptureDeviceLister ([devices = std::move (devices)] { return devices; });
    }
    ~ScopedCameras() { installCaptureDeviceLister ({}); }

    ScopedCameras (const ScopedCameras&) = delete;
    ScopedCameras& operator= (const ScopedCameras&) = delete;
};

} // namespace qv::test
