/*
 * Loads an animated GIF on a background queue and plays it as a video layer. Setting a GIF or
 * decoding a saved layer only stores a location, and the first render after that queues the job,
 * whereas loading a local file queues it at once. The job fetches the bytes, decodes them and
 * publishes either a finished frame set or a reason for failure through atomic pointers. Render
 * picks up a new set by comparing pointers, moves the play position and uploads a picture only
 * when its index changes. The position, last index and last buffer are touched by render alone, so
 * they carry no lock.
 */
#include "sources/video/GIFRenderer.h"

#include "platform/Console.h"
#include "platform/NoDestructor.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/FileURL.h"
#include "platform/image/GIFDecoder.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/passes/ISFLayerTransform.h"
#include "values/FloatValue.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace qv {

namespace {

// A GIF larger than this is no layer anybody wants; the download and the read stop there.
constexpr std::size_t largestGifFile = std::size_t { 64 } << 20;

// Where GIFs are fetched and decoded, one after another, away from the main and render threads.
SerialQueue& gifQueue()
{
    static NoDestructor<SerialQueue> queue ([] { return SerialQueue ("qv.media.gifs"); });
    return queue.get();
}

// Blocks until the whole GIF is in memory, so it belongs on gifQueue. Every failure handled here
// comes back as text that ends up in loadError.
Result<std::vector<std::uint8_t>, std::string> fetch (const std::string& location)
{
    if (location.rfind ("https://", 0) == 0)
    {
        try
        {
            HttpRequest request;
            request.url = location;
            // Caps the body while it arrives, since the size of a download is not known beforehand
            // as a file's is.
            request.maxBodyBytes = largestGifFile;
            const auto response = HttpClient().get (request);
            if (! response.succeeded())
                return failure ("The GIF at " + location + " answered with status " + std::to_string (response.status));
            return std::vector<std::uint8_t> (response.body.begin(), response.body.end());
        }
        catch (const HttpError& error)
        {
            return failure ("The GIF at " + location + " could not be fetched: " + error.what());
        }
    }
    const auto path = pathFromFileURL (location);
    if (! path)
        return failure ("The GIF at " + location + " is neither a local file nor an https address");
    std::error_code error;
    const auto size = std::filesystem::file_size (*path, error);
    if (error)
        return failure ("Cannot read " + path->string() + ": " + error.message());
    // A file of exactly 64 MiB (67,108,864 bytes) still passes; one byte more is refused before
    // any memory is reserved for it.
    if (size > largestGifFile)
        return failure (path->string() + " is too large for a GIF layer");
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (size));
    std::ifstream stream (*path, std::ios::binary);
    // Reading fewer bytes than asked sets the stream's fail state, so a file that shrank after its
    // size was taken is reported and not returned half filled.
    if (! stream.read (reinterpret_cast<char*> (bytes.data()), static_cast<std::streamsize> (bytes.size())))
        return failure ("Cannot read " + path->string());
    return bytes;
}

} // namespace

// Public for make_shared. The layer must be owned by a shared_ptr before loading starts, because
// startLoading calls shared_from_this.
GIFRenderer::GIFRenderer()
    : speedValue (FloatValue::make (0.25f)), timeValue (FloatValue::make (0.5f)),
      transform (std::make_shared<ISFLayerTransform>())
{
}

GIFRenderer::~GIFRenderer() = default;

std::shared_ptr<GIFRenderer> GIFRenderer::create (std::weak_ptr<FloatValue> mix)
{
    auto renderer = std::make_shared<GIFRenderer>();
    renderer->mix = std::move (mix);
    return renderer;
}

std::optional<std::string> GIFRenderer::downloadURL (const Gif& gif)
{
    const auto url = gif.fixedWidthSmall().url;
    if (url.rfind ("https://", 0) != 0)
        return std::nullopt;
    return url;
}

// Clears the old frames and error before storing the new source, so render returns nothing until
// the new GIF is decoded. Dropping localURL keeps record and file address from both being set.
void GIFRenderer::setGif (std::optional<Gif> newGif)
{
    record = std::move (newGif);
    localURL.reset();
    frames.store (nullptr);
    failure.store (nullptr);
    if (record.get().has_value())
    {
        const auto url = downloadURL (*record.get());
        // Stored even when downloadURL finds no address: a non-null source is what lets render
        // start the job, which then reports the missing address through fail.
        source.store (std::make_shared<const std::string> (url.value_or ("")));
        // Fetched when the layer first renders.
        startedDownload = false;
    }
    else
        source.store (nullptr);
}

void GIFRenderer::loadGif (const std::string& fileURL)
{
    record = std::nullopt;
    localURL = fileURL;
    frames.store (nullptr);
    failure.store (nullptr);
    source.store (std::make_shared<const std::string> (fileURL));
    startedDownload = true;
    startLoading();
}

void GIFRenderer::setTimeActive (bool on)
{
    // The setting is kept twice: usesTime for the main thread and for encoding, renderTimeActive
    // as the atomic that render reads.
    usesTime = on;
    renderTimeActive = on;
}

std::optional<std::string> GIFRenderer::loadError() const
{
    // One load into a local pointer keeps the text alive while it is copied, even if another
    // thread resets failure meanwhile.
    const auto reason = failure.load();
    return reason != nullptr ? std::optional<std::string> (*reason) : std::nullopt;
}

void GIFRenderer::startLoading()
{
    const auto location = source.load();
    if (location == nullptr)
        return;
    // Set before queueing, so isLoadingMedia also reports true while the job waits behind other
    // GIFs. Both decode and fail clear it.
    loading = true;
    // Holds the layer until the GIF is in.
    gifQueue().async ([self = shared_from_this(), location] {
        if (location->empty())
        {
            self->fail ("The GIF has no https address to fetch");
            return;
        }
        auto bytes = fetch (*location);
        if (! bytes)
        {
            self->fail (bytes.error());
            return;
        }
        self->decode (std::move (bytes).value());
    });
}

void GIFRenderer::decode (std::vector<std::uint8_t> bytes)
{
    auto decoded = decodeGIF (bytes);
    if (! decoded)
    {
        fail (decoded.error().message);
        return;
    }
    auto result = std::make_shared<Frames>();
    result->width = decoded->front().width;
    result->height = decoded->front().height;
    // Four bytes per pixel. The first frame's width serves all of them, so the copy below relies
    // on the frames sharing one size.
    const auto rowBytes = static_cast<std::size_t> (result->width) * 4;
    for (const auto& each : *decoded)
    {
        // Reverses the row order. With a height of 3, row 0 of the copy takes source row 2, row 1
        // stays in the middle and row 2 takes source row 0.
        std::vector<std::uint8_t> flipped (each.rgba.size());
        for (int row = 0; row < each.height; ++row)
            std::memcpy (flipped.data() + static_cast<std::size_t> (row) * rowBytes,
                         each.rgba.data() + static_cast<std::size_t> (each.height - 1 - row) * rowBytes, rowBytes);
        result->pictures.push_back (std::move (flipped));
    }
    // Published only once complete and not changed afterwards, so render can read the pictures
    // without a lock. Clearing loading comes last, so the frames are already there when it drops.
    frames.store (std::move (result));
    loading = false;
}

void GIFRenderer::fail (std::string reason)
{
    // Printed first, because the next statement moves the text away.
    consoleLine (reason);
    failure.store (std::make_shared<const std::string> (std::move (reason)));
    loading = false;
}

bool GIFRenderer::isLoadingMedia() const
{
    return loading.load();
}

std::size_t GIFRenderer::hashValue() const noexcept
{
    return std::hash<Uuid> {} (identity);
}

// The identity is random per layer and is not written by encode, so two layers showing the same
// GIF differ, as do a layer and its decoded copy. hashValue uses the same identity and so agrees
// with this.
bool GIFRenderer::sameIdentity (const LayerSource& other) const noexcept
{
    const auto* gifLayer = dynamic_cast<const GIFRenderer*> (&other);
    return gifLayer != nullptr && gifLayer->identity == identity;
}

Json GIFRenderer::encode() const
{
    return JsonCoder<GIFRenderer>::encode (*this);
}

std::shared_ptr<FrameBuffer> GIFRenderer::render (const TrackModulation* track, const RenderProject& project,
                                                  const RenderSize& size)
{
    // The source test comes first, so a layer without a GIF does not use up the flag. The exchange
    // lets one render call through per reset of the flag.
    if (source.load() != nullptr && ! startedDownload.exchange (true))
    {
        startLoading();
        return nullptr;
    }
    const auto decoded = frames.load();
    if (decoded == nullptr || decoded->pictures.empty())
        return nullptr;
    // A different pointer means a new load, even of the same GIF, and restarts playback. Index -1
    // matches no picture and so forces an upload. Holding shownFrames also keeps the old set's
    // address from being reused by a new one.
    if (decoded != shownFrames)
    {
        shownFrames = decoded;
        shownFrame = -1;
        position = 0.0f;
    }

    if (const auto mixValue = mix.lock())
        mixValue->update (track, &project);

    const auto count = static_cast<int> (decoded->pictures.size());
    if (renderTimeActive.load())
    {
        timeValue->update (track, &project);
        // With 10 frames, a time of 0.5 gives position 5 and shows index 5, while 1.0 gives 10,
        // which the clamp below turns into 9. Switching to speed later carries on from this
        // position.
        position = timeValue->renderedValue() * static_cast<float> (count);
    }
    else
    {
        speedValue->update (track, &project);
        // Counted in frames per render call, not per second: at 0.25 a picture stays for about
        // four calls. With 10 frames, reaching 10 starts again at 0 and drops any excess.
        position += speedValue->renderedValue();
        if (static_cast<int> (position) >= count)
            position = 0.0f;
    }
    // The time value's 1 (or beyond) is the last frame; a negative position the first.
    const int index = std::clamp (static_cast<int> (position), 0, count - 1);

    if (index != shownFrame || lastBuffer == nullptr)
    {
        auto* pool = project.renderKit().bufferPool();
        // The early returns here leave shownFrame untouched, so the next call tries the upload
        // again.
        if (pool == nullptr)
            return nullptr;
        auto buffer = pool->allocate (decoded->width, decoded->height, PixelFormat::rgba8);
        // The picture is uploaded only into a buffer of exactly its own size, as its rows are
        // packed for that width.
        if (buffer->width() != decoded->width || buffer->height() != decoded->height)
            return nullptr;
        buffer->upload (decoded->pictures[static_cast<std::size_t> (index)]);
        lastBuffer = std::move (buffer);
        shownFrame = index;
    }
    // Runs even when the picture is unchanged, so changes to the transform still show on a paused
    // or slow GIF.
    return transform->render (lastBuffer, track, project, size);
}

//==============================================================================
Json JsonCoder<GIFRenderer>::encode (const GIFRenderer& renderer)
{
    Json object = Json::object();
    object["gif"] = renderer.record.get().has_value() ? JsonCoder<Gif>::encode (*renderer.record.get()) : Json (nullptr);
    object["speed"] = JsonCoder<FloatValue>::encode (*renderer.speedValue);
    object["time"] = JsonCoder<FloatValue>::encode (*renderer.timeValue);
    object["time_active"] = renderer.usesTime.get();
    object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*renderer.transform);
    if (renderer.localURL.has_value())
        object["file_url"] = *renderer.localURL;
    return object;
}

void JsonCoder<GIFRenderer>::decodeInto (GIFRenderer& renderer, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    // All members are read before any is applied, so one that throws leaves the renderer as it
    // was.
    decodeGuarded<JsonCoder<GIFRenderer>> (path, [&] {
        auto speed = decodeMemberIfPresent<std::shared_ptr<FloatValue>> (json, "speed", path);
        auto time = decodeMemberIfPresent<std::shared_ptr<FloatValue>> (json, "time", path);
        const auto timeActive = decodeMemberIfPresent<bool> (json, "time_active", path);
        auto transform = decodeMemberIfPresent<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path);
        auto gif = decodeMemberIfPresent<Gif> (json, "gif", path);
        auto file = decodeMemberIfPresent<std::string> (json, "file_url", path);

        if (speed)
            renderer.speedValue = std::move (*speed);
        if (time)
            renderer.timeValue = std::move (*time);
        if (timeActive)
            renderer.setTimeActive (*timeActive);
        if (transform)
            renderer.transform = std::move (*transform);
        // A stored record wins over a file address when both are present, and setGif then clears
        // localURL.
        if (gif)
            renderer.setGif (std::move (gif));
        else if (file)
        {
            // Read when the layer first renders, like a downloaded one.
            renderer.localURL = std::move (file);
            // Unlike loadGif this queues nothing; the cleared flag leaves the start to render.
            renderer.source.store (std::make_shared<const std::string> (*renderer.localURL));
            renderer.startedDownload = false;
        }
    });
}

} // namespace qv
