/*
 * Makes clips and finds out how long their media is. A clip is usable at once with its url and
 * range; a job on one serial queue then probes the file and writes the length into the range.
 * Reading a clip from a record takes the same path, so the length comes from the media again.
 */
#include "sources/video/VideoClip.h"

#include "platform/NoDestructor.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/FileURL.h"
#include "platform/media/MediaProbe.h"

#include <cmath>

namespace qv {

namespace {

MediaTime durationOf (const std::string& url)
{
    // A url that gives no file path, a failed probe and media without video all yield length zero.
    const auto path = pathFromFileURL (url);
    if (! path)
        return MediaTime { 0, 600 };
    const auto probed = probeMedia (*path);
    if (! probed || ! probed->video)
        return MediaTime { 0, 600 };
    // Rounded to the nearest 1/600 second: 2.5 seconds become 1500/600.
    return MediaTime { static_cast<std::int64_t> (std::llround (probed->video->durationSeconds * 600.0)), 600 };
}

} // namespace

SerialQueue& mediaInformationQueue()
{
    static NoDestructor<SerialQueue> queue ([] { return SerialQueue ("qv.media.clips"); });
    return queue.get();
}

std::shared_ptr<VideoClip> VideoClip::create (std::string url)
{
    // The job takes shared_from_this, so it can start only once a shared_ptr owns the clip, not in
    // the constructor.
    auto clip = std::make_shared<VideoClip> (std::move (url));
    clip->readDuration();
    return clip;
}

VideoClip::VideoClip (std::string assetURL) : url (std::move (assetURL)) {}

void VideoClip::readDuration()
{
    // Held until the length is in; it lands in the range the clip holds by then.
    mediaInformationQueue().async ([clip = shared_from_this()] {
        clip->range->setMaxDuration (durationOf (clip->url));
    });
}

Json JsonCoder<VideoClip>::encode (const VideoClip& clip)
{
    Json object = Json::object();
    object["asset_u_r_l"] = clip.url;
    object["time_range"] = JsonCoder<TimeRange>::encode (*clip.range);
    return object;
}

std::shared_ptr<VideoClip> JsonCoder<VideoClip>::decodeShared (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    return decodeGuarded<JsonCoder<VideoClip>> (path, [&] {
        auto url = decodeMember<std::string> (json, "asset_u_r_l", path);
        auto range = decodeMember<std::shared_ptr<TimeRange>> (json, "time_range", path);
        auto clip = std::make_shared<VideoClip> (std::move (url));
        // Put in place before the job starts, since the job writes to the range it finds in the
        // clip.
        clip->range = std::move (range);
        clip->readDuration();
        return clip;
    });
}

} // namespace qv
