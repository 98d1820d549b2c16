/*
 * Writes a preset to a JSON record of three tracks and a name, and reads it back. Reading collects
 * everything in locals inside decodeGuarded and moves it into the preset only after the last
 * member has been read, so the preset is filled in full or left alone.
 */
#include "project/VortellePreset.h"

#include "platform/coding/JsonSchema.h"
#include "project/Track.h"

namespace qv {

namespace {

constexpr std::string_view videoTrackKey = "video_track";
constexpr std::string_view videoEffectTrackKey = "video_effect_track";
constexpr std::string_view textTrackKey = "text_track";
constexpr std::string_view nameKey = "name";

// A new track is made only when the decode call gives nothing; an error it throws passes on to
// decodeGuarded.
std::shared_ptr<Track> decodeTrackOrNew (const Json& json, std::string_view key, const CodingPath& path)
{
    if (auto track = decodeMemberIfPresent<std::shared_ptr<Track>> (json, key, path))
        return std::move (*track);
    return Track::make (Track::ChainList {}, false);
}

} // namespace

VortellePreset::VortellePreset (std::string name, std::shared_ptr<Track> videoTrack,
                                std::shared_ptr<Track> videoEffectTrack, std::shared_ptr<Track> textTrack)
    : presetName (std::move (name)), video (std::move (videoTrack)), videoEffect (std::move (videoEffectTrack)),
      text (std::move (textTrack))
{
}

Json JsonCoder<VortellePreset>::encode (const VortellePreset& preset)
{
    Json record = Json::object();
    record[std::string (videoTrackKey)] = toJson (preset.video);
    record[std::string (videoEffectTrackKey)] = toJson (preset.videoEffect);
    record[std::string (textTrackKey)] = toJson (preset.text);
    record[std::string (nameKey)] = preset.presetName;
    return record;
}

void JsonCoder<VortellePreset>::decodeInto (VortellePreset& preset, const Json& json, const CodingPath& path)
{
    std::shared_ptr<Track> video, videoEffect, text;
    std::string name;
    decodeGuarded<JsonCoder<VortellePreset>> (path, [&] {
        requireObject (json, path);
        video = decodeTrackOrNew (json, videoTrackKey, path);
        videoEffect = decodeTrackOrNew (json, videoEffectTrackKey, path);
        text = decodeTrackOrNew (json, textTrackKey, path);
        name = decodeMemberIfPresent<std::string> (json, nameKey, path).value_or (std::string());
    });

    // The id is not part of the record, so reading the same record twice gives two presets with
    // different ids. The locals are moved because nothing uses them afterwards.
    preset.identity = Uuid::random();
    preset.presetName = std::move (name);
    preset.video = std::move (video);
    preset.videoEffect = std::move (videoEffect);
    preset.text = std::move (text);
}

} // namespace qv
