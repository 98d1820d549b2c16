/*
 * Runs the camera behind one layer, from the stored device name to a transformed picture. Listing
 * the devices leads to opening the stored choice, and the editor's choice takes the same way
 * through setupSession and openCapture. The capture hands its frames over through a shared slot
 * that holds just the newest one; render uploads it and keeps the buffer for ticks without a new
 * frame. sessionLock guards the device, the capture and its generation number, while the published
 * names are set outside it.
 */
#include "sources/video/CameraRenderer.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/passes/ISFLayerTransform.h"

#include <functional>

namespace qv {

CameraRenderer::CameraRenderer() : transform (std::make_shared<ISFLayerTransform>()) {}

std::shared_ptr<CameraRenderer> CameraRenderer::create()
{
    auto renderer = std::make_shared<CameraRenderer>();
    renderer->loadDevices();
    return renderer;
}

CameraRenderer::~CameraRenderer() = default;

// shared_from_this needs a std::shared_ptr that already owns the renderer, so create calls this
// after construction and the constructor cannot. The queued task holds the renderer, which
// therefore lives until its devices are listed.
void CameraRenderer::loadDevices()
{
    MainQueue::shared().post ([self = shared_from_this()] {
        self->discoverDevices();
        self->selectStoredDevice();
    });
}

void CameraRenderer::discoverDevices()
{
    sources = captureDevices();
}

void CameraRenderer::selectStoredDevice()
{
    if (! selected.get().has_value())
        return showName();
    // Names need not be unique: of two devices with the stored name, the first listed is opened.
    for (const auto& each : sources.get())
        if (each.name == *selected.get())
        {
            {
                const std::lock_guard guard (sessionLock);
                device = each;
            }
            return setupSession();
        }
    // The camera is not connected: the choice stays, so saving keeps it, and nothing opens.
    showName();
}

void CameraRenderer::choose (const CaptureDevice& chosen)
{
    selected = chosen.name;
    {
        const std::lock_guard guard (sessionLock);
        device = chosen;
    }
    setupSession();
}

void CameraRenderer::setupSession()
{
    std::optional<CaptureDevice> opened;
    {
        const std::lock_guard guard (sessionLock);
        if (! device.has_value())
            return;
        openCapture (*device);
        // Copied so that the name is published after the lock is gone: showName asks isCapturing,
        // which takes the same non-recursive mutex.
        opened = device;
    }
    name_ = opened->name;
    showName();
}

void CameraRenderer::openCapture (const CaptureDevice& chosen)
{
    // Only one capture runs per source: the old one stops before the new one opens.
    session.reset();
    // A failure report carries the number its capture was opened with, so a late one no longer
    // matches. If capture 3 reports a failure after capture 4 was opened, captureFailed compares 3
    // with 4 and leaves the new one running.
    const auto generation = ++sessionGeneration;
    // The frame callback holds the slot, not the renderer, so a late frame still has a place to
    // go. The failure callback holds the renderer weakly and goes through the main queue, as
    // captureFailed takes sessionLock, which is held here.
    session = CameraCapture::start (
        chosen,
        [slot = frames] (std::shared_ptr<const RgbaFrame> frame) { slot->newest.store (std::move (frame)); },
        [weak = weak_from_this(), generation] (std::string reason) {
            MainQueue::shared().post ([weak, generation, reason = std::move (reason)] {
                if (auto self = weak.lock())
                    self->captureFailed (generation, reason);
            });
        });
}

void CameraRenderer::stopCapture()
{
    std::unique_ptr<CameraCapture> stopped;
    {
        const std::lock_guard guard (sessionLock);
        // Moved out so that the capture is destroyed after the lock is released, and isCapturing
        // does not wait for that. Raising the number voids failure reports still queued.
        stopped = std::move (session);
        ++sessionGeneration;
    }
    stopped.reset();
}

void CameraRenderer::captureFailed (std::uint64_t generation, const std::string& reason)
{
    std::unique_ptr<CameraCapture> failed;
    {
        const std::lock_guard guard (sessionLock);
        if (generation != sessionGeneration)
            return;
        failed = std::move (session);
    }
    consoleLine (reason);
    failed.reset();
    showName();
}

void CameraRenderer::showName()
{
    shown.setIfChanged (isCapturing() && name_.get().has_value() ? *name_.get() : std::string (noCameraName));
}

bool CameraRenderer::isCapturing() const
{
    const std::lock_guard guard (sessionLock);
    return session != nullptr;
}

void CameraRenderer::resume()
{
    {
        const std::lock_guard guard (sessionLock);
        // A running capture of the chosen camera goes on as it is.
        if (! device.has_value() || (session != nullptr && session->device() == *device))
            return;
        openCapture (*device);
    }
    MainQueue::shared().post ([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->showName();
    });
}

void CameraRenderer::sleep()
{
    stopCapture();
    // The last frame stays and keeps being shown.
    MainQueue::shared().post ([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->showName();
    });
}

void CameraRenderer::clear()
{
    stopCapture();
}

std::size_t CameraRenderer::hashValue() const noexcept
{
    return std::hash<const void*> {} (this);
}

Json CameraRenderer::encode() const
{
    return JsonCoder<CameraRenderer>::encode (*this);
}

// The exchange empties the slot, so a captured frame is uploaded at most once; one taken while the
// kit has no pool is dropped and lastBuffer stays.
std::shared_ptr<FrameBuffer> CameraRenderer::render (const TrackModulation* track, const RenderProject& project,
                                                     const RenderSize& size)
{
    // Frames that came since the last tick replace one another; this one uses the newest.
    if (auto frame = frames->newest.exchange (nullptr))
        if (auto* pool = project.renderKit().bufferPool())
        {
            auto buffer = pool->allocate (frame->width, frame->height, PixelFormat::rgba8);
            // The bytes are laid out for the frame's own size, so they go only into a buffer of
            // exactly that size; otherwise the layer gives no picture until a later frame fits.
            if (buffer->width() == frame->width && buffer->height() == frame->height)
            {
                buffer->upload (frame->bytes);
                lastBuffer = std::move (buffer);
            }
            else
                lastBuffer.reset();
        }
    if (lastBuffer == nullptr)
        return nullptr;
    return transform->render (lastBuffer, track, project, size);
}

//==============================================================================
Json JsonCoder<CameraRenderer>::encode (const CameraRenderer& renderer)
{
    Json object = Json::object();
    if (renderer.name_.get().has_value())
        object["name"] = *renderer.name_.get();
    if (renderer.selected.get().has_value())
        object["selected_source"] = *renderer.selected.get();
    object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*renderer.transform);
    return object;
}

void JsonCoder<CameraRenderer>::decodeInto (CameraRenderer& renderer, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    const auto& members = json.get_ref<const Json::object_t&>();
    const auto optionalText = [&] (const char* key) -> std::optional<std::string> {
        if (const auto* found = detail::findMember (members, key); found != nullptr && found->is_string())
            return found->get<std::string>();
        return std::nullopt;
    };
    auto name = optionalText ("name");
    decodeGuarded<JsonCoder<CameraRenderer>> (path, [&] {
        if (auto transform = decodeMemberIfPresent<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path))
            renderer.transform = std::move (*transform);
    });
    // Assigned only once the transform has been read, so a failure there leaves the names as they
    // were. loadDevices comes last because its task opens the choice set here.
    renderer.name_ = std::move (name);
    renderer.selected = optionalText ("selected_source");
    renderer.loadDevices();
}

} // namespace qv
