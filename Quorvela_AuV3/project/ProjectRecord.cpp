#include "project/Project.h"

#include "audio/MediaPlayer.h"
#include "platform/Console.h"
#include "platform/coding/JsonListBounds.h"
#include "platform/coding/JsonSchema.h"
#include "project/RecordBounds.h"
#include "project/Track.h"

namespace qv {

namespace {

constexpr std::string_view saveInfoKey = "save_info";
constexpr std::string_view modSourcesKey = "mod_sources";
constexpr std::string_view tracksKey = "tracks";
constexpr std::string_view mediaPlayerKey = "media_player";

} // namespace

Json JsonCoder<Project>::encode (const Project& project)
{
    Json record = Json::object();
    if (const auto& info = project.saveLocation.get(); info.has_value())
        record[std::string (saveInfoKey)] = toJson (*info);
    record[std::string (modSourcesKey)] = toJson (*project.macros);
    record[std::string (tracksKey)] = toJson (project.trackList.get());
    record[std::string (mediaPlayerKey)] = toJson (*project.player);
    return record;
}

void JsonCoder<Project>::decodeInto (Project& project, const Json& json, const CodingPath& path)
{
    // A value that is no object fails as the decoder says, without a line of its own.
    requireObject (json, path);
    // Too many tracks fails before any is built, with the bound itself as the error (not the
    // project's plain mismatch), so whoever opens the file is told why.
    requireArrayAtMost (json, tracksKey, path, recordBounds::tracksPerProject,
                        "A project holds at most " + std::to_string (recordBounds::tracksPerProject) + " tracks");

    // Everything is read before anything is assigned, so a failure leaves the project as it was.
    std::optional<Project::TrackList> tracks;
    std::optional<ProjectSaveData> saveInfo;
    auto macros = std::make_shared<ManualModSources>();
    std::optional<Json> mediaPlayer;
    decodeGuarded<JsonCoder<Project>> (path, [&] {
        tracks = decodeMemberIfPresent<Project::TrackList> (json, tracksKey, path);
        saveInfo = decodeMemberIfPresent<ProjectSaveData> (json, saveInfoKey, path);
        if (const auto* found = detail::findMember (json.get_ref<const Json::object_t&>(), modSourcesKey);
            found != nullptr && ! found->is_null())
            JsonCoder<ManualModSources>::decodeInto (*macros, *found, path.child (modSourcesKey));
        if (const auto* found = detail::findMember (json.get_ref<const Json::object_t&>(), mediaPlayerKey);
            found != nullptr && ! found->is_null())
            mediaPlayer = *found;
    });

    // A player that does not read is replaced by a fresh one: it must not cost the tracks.
    auto player = std::make_shared<MediaPlayer>();
    if (mediaPlayer.has_value())
    {
        try
        {
            JsonCoder<MediaPlayer>::decodeInto (*player, *mediaPlayer, path.child (mediaPlayerKey));
        }
        catch (const DecodingError& error)
        {
            consoleLine ("The project's media player could not be read and starts afresh: " + std::string (error.what()));
            player = std::make_shared<MediaPlayer>();
        }
    }

    if (tracks.has_value())
        project.setTracks (std::move (*tracks));
    project.saveLocation = std::move (saveInfo);
    project.macros = std::move (macros);
    project.player = std::move (player);
}

} // namespace qv
