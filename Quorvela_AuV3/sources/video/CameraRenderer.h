#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "platform/media/CameraCapture.h"
#include "render/chain/LayerSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class GPUBuffer;

// The source of a camera layer: lists the capture devices, opens a capture on the one chosen (a
// camera is stored and found again by its name) and shows its newest frame through the layer
// transform. The device list, the choice and the names belong to the main thread; the capture is
// opened and stopped from the main thread or the render thread, one at a time under its own lock;
// captured frames reach the render thread as immutable snapshots, newest first, and are uploaded
// there. Held by std::shared_ptr.
class CameraRenderer final : public LayerSource, public std::enable_shared_from_this<CameraRenderer>
{
public:
    // What the layer shows as its camera's name while no camera is open.
    static constexpr std::string_view noCameraName = "No Camera";

    // A source with no camera chosen, which lists the devices on the main queue.
    static std::shared_ptr<CameraRenderer> create();
    ~CameraRenderer() override;

    //==============================================================================
    // Main thread.

    // The device name of the last opened capture (as stored).
    const Published<std::optional<std::string>>& deviceName() const noexcept { return name_; }
    // The devices of the last listing.
    const Published<std::vector<CaptureDevice>>& cameraSources() const noexcept { return sources; }
    // The name of the chosen camera: the choice as it is stored. A stored camera that is not
    // connected keeps its name here, so saving keeps the choice.
    const Published<std::optional<std::string>>& selectedSource() const noexcept { return selected; }
    // The open camera's name, or "No Camera" while none is open (none chosen, the chosen one is
    // missing or could not be opened).
    const Published<std::string>& shownName() const noexcept { return shown; }

    // Lists the devices and opens the stored choice, on the main queue.
    void loadDevices();
    void discoverDevices();
    // Opens the first listed device named as the stored choice; with none of that name the
    // choice is kept and nothing opens.
    void selectStoredDevice();
    // The editor's choice: stores the device's name and opens it, stopping the capture before.
    void choose (const CaptureDevice& device);
    // Opens a capture of the chosen device, replacing a running one; nothing without a device.
    void setupSession();

    //==============================================================================
    // Any thread.

    // Whether a capture is running.
    bool isCapturing() const;

    //==============================================================================
    // LayerSource.
    RendererKind kind() const noexcept override { return RendererKind::camera; }
    std::string name() const override { return "Camera"; }
    std::size_t hashValue() const noexcept override;
    bool sameIdentity (const LayerSource& other) const noexcept override { return this == &other; }
    Json encode() const override;
    std::shared_ptr<ISFLayerTransform> layerTransform() const override { return transform; }

    // Render thread: the newest camera frame (the last one while no newer has come, also after
    // the capture stopped) through the layer transform; none before the first frame.
    std::shared_ptr<FrameBuffer> render (const TrackModulation* track, const RenderProject& project,
                                         const RenderSize& size) override;
    // The chain resumes the capture of the chosen device and stops it; any thread.
    void resume() override;
    void sleep() override;
    void clear() override;

    // Use create; public only for std::make_shared.
    CameraRenderer();

private:
    friend struct JsonCoder<CameraRenderer>;

    // The newest captured frame, shared with the capture's thread, which may outlive a frame.
    struct FrameSlot
    {
        std::atomic<std::shared_ptr<const RgbaFrame>> newest;
    };

    // Opens a capture of device under the lock, replacing the running one.
    void openCapture (const CaptureDevice& device);
    void stopCapture();
    // Main thread: a capture failed; drops it when it is still the running one.
    void captureFailed (std::uint64_t generation, const std::string& reason);
    void showName();

    Uuid identity = Uuid::random();
    std::shared_ptr<ISFLayerTransform> transform;

    // Main thread.
    Published<std::optional<std::string>> name_;
    Published<std::vector<CaptureDevice>> sources;
    Published<std::optional<std::string>> selected;
    Published<std::string> shown { std::string (noCameraName) };

    // The chosen device and its capture, under the lock.
    mutable std::mutex sessionLock;
    std::optional<CaptureDevice> device;
    std::unique_ptr<CameraCapture> session;
    std::uint64_t sessionGeneration = 0;

    const std::shared_ptr<FrameSlot> frames = std::make_shared<FrameSlot>();

    // Render side.
    std::shared_ptr<GPUBuffer> lastBuffer;
};

// {"name" and "selected_source" (each only when present), "layer_transform"}. Unreadable names are
// ignored; a failed "layer_transform" prints "Camera Layer Decode Error <error>" and throws
// typeMismatch "Wrong type for CameraRenderer". Reading lists the devices and opens the stored
// camera on the main queue.
template <>
struct JsonCoder<CameraRenderer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for CameraRenderer";
    static constexpr std::string_view consoleTag = "Camera Layer Decode Error";

    static Json encode (const CameraRenderer& renderer);
    static void decodeInto (CameraRenderer& renderer, const Json& json, const CodingPath& path);
};

} // namespace qv
