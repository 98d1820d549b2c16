#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv {

class Track;

// A preset of three tracks under a name: a video track, a video-effect track and a text track.
// Its id is new at every construction and every read. Main thread. Held by std::shared_ptr.
class VortellePreset final
{
public:
    // No tracks yet; reading a record starts from it.
    VortellePreset() = default;
    VortellePreset (std::string name, std::shared_ptr<Track> videoTrack, std::shared_ptr<Track> videoEffectTrack,
                    std::shared_ptr<Track> textTrack);

    VortellePreset (const VortellePreset&) = delete;
    VortellePreset& operator= (const VortellePreset&) = delete;

    const Uuid& id() const noexcept { return identity; }

    const std::string& name() const noexcept { return presetName; }
    void setName (std::string newName) { presetName = std::move (newName); }

    const std::shared_ptr<Track>& videoTrack() const noexcept { return video; }
    const std::shared_ptr<Track>& videoEffectTrack() const noexcept { return videoEffect; }
    const std::shared_ptr<Track>& textTrack() const noexcept { return text; }

private:
    friend struct JsonCoder<VortellePreset>;

    Uuid identity = Uuid::random();
    std::string presetName;
    std::shared_ptr<Track> video;
    std::shared_ptr<Track> videoEffect;
    std::shared_ptr<Track> text;
};

// {"video_track", "video_effect_track", "text_track", "name"}, every key written; each is optional
// on reading: a missing track is a new one without chains and without black-out, a missing name
// is "". A failure prints the error on one line and throws typeMismatch "Wrong type for
// VortellePreset". Main thread, never inside the render queue (new tracks are set up there).
template <>
struct JsonCoder<VortellePreset>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for VortellePreset";
    // The underlying error is printed alone and not carried by the thrown one.
    static constexpr bool reportsPlainly = true;

    // Throws EncodingError for a preset without its three tracks.
    static Json encode (const VortellePreset& preset);
    // Fills a new, not yet shared preset; on failure it keeps what it had.
    static void decodeInto (VortellePreset& preset, const Json& json, const CodingPath& path);
};

} // namespace qv
