/*
 * Reads, writes and hashes the videos a clip can be chosen from, and finds a preview picture for
 * them. Decoding checks the members the code relies on and throws a DecodingError with the path of
 * the bad one; a Gif also keeps its whole JSON record, from which its small picture is looked up
 * and its encoding rebuilt. The wrapper adds an identity and the preview: both its constructor and
 * its decoding end in loadThumbnail, which takes a stock video's image link at once but decodes a
 * local movie's frame on a background queue and stores it on the main one.
 */
#include "sources/video/ExternalVideoSource.h"

#include "platform/Console.h"
#include "platform/Hashing.h"
#include "platform/coding/DecodingError.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/FileURL.h"
#include "platform/media/MovieDecoder.h"
#include "sources/video/MovieThumbnail.h"
#include "sources/video/VideoClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace qv {

namespace {

// A value of another type counts as missing, so a number under the key gives none and no error.
std::optional<std::string> stringAt (const Json& object, std::string_view key)
{
    if (! object.is_object())
        return std::nullopt;
    const auto found = object.find (std::string (key));
    if (found == object.end() || ! found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// Compared exactly when a file is read: "hd" passes, "HD" is refused.
constexpr std::array<std::string_view, 4> qualities { "hd", "sd", "hls", "uhd" };

// The picture 1/60 s into a local movie; none when the file gives none.
std::optional<ExternalVideoSourceWrapper::Thumbnail> thumbnailOfMovie (const std::string& url)
{
    const auto path = pathFromFileURL (url);
    if (! path)
        return std::nullopt;
    auto thumbnail = movieThumbnail (*path);
    if (! thumbnail)
        return std::nullopt;
    return std::move (thumbnail).value();
}

} // namespace

// The picture is the record's "fixed_width_downsampled" rendition, despite the method's name. The
// record is searched anew on each call, and without that rendition the image comes back as
// constructed.
GifImage Gif::fixedWidthSmall() const
{
    GifImage image;
    const auto images = record.find ("images");
    if (images == record.end() || ! images->is_object())
        return image;
    const auto small = images->find ("fixed_width_downsampled");
    if (small == images->end() || ! small->is_object())
        return image;
    image.url = stringAt (*small, "url").value_or ("");
    image.webp = stringAt (*small, "webp");
    image.mp4 = stringAt (*small, "mp4");
    return image;
}

std::size_t hashValue (const ExternalVideoSource& source) noexcept
{
    // Seeding with the alternative's index keeps a stock video and a Gif with the same id from
    // starting out alike. Of a Gif only id and title count, so two that differ just in their
    // record hash the same.
    auto seed = std::hash<std::size_t> {} (source.index());
    return std::visit (
        [&] (const auto& payload) {
            using P = std::decay_t<decltype (payload)>;
            if constexpr (std::is_same_v<P, PexelsVideo>)
                return combineHashOf (seed, payload.id);
            else if constexpr (std::is_same_v<P, LocalVideo>)
                return combineHashOf (seed, payload.url);
            else
                return combineHashOf (combineHashOf (seed, payload.id), payload.title);
        },
        source);
}

//==============================================================================
ExternalVideoSourceWrapper::ExternalVideoSourceWrapper (ExternalVideoSource source) : videoSource (std::move (source))
{
    loadThumbnail();
}

void ExternalVideoSourceWrapper::loadThumbnail()
{
    if (const auto* stock = std::get_if<PexelsVideo> (&videoSource))
    {
        // Only an address with a scheme counts as one.
        imageLink = stock->image.find ("://") != std::string::npos ? std::optional<std::string> (stock->image) : std::nullopt;
    }
    else if (const auto* local = std::get_if<LocalVideo> (&videoSource))
    {
        // Raised even for an empty url, so a load still under way for the previous local movie
        // cannot deliver its picture to this one.
        const auto generation = ++thumbnailGeneration;
        thumbnailPending = ! local->url.empty();
        if (! thumbnailPending)
            return;
        // Decoding a frame takes a while: the main thread only takes the result.
        mediaInformationQueue().async ([url = local->url, generation, weak = std::weak_ptr (alive)] {
            auto thumbnail = thumbnailOfMovie (url);
            MainQueue::shared().post ([thumbnail = std::move (thumbnail), generation, weak]() mutable {
                const auto self = weak.lock();
                // Checked on the main thread, when the result arrives: the wrapper may be gone, or
                // a newer load may have begun. After two loads in a row the first brings number 1,
                // finds 2 and is dropped, leaving the pending flag to the second.
                if (self == nullptr || (*self)->thumbnailGeneration != generation)
                    return;
                (*self)->thumbnailPending = false;
                (*self)->localThumbnail = std::move (thumbnail);
            });
        });
    }
}

std::string ExternalVideoSourceWrapper::transferText() const
{
    return toJson (*this).dump();
}

std::shared_ptr<ExternalVideoSourceWrapper> ExternalVideoSourceWrapper::fromTransferText (std::string_view text)
{
    return decodeJsonText<std::shared_ptr<ExternalVideoSourceWrapper>> (text);
}

//==============================================================================
Json JsonCoder<PexelsVideoFile>::encode (const PexelsVideoFile& file)
{
    // An unknown width or height is left out, not written as null; decode takes both as optional.
    Json object = Json::object();
    object["id"] = file.id;
    if (file.width)
        object["width"] = *file.width;
    if (file.height)
        object["height"] = *file.height;
    object["link"] = file.link;
    object["quality"] = file.quality;
    object["file_type"] = file.fileType;
    return object;
}

PexelsVideoFile JsonCoder<PexelsVideoFile>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    PexelsVideoFile file;
    file.id = decodeMember<std::int64_t> (json, "id", path);
    file.width = decodeMemberIfPresent<std::int64_t> (json, "width", path);
    file.height = decodeMemberIfPresent<std::int64_t> (json, "height", path);
    file.link = decodeMember<std::string> (json, "link", path);
    file.quality = decodeMember<std::string> (json, "quality", path);
    if (std::find (qualities.begin(), qualities.end(), file.quality) == qualities.end())
        throw DecodingError::dataCorrupted (path.child ("quality"), "Cannot initialize Quality from invalid String value "
                                                                        + file.quality);
    file.fileType = decodeMember<std::string> (json, "file_type", path);
    return file;
}

namespace {

// The renditions a record writes, in order; the first is written as null when absent.
constexpr std::array<std::string_view, 4> writtenRenditions { "fixed_width_small_still", "fixed_width_downsampled",
                                                              "fixed_width", "fixed_height" };
// Checked on reading when present, but left out on writing.
constexpr std::string_view largeStill = "480w_still";
constexpr std::array<std::string_view, 5> renditionKeys { "url", "webp", "mp4", "width", "height" };

// Copies the members of `from` not yet in `into`, in their order, except the one named `skip`.
void appendOthers (Json& into, const Json& from, std::string_view skip = {})
{
    // Members already written win, which lets a caller place chosen keys first and then add the
    // rest without overwriting them.
    for (auto member = from.begin(); member != from.end(); ++member)
        if (member.key() != skip && ! into.contains (member.key()))
            into[member.key()] = member.value();
}

// Puts the known keys first and keeps unknown ones behind them, so nothing is lost; a value that
// is no object passes through unchanged.
Json encodeRendition (const Json& rendition)
{
    if (! rendition.is_object())
        return rendition;
    Json written = Json::object();
    for (const auto key : renditionKeys)
        if (const auto found = rendition.find (std::string (key)); found != rendition.end())
            written[std::string (key)] = *found;
    appendOthers (written, rendition);
    return written;
}

// For images holding "480w_still", "fixed_height" and "original", this writes
// "fixed_width_small_still" as null, then "fixed_height", then "original"; the large still is
// dropped.
Json encodeRenditions (const Json& images)
{
    Json written = Json::object();
    for (const auto name : writtenRenditions)
    {
        const auto found = images.is_object() ? images.find (std::string (name)) : images.end();
        if (images.is_object() && found != images.end() && ! found->is_null())
            written[std::string (name)] = encodeRendition (*found);
        else if (name == writtenRenditions.front())
            written[std::string (name)] = nullptr;
    }
    if (images.is_object())
        appendOthers (written, images, largeStill);
    return written;
}

// A rendition's failure is passed up as it is.
void checkRendition (const Json& rendition, const CodingPath& path)
{
    // Only checks, as the values stay in the Gif's record. Width and height must be strings here,
    // unlike a stock file's integers: "200" passes, 200 throws.
    requireObject (rendition, path);
    (void) decodeMember<std::string> (rendition, "url", path);
    (void) decodeMemberIfPresent<std::string> (rendition, "webp", path);
    (void) decodeMemberIfPresent<std::string> (rendition, "mp4", path);
    (void) decodeMember<std::string> (rendition, "width", path);
    (void) decodeMember<std::string> (rendition, "height", path);
}

// Holds no data: it gives decodeGuarded the texts for a failure within "images".
struct GifImagesReading
{
    static constexpr std::string_view mismatchDescription = "Wrong type for GifImage";
    static constexpr std::string_view consoleTag = "Errror";
};

void checkRenditions (const Json& images, const CodingPath& path)
{
    decodeGuarded<GifImagesReading> (path, [&] {
        requireObject (images, path);
        // The stills are optional; a null one counts as absent.
        for (const auto name : { writtenRenditions.front(), largeStill })
            if (const auto found = images.find (std::string (name)); found != images.end() && ! found->is_null())
                checkRendition (*found, path.child (name));
        // Starts at 1 because the first entry is the optional still handled above; the other three
        // are required. Reordering writtenRenditions would thus change what is required as well as
        // what is written.
        for (std::size_t index = 1; index < writtenRenditions.size(); ++index)
        {
            const auto name = writtenRenditions[index];
            checkRendition (decodeMember<Json> (images, name, path), path.child (name));
        }
    });
}

} // namespace

Json JsonCoder<Gif>::encode (const Gif& gif)
{
    Json written = Json::object();
    // The id and title fields are written before the record's members, so they win over the
    // record's own values.
    written["id"] = gif.id;
    written["title"] = gif.title;
    const auto images = gif.record.is_object() ? gif.record.find ("images") : gif.record.end();
    written["images"] = encodeRenditions (gif.record.is_object() && images != gif.record.end() ? *images : Json::object());
    if (gif.record.is_object())
        appendOthers (written, gif.record);
    return written;
}

Gif JsonCoder<Gif>::decode (const Json& json, const CodingPath& path)
{
    try
    {
        requireObject (json, path);
        Gif gif;
        gif.id = decodeMember<std::string> (json, "id", path);
        gif.title = decodeMember<std::string> (json, "title", path);
        checkRenditions (decodeMember<Json> (json, "images", path), path.child ("images"));
        // Stored whole and only after the checks, so members this code does not know survive a
        // round trip.
        gif.record = json;
        return gif;
    }
    catch (const DecodingError& inner)
    {
        // A failure already printed further down is not printed again; either way it is wrapped as
        // the Gif's own error.
        if (! inner.isReported())
            consoleLine (inner.describe());
        throw DecodingError::recordFailure (path, "Wrong type for Gif", inner);
    }
}

// A local video is a bare JSON string, its url, with no object around it.
LocalVideo JsonCoder<LocalVideo>::decode (const Json& json, const CodingPath& path)
{
    return { JsonCoder<std::string>::decode (json, path) };
}

Json JsonCoder<ExternalVideoSourceWrapper>::encode (const ExternalVideoSourceWrapper& wrapper)
{
    // The preview is not written; decodeInto loads it again from the source.
    Json object = Json::object();
    object["source"] = JsonCoder<ExternalVideoSource>::encode (wrapper.videoSource);
    object["id"] = JsonCoder<Uuid>::encode (wrapper.identity);
    return object;
}

void JsonCoder<ExternalVideoSourceWrapper>::decodeInto (ExternalVideoSourceWrapper& wrapper, const Json& json,
                                                        const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<ExternalVideoSourceWrapper>> (path, [&] {
        wrapper.identity = decodeMember<Uuid> (json, "id", path);
        wrapper.videoSource = decodeMember<ExternalVideoSource> (json, "source", path);
        // loadThumbnail sets only the field of its own kind of source, so both are cleared first.
        // Otherwise a wrapper that changes from a stock video to a local one would keep the old
        // image link.
        wrapper.localThumbnail = std::nullopt;
        wrapper.imageLink = std::nullopt;
        wrapper.loadThumbnail();
    });
}

} // namespace qv
