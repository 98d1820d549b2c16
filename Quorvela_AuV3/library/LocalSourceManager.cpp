/*
 * Turns picked files into layers, effects or video sources, and supplies their thumbnails and
 * saved form. A path enters through LocalSource::fromFile, which settles its kind by extension,
 * and addFiles publishes it in the list. That kind then selects the decoder for the thumbnail, the
 * renderer for a layer and the name used in JSON. Thumbnails are decoded on the media information
 * queue and handed back to the main queue, where the manager's cache is updated. The manager has
 * to be owned by a shared_ptr, as its callbacks hold it weakly.
 */
#include "library/LocalSourceManager.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/FileURL.h"
#include "platform/image/GIFDecoder.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/MovieDecoder.h"
#include "project/AddTarget.h"
#include "project/Project.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "sources/video/GIFRenderer.h"
#include "sources/video/ImageRenderer.h"
#include "sources/video/VideoClip.h"
#include "sources/video/VideoRenderer.h"
#include "sources/video/VideoSelectValue.h"
#include "sources/video/VideoSources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

namespace qv {

namespace fs = std::filesystem;

namespace {

// One table serves encoding and decoding alike, so changing a name makes records saved under the
// old one unreadable.
struct KindName
{
    LocalSource::Kind kind;
    std::string_view name;
};

// The JSON case names.
constexpr std::array<KindName, 3> kindNames { {
    { LocalSource::Kind::video, "video" },
    { LocalSource::Kind::image, "image" },
    { LocalSource::Kind::gif, "gif" },
} };

// Extensions are written in lower case and without the dot, the form fromFile compares with.
struct KindExtension
{
    std::string_view extension;
    LocalSource::Kind kind;
};

// The file types the open panel offers (images, movies, GIFs) by their extensions; a GIF is a GIF,
// not a still image.
constexpr std::array<KindExtension, 16> kindExtensions { {
    { "gif", LocalSource::Kind::gif },
    { "png", LocalSource::Kind::image },
    { "jpg", LocalSource::Kind::image },
    { "jpeg", LocalSource::Kind::image },
    { "mov", LocalSource::Kind::video },
    { "mp4", LocalSource::Kind::video },
    { "m4v", LocalSource::Kind::video },
    { "mkv", LocalSource::Kind::video },
    { "webm", LocalSource::Kind::video },
    { "avi", LocalSource::Kind::video },
    { "mpg", LocalSource::Kind::video },
    { "mpeg", LocalSource::Kind::video },
    { "ogv", LocalSource::Kind::video },
    { "3gp", LocalSource::Kind::video },
    { "mts", LocalSource::Kind::video },
    { "wmv", LocalSource::Kind::video },
} };

// 268,435,456 bytes. The limit covers still images and GIFs, which are read whole into memory;
// movies do not pass through it.
constexpr std::size_t maxImageFileBytes = 256u * 1024u * 1024u;

// Taking each character as unsigned char keeps std::tolower defined for bytes above 127.
std::string lowercase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}

// A URL that gives no path becomes an empty path, so title and fileName return empty text instead
// of failing.
fs::path pathOf (const LocalSource& source)
{
    return pathFromFileURL (source.url).value_or (fs::path());
}

std::optional<LocalThumbnail> localMovieThumbnail (const fs::path& path)
{
    auto thumbnail = movieThumbnail (path);
    if (! thumbnail)
    {
        // The reason goes to the console only; the caller sees a missing picture.
        consoleLine (thumbnail.error());
        return std::nullopt;
    }
    return std::move (thumbnail).value();
}

std::optional<LocalThumbnail> pictureThumbnail (const fs::path& path, bool gif)
{
    std::error_code error;
    // The size is checked before reading, so an oversized file is never loaded. The error code
    // form reports a missing file without throwing.
    const auto size = fs::file_size (path, error);
    if (error || size > maxImageFileBytes)
        return std::nullopt;
    std::string bytes;
    try
    {
        bytes = readWholeFile (path);
    }
    catch (const FileError&)
    {
        return std::nullopt;
    }
    // Only a view of the bytes, which must therefore stay alive until decoding is done.
    const std::span<const std::uint8_t> data (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    if (gif)
    {
        auto frames = decodeGIF (data);
        if (! frames || frames.value().empty())
            return std::nullopt;
        // The first frame stands for the whole GIF; its pixels are moved out, since the decoded
        // frames are dropped on return.
        auto& first = frames.value().front();
        return LocalThumbnail { first.width, first.height, std::move (first.rgba) };
    }
    auto image = decodeImage (data);
    if (! image)
        return std::nullopt;
    return LocalThumbnail { image.value().width, image.value().height, std::move (image.value().rgba) };
}

// The preview flag reaches only the video renderer; images and GIFs are built the same way for
// preview and project.
std::shared_ptr<LayerSource> layerFor (const LocalSource& source, bool preview)
{
    switch (source.kind)
    {
        case LocalSource::Kind::video:
        {
            auto layer = VideoRenderer::create();
            layer->setupVideo (LocalVideo { source.url }, preview);
            return layer;
        }
        case LocalSource::Kind::gif:
        {
            auto layer = GIFRenderer::create();
            layer->loadGif (source.url);
            return layer;
        }
        case LocalSource::Kind::image:
            return std::make_shared<ImageRenderer> (source.url);
    }
    return nullptr;
}

} // namespace

std::optional<LocalSource> LocalSource::fromFile (const fs::path& path)
{
    auto extension = lowercase (path.extension().string());
    // A name such as ".gif" has no extension by the filesystem library's rules and is turned away
    // here, as are folders and missing files.
    if (extension.empty() || ! fs::is_regular_file (path))
        return std::nullopt;
    extension.erase (0, 1);
    // For "Clip.MP4" the text compared is "mp4", which gives a video. The file's content is not
    // looked at, so a wrongly named file fails only when it is decoded.
    for (const auto& each : kindExtensions)
        if (each.extension == extension)
            return LocalSource { each.kind, fileURL (path) };
    return std::nullopt;
}

std::string LocalSource::title() const
{
    // Only the last extension is dropped: "beach.final.mov" becomes "beach.final".
    return pathOf (*this).stem().string();
}

std::string LocalSource::fileName() const
{
    return pathOf (*this).filename().string();
}

// Reads and decodes before it returns, and touches no manager state, which lets thumbnail run it
// on another queue.
std::optional<LocalThumbnail> makeLocalThumbnail (const LocalSource& source)
{
    const auto path = pathFromFileURL (source.url);
    if (! path)
        return std::nullopt;
    if (source.kind == LocalSource::Kind::video)
        return localMovieThumbnail (*path);
    return pictureThumbnail (*path, source.kind == LocalSource::Kind::gif);
}

LocalSourceManager::LocalSourceManager (PassKey, MainQueue& mainQueue) : queue (mainQueue)
{
}

std::shared_ptr<LocalSourceManager> LocalSourceManager::create (MainQueue& mainQueue)
{
    // The manager must be made this way for weak_from_this to work in the callbacks below.
    return std::make_shared<LocalSourceManager> (PassKey {}, mainQueue);
}

std::vector<std::string> LocalSourceManager::pickableExtensions()
{
    std::vector<std::string> extensions;
    // Built from the table fromFile searches, so what the panel offers and what is accepted cannot
    // drift apart.
    for (const auto& each : kindExtensions)
        extensions.emplace_back (each.extension);
    return extensions;
}

void LocalSourceManager::addFiles (const std::vector<fs::path>& files)
{
    // Works on a copy and publishes it once. Two movies and a text file give two new entries and a
    // single change; if nothing was recognised, nothing is published. A file picked twice is
    // listed twice.
    auto sources = listed.get();
    const auto before = sources.size();
    for (const auto& file : files)
        if (auto source = LocalSource::fromFile (file))
            sources.push_back (std::move (*source));
    if (sources.size() != before)
        listed = std::move (sources);
}

void LocalSourceManager::performCallToAction()
{
    if (! pick)
        return;
    // The answer may come after the manager is gone, so the callback holds it weakly.
    pick (pickableExtensions(), [weak = weak_from_this()] (std::vector<fs::path> chosen) {
        if (const auto self = weak.lock())
            self->addFiles (chosen);
    });
}

std::optional<LocalThumbnail> LocalSourceManager::thumbnail (const LocalSource& source)
{
    // An entry still being decoded also counts as known and returns no picture, so repeated calls
    // do not queue the work again. A failed decode stays cached as none and is not retried.
    const auto known = std::find_if (thumbs.begin(), thumbs.end(), [&] (const Thumb& each) { return each.source == source; });
    if (known != thumbs.end())
        return known->picture;
    // Entered before the work is queued, so the next call for the same source finds it.
    thumbs.push_back ({ source, std::nullopt, false });
    // Decoding takes a while: the message thread only takes the result.
    mediaInformationQueue().async ([source, weak = weak_from_this(), &mainQueue = queue] {
        auto picture = makeLocalThumbnail (source);
        mainQueue.post ([source, weak, picture = std::move (picture)]() mutable {
            const auto self = weak.lock();
            if (self == nullptr)
                return;
            // The entry is looked up again by value, because the vector may have grown and moved
            // its elements since.
            for (auto& each : self->thumbs)
                if (each.source == source && ! each.ready)
                {
                    each.picture = std::move (picture);
                    each.ready = true;
                    // Counts finished attempts, failed ones included, so a reader of this value
                    // learns that the source is settled.
                    self->thumbnailsMade = self->thumbnailsMade.get() + 1;
                    return;
                }
        });
    });
    // The first request for a source has no picture yet; a later call picks it up from the cache.
    return std::nullopt;
}

bool LocalSourceManager::addItem (Project& project, const LocalSource& source, const AddTarget& target) const
{
    // A clip list takes any picked file as a local video source.
    if (std::holds_alternative<AddTarget::VideoSource> (target.target) || source.kind == LocalSource::Kind::video)
    {
        addVideoSource (project, target, LocalVideo { source.url }, source.fileName());
        return true;
    }
    // Videos have returned above, so only an image or a GIF gets here.
    auto layer = layerFor (source, false);
    project.add (std::make_shared<VideoEffect> (ISFRenderWrapper::source (std::move (layer))), target, true, source.fileName());
    return true;
}

bool LocalSourceManager::previewItem (const LocalSource& source, const std::function<void (PreviewedEffect::Wrapper)>& show) const
{
    show (PreviewedEffect::Wrapper { PreviewedEffect::Source { layerFor (source, true) } });
    return true;
}

Json JsonCoder<LocalSource>::encode (const LocalSource& source)
{
    // The kind becomes the only key and the URL sits under "_0", as in {"gif": {"_0": url}}.
    for (const auto& each : kindNames)
        if (each.kind == source.kind)
            return Json { { std::string (each.name), Json { { "_0", source.url } } } };
    return Json::object();
}

LocalSource JsonCoder<LocalSource>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    // Exactly one key is required; this also guards the begin() below, which must not be
    // dereferenced on an empty object.
    if (json.size() != 1)
        throw DecodingError::typeMismatch (path, "Wrong type for LocalSource");
    const auto only = json.begin();
    const std::string name = only.key();
    const Json& payload = only.value();
    for (const auto& each : kindNames)
        if (each.name == name)
        {
            // The case name is added to the path so that an error in the payload points at the
            // right place. The URL is taken as text, without checking that the file exists.
            const auto casePath = path.child (name);
            requireObject (payload, casePath);
            return LocalSource { each.kind, decodeMember<std::string> (payload, "_0", casePath) };
        }
    throw DecodingError::dataCorrupted (path, "Cannot initialize LocalSource from invalid case " + name);
}

Json JsonCoder<LocalSourceManager>::encode (const LocalSourceManager& manager)
{
    // Only the list is saved; thumbnails are decoded again when asked for.
    return Json { { "items", toJson (manager.items().get()) } };
}

void JsonCoder<LocalSourceManager>::decodeInto (LocalSourceManager& manager, const Json& json, const CodingPath& path)
{
    decodeGuarded<JsonCoder<LocalSourceManager>> (path, [&] {
        requireObject (json, path);
        // The whole list is decoded before setItems is called, so an error in one entry leaves the
        // manager's present list as it was. A missing member gives an empty list.
        manager.setItems (decodeMemberIfPresent<std::vector<LocalSource>> (json, "items", path).value_or (std::vector<LocalSource> {}));
    });
}

} // namespace qv
