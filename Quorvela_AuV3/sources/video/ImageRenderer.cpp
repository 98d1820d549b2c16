/*
 * Reads a still picture from a file URL, uploads it to the GPU and draws it through the layer
 * transform, and saves and restores the layer as JSON. Setting the url decodes the file, puts its
 * bottom row first and publishes the result through the atomic image pointer. Each render call
 * takes that pointer, uploads again only when it has changed or no buffer is held, then hands the
 * buffer to the transform. The upload bookkeeping is written by render alone, so it needs no lock.
 */
#include "sources/video/ImageRenderer.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/files/FileURL.h"
#include "platform/image/ImageDecoder.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/passes/ISFLayerTransform.h"

#include <cstring>
#include <fstream>
#include <functional>

namespace qv {

namespace {

// Files larger than this are no picture the decoder would take within its pixel budget.
constexpr std::uintmax_t largestImageFile = std::uintmax_t { 256 } << 20;

// The last path component without its extension, as the layer is named.
std::string stemOf (const std::string& url)
{
    auto last = url.substr (url.find_last_of ('/') + 1);
    if (const auto dot = last.find_last_of ('.'); dot != std::string::npos && dot > 0)
        last.resize (dot);
    return last;
}

Result<std::shared_ptr<const ImageRenderer::Picture>, std::string> readPicture (const std::string& url)
{
    const auto path = pathFromFileURL (url);
    if (! path)
        return failure (url + " is not a local file");
    std::error_code error;
    const auto size = std::filesystem::file_size (*path, error);
    if (error)
        return failure ("Cannot read " + path->string() + ": " + error.message());
    // The size is checked before the bytes are allocated, so an oversized file costs no memory;
    // exactly 268,435,456 bytes still passes.
    if (size > largestImageFile)
        return failure (path->string() + " is too large for a picture");
    std::ifstream stream (*path, std::ios::binary);
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (size));
    // A file that has shrunk since its size was taken comes up short here, which sets failbit and
    // ends in an error.
    if (! stream.read (reinterpret_cast<char*> (bytes.data()), static_cast<std::streamsize> (bytes.size())))
        return failure ("Cannot read " + path->string());
    auto decoded = decodeImage (bytes);
    if (! decoded)
        return failure (path->string() + ": " + decoded.error().message);

    auto picture = std::make_shared<ImageRenderer::Picture>();
    picture->width = decoded->width;
    picture->height = decoded->height;
    picture->rgba.resize (decoded->rgba.size());
    const auto rowBytes = static_cast<std::size_t> (decoded->width) * 4;
    // With 3 rows, row 0 is copied from decoded row 2, row 1 from 1 and row 2 from 0.
    for (int row = 0; row < decoded->height; ++row)
        std::memcpy (picture->rgba.data() + static_cast<std::size_t> (row) * rowBytes,
                     decoded->rgba.data() + static_cast<std::size_t> (decoded->height - 1 - row) * rowBytes, rowBytes);
    return std::shared_ptr<const ImageRenderer::Picture> (std::move (picture));
}

} // namespace

ImageRenderer::ImageRenderer (std::optional<std::string> url) : transform (std::make_shared<ISFLayerTransform>())
{
    setURL (std::move (url));
}

ImageRenderer::~ImageRenderer() = default;

void ImageRenderer::setURL (std::optional<std::string> newURL)
{
    imageURL = std::move (newURL);
    load();
}

void ImageRenderer::load()
{
    if (! imageURL.get().has_value())
        return;
    const auto& url = *imageURL.get();
    layerName = stemOf (url);
    auto picture = readPicture (url);
    if (picture)
    {
        failure.reset();
        image.store (std::move (picture).value(), std::memory_order_release);
    }
    else
    {
        failure = picture.error();
        consoleLine (*failure);
        // The previous picture is dropped, so after a failed load render returns none instead of
        // showing the old file.
        image.store (nullptr, std::memory_order_release);
    }
}

std::string ImageRenderer::name() const
{
    return layerName.get().value_or ("Image");
}

std::size_t ImageRenderer::hashValue() const noexcept
{
    // Hash and equality both rest on identity, so equal sources hash alike and two layers over the
    // same file stay distinct.
    return std::hash<Uuid> {} (identity);
}

bool ImageRenderer::sameIdentity (const LayerSource& other) const noexcept
{
    const auto* picture = dynamic_cast<const ImageRenderer*> (&other);
    return picture != nullptr && picture->identity == identity;
}

Json ImageRenderer::encode() const
{
    return JsonCoder<ImageRenderer>::encode (*this);
}

std::shared_ptr<FrameBuffer> ImageRenderer::render (const TrackModulation* track, const RenderProject& project,
                                                    const RenderSize& size)
{
    const auto current = image.load (std::memory_order_acquire);
    if (current == nullptr)
        return nullptr;
    // uploadedImage keeps its picture alive, so a later load cannot land on the same address and
    // pass for the one already uploaded.
    if (current != uploadedImage || buffer == nullptr)
    {
        // Once per load; a failed upload is tried again on the next frame.
        buffer = nullptr;
        auto* pool = project.renderKit().bufferPool();
        if (pool == nullptr)
            return nullptr;
        auto made = pool->allocate (current->width, current->height, PixelFormat::rgba8);
        if (made->width() != current->width || made->height() != current->height)
            return nullptr;
        made->upload (current->rgba);
        buffer = std::move (made);
        // Recorded only once the upload has returned: if it throws, buffer is still null and the
        // next frame comes back here.
        uploadedImage = current;
        ++uploadCount;
    }
    return transform->render (buffer, track, project, size);
}

Json JsonCoder<ImageRenderer>::encode (const ImageRenderer& renderer)
{
    Json object = Json::object();
    if (renderer.imageURL.get().has_value())
        object["url"] = *renderer.imageURL.get();
    if (renderer.layerName.get().has_value())
        object["name"] = *renderer.layerName.get();
    object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*renderer.transform);
    return object;
}

void JsonCoder<ImageRenderer>::decodeInto (ImageRenderer& renderer, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<ImageRenderer>> (path, [&] {
        // The url and transform are decoded into locals first, so a throw from either leaves the
        // renderer as it was.
        auto url = decodeMemberIfPresent<std::string> (json, "url", path);
        std::optional<std::string> name;
        if (const auto* found = detail::findMember (json.get_ref<const Json::object_t&>(), "name");
            found != nullptr && found->is_string())
            name = found->get<std::string>();
        auto transform = decodeMemberIfPresent<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path);
        if (transform)
            renderer.transform = std::move (*transform);
        renderer.setURL (std::move (url));
        // This must follow setURL, which names the layer after its file: with "cat.png" and a
        // stored name "Logo", the layer is "cat" for a moment and ends as "Logo".
        renderer.layerName = std::move (name);
    });
}

} // namespace qv
