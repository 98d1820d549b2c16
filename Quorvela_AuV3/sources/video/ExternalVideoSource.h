#pragma once

#include "platform/coding/EnumCoding.h"
#include "platform/coding/JsonSchema.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "sources/video/MovieThumbnail.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv {

// The videographer of a stock video.
struct PexelsUser
{
    std::int64_t id = 0;
    std::string name;
    std::string url;
    bool operator== (const PexelsUser&) const = default;
};

// One file of a stock video; width and height are left out when the service does not give them.
struct PexelsVideoFile
{
    std::int64_t id = 0;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::string link;
    std::string quality; // "hd", "sd", "hls" or "uhd"
    std::string fileType;
    bool operator== (const PexelsVideoFile&) const = default;
};

struct PexelsVideoPicture
{
    std::int64_t id = 0;
    std::string picture;
    std::int64_t nr = 0;
    bool operator== (const PexelsVideoPicture&) const = default;
};

// A video of the stock-video search service, as project files and drag payloads store it.
struct PexelsVideo
{
    std::int64_t id = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string url;
    std::string image;
    std::int64_t duration = 0;
    PexelsUser user;
    std::vector<PexelsVideoFile> videoFiles;
    std::vector<PexelsVideoPicture> videoPictures;
    bool operator== (const PexelsVideo&) const = default;
};

// One rendition of a GIF search result.
struct GifImage
{
    std::string url;
    std::optional<std::string> webp;
    std::optional<std::string> mp4;
};

// A result of the GIF search service. Its record is kept whole, so whatever the service sent is
// written back (see its JsonCoder); the fields read from it are the id, the title and the small
// rendition.
struct Gif
{
    std::string id;
    std::string title;
    Json record = Json::object();

    // images.fixed_width_downsampled; empty fields when the record has none.
    GifImage fixedWidthSmall() const;
    // Records are equal when their id and title are.
    bool operator== (const Gif& other) const noexcept { return id == other.id && title == other.title; }
};

// A video file on disk, as its absolute file URL ("file:///...").
struct LocalVideo
{
    std::string url;
    bool operator== (const LocalVideo&) const = default;
};

// Where a video layer's media come from: a stock video, a local file or a GIF search result.
// A value; any thread.
using ExternalVideoSource = std::variant<PexelsVideo, LocalVideo, Gif>;

// Feeds the case index, then the stock video's id, the file URL, or the GIF's id and title.
std::size_t hashValue (const ExternalVideoSource& source) noexcept;

// One entry of a video layer's playlist: a source with an identity kept in project files and a
// thumbnail for the views (a local file's frame at 1/60 s, a stock video's image address). Made
// and read on the main thread; a local file's frame is decoded on the media-information queue and
// set on the main thread. Held by std::shared_ptr.
class ExternalVideoSourceWrapper
{
public:
    // A new id; the thumbnail is made at once.
    explicit ExternalVideoSourceWrapper (ExternalVideoSource source);
    ExternalVideoSourceWrapper() : ExternalVideoSourceWrapper (LocalVideo {}) {}

    ExternalVideoSourceWrapper (const ExternalVideoSourceWrapper&) = delete;
    ExternalVideoSourceWrapper& operator= (const ExternalVideoSourceWrapper&) = delete;

    const Uuid& id() const noexcept { return identity; }
    const ExternalVideoSource& source() const noexcept { return videoSource; }

    // A local file's first picture, RGBA top row first; empty when it cannot be made.
    using Thumbnail = ThumbnailPicture;
    // Set on the main thread once the frame is decoded; none while decoding and when the file has
    // no frame to give.
    const Published<std::optional<Thumbnail>>& nsImage() const noexcept { return localThumbnail; }
    // Whether a local file's frame is still being decoded.
    bool isLoadingThumbnail() const noexcept { return thumbnailPending; }
    // A stock video's image address.
    const Published<std::optional<std::string>>& urlImage() const noexcept { return imageLink; }

    // Sets the thumbnail field of the source's case; a local file's frame follows on the main
    // thread, unless the wrapper is gone or has asked again meanwhile.
    void loadThumbnail();

    bool operator== (const ExternalVideoSourceWrapper& other) const noexcept { return identity == other.identity; }

    // The entry as JSON text, for drag and drop; and the entry read back from such text with its
    // own id and a new thumbnail (throws DecodingError when the text is not one).
    std::string transferText() const;
    static std::shared_ptr<ExternalVideoSourceWrapper> fromTransferText (std::string_view text);

private:
    friend struct JsonCoder<ExternalVideoSourceWrapper>;

    Uuid identity = Uuid::random();
    ExternalVideoSource videoSource;
    Published<std::optional<Thumbnail>> localThumbnail;
    Published<std::optional<std::string>> imageLink;
    std::uint64_t thumbnailGeneration = 0;
    bool thumbnailPending = false;
    // Expires with the wrapper, so a decoded frame arriving later finds it gone.
    const std::shared_ptr<ExternalVideoSourceWrapper*> alive = std::make_shared<ExternalVideoSourceWrapper*> (this);
};

} // namespace qv

template <>
struct qv::JsonSchema<qv::PexelsUser>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for User";
    static constexpr auto keys = std::tuple {
        key ("id", &PexelsUser::id), key ("name", &PexelsUser::name), key ("url", &PexelsUser::url)
    };
};

// "width" and "height" written only when known; "quality" is one of "hd", "sd", "hls", "uhd".
template <>
struct qv::JsonCoder<qv::PexelsVideoFile>
{
    static Json encode (const PexelsVideoFile& file);
    static PexelsVideoFile decode (const Json& json, const CodingPath& path);
};

template <>
struct qv::JsonSchema<qv::PexelsVideoPicture>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Video Picture";
    static constexpr auto keys = std::tuple {
        key ("id", &PexelsVideoPicture::id), key ("picture", &PexelsVideoPicture::picture),
        key ("nr", &PexelsVideoPicture::nr)
    };
};

template <>
struct qv::JsonSchema<qv::PexelsVideo>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Video";
    static constexpr auto keys = std::tuple {
        key ("id", &PexelsVideo::id),
        key ("width", &PexelsVideo::width),
        key ("height", &PexelsVideo::height),
        key ("url", &PexelsVideo::url),
        key ("image", &PexelsVideo::image),
        key ("duration", &PexelsVideo::duration),
        key ("user", &PexelsVideo::user),
        key ("video_files", &PexelsVideo::videoFiles),
        key ("video_pictures", &PexelsVideo::videoPictures),
    };
};

// {"id", "title", "images"}: the renditions "fixed_width_small_still" (null when absent),
// "fixed_width_downsampled", "fixed_width" and "fixed_height", each {"url", "webp" and "mp4" when
// present, "width", "height"}; whatever else the service sent follows in its own order, except
// "480w_still", which is read but never written. Reading needs the id, title, the three renditions
// and each rendition's url, width and height as strings. A failure prints the error and throws
// typeMismatch "Wrong type for Gif"; one inside the renditions prints "Errror <error>" and
// throws "Wrong type for GifImage" under it.
template <>
struct qv::JsonCoder<qv::Gif>
{
    static Json encode (const Gif& gif);
    static Gif decode (const Json& json, const CodingPath& path);
};

// The file URL as a string.
template <>
struct qv::JsonCoder<qv::LocalVideo>
{
    static Json encode (const LocalVideo& video) { return video.url; }
    static LocalVideo decode (const Json& json, const CodingPath& path);
};

// {"pexels": {"_0": <video>}}, {"local": {"_0": "file:///..."}} or {"gif": {"_0": <gif>}}.
template <>
struct qv::JsonTaggedCases<qv::ExternalVideoSource>
{
    static constexpr std::array<std::string_view, 3> names { "pexels", "local", "gif" };
};

// {"source", "id"}, both required; the thumbnail is made again after reading. A failure prints
// "Ext Source Err <error>" and throws typeMismatch "Wrong type for External Video Source".
template <>
struct qv::JsonCoder<qv::ExternalVideoSourceWrapper>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for External Video Source";
    static constexpr std::string_view consoleTag = "Ext Source Err";

    static Json encode (const ExternalVideoSourceWrapper& wrapper);
    static void decodeInto (ExternalVideoSourceWrapper& wrapper, const Json& json, const CodingPath& path);
};
