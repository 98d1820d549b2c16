#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "sources/video/VideoClipThumbnails.h"
#include "values/TimeRange.h"

#include <memory>
#include <string>

namespace qv {

class SerialQueue;

// Where the lengths of clips and the thumbnails of local movies are read, one after another,
// away from the main and render threads.
SerialQueue& mediaInformationQueue();

// One piece of media: its url and the time range played of it, whose full length is read from
// the media in the background. A new one for every url a video layer loads. Main thread; the
// length is written by the background job. Held by std::shared_ptr.
class VideoClip final : public std::enable_shared_from_this<VideoClip>
{
public:
    // Starts reading the media's length at once.
    static std::shared_ptr<VideoClip> create (std::string url);

    // Use create; public only for std::make_shared.
    explicit VideoClip (std::string url);

    const Uuid& id() const noexcept { return identity; }
    const std::string& assetURL() const noexcept { return url; }
    TimeRange& timeRange() const noexcept { return *range; }
    // The clip's thumbnail strip: none, as nothing makes one for a clip.
    const std::shared_ptr<VideoClipThumbnails>& thumbnails() const noexcept { return strip; }

private:
    friend struct JsonCoder<VideoClip>;

    void readDuration();

    Uuid identity = Uuid::random();
    std::string url;
    std::shared_ptr<TimeRange> range = std::make_shared<TimeRange>();
    std::shared_ptr<VideoClipThumbnails> strip;
};

// {"asset_u_r_l", "time_range"}, both required; the length is read again from the media. A
// failure prints "Video VideoClip Decode Error <error>" and throws "Wrong type for VideoClip".
template <>
struct JsonCoder<VideoClip>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for VideoClip";
    static constexpr std::string_view consoleTag = "Video VideoClip Decode Error";

    static Json encode (const VideoClip& clip);
    static std::shared_ptr<VideoClip> decodeShared (const Json& json, const CodingPath& path);
};

template <>
struct JsonCoder<std::shared_ptr<VideoClip>>
{
    static Json encode (const std::shared_ptr<VideoClip>& clip) { return JsonCoder<VideoClip>::encode (*clip); }
    static std::shared_ptr<VideoClip> decode (const Json& json, const CodingPath& path)
    {
        return JsonCoder<VideoClip>::decodeShared (json, path);
    }
};

} // namespace qv
