#include "audio/AudioClip.h"

#include "platform/NoDestructor.h"
#include "platform/audio/AudioFileReader.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/FileURL.h"

#include <cmath>
#include <limits>

namespace qv {

namespace {

// Where the clips read their files, one after another, away from the main and render threads.
SerialQueue& clipQueue()
{
    static NoDestructor<SerialQueue> queue ([] { return SerialQueue ("qv.audio.clips"); });
    return queue.get();
}

// The length in frames at the file's own rate as timescale, or zero when the rate is no whole
// number of hertz a media time can hold.
MediaTime lengthOf (const AudioFileReader& reader)
{
    const double rate = reader.sampleRate();
    if (rate != std::floor (rate) || rate > std::numeric_limits<std::int32_t>::max())
        return MediaTime { static_cast<std::int64_t> (std::llround (reader.duration() * 600.0)), 600 };
    return MediaTime { reader.lengthInFrames(), static_cast<std::int32_t> (rate) };
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::create (std::string url)
{
    auto clip = std::make_shared<AudioClip> (std::move (url));
    clip->readFile();
    return clip;
}

AudioClip::AudioClip (std::string assetURL) : url (std::move (assetURL)) {}

std::optional<std::filesystem::path> AudioClip::localFile() const
{
    return pathFromFileURL (url);
}

std::optional<std::string> AudioClip::name() const
{
    const std::lock_guard lock (nameLock);
    return displayName;
}

void AudioClip::waitForReads()
{
    clipQueue().sync ([] {});
}

void AudioClip::readFile()
{
    // Held until the file is read; the length lands in the range the clip holds by then.
    clipQueue().async ([clip = shared_from_this()] {
        std::string shown (unreadableName);
        MediaTime length;
        if (const auto file = clip->localFile())
            if (auto reader = AudioFileReader::open (*file))
            {
                length = lengthOf (**reader);
                const auto& artist = (*reader)->artist();
                shown = (artist.empty() ? std::string (unknownArtist) : artist) + " " + (*reader)->title();
            }
        clip->range->setMaxDuration (length);
        const std::lock_guard lock (clip->nameLock);
        clip->displayName = std::move (shown);
    });
}

Json JsonCoder<AudioClip>::encode (const AudioClip& clip)
{
    Json object = Json::object();
    object["asset_u_r_l"] = clip.url;
    object["time_range"] = JsonCoder<TimeRange>::encode (*clip.range);
    return object;
}

std::shared_ptr<AudioClip> JsonCoder<AudioClip>::decodeShared (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    return decodeGuarded<JsonCoder<AudioClip>> (path, [&] {
        auto url = decodeMember<std::string> (json, "asset_u_r_l", path);
        auto range = decodeMember<std::shared_ptr<TimeRange>> (json, "time_range", path);
        auto clip = std::make_shared<AudioClip> (std::move (url));
        // In place before the read writes the length.
        clip->range = std::move (range);
        clip->readFile();
        return clip;
    });
}

} // namespace qv
