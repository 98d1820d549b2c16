#pragma once

// Project records with video layers, as a saved project holds them, for the tests that open or
// render such projects.

#include "platform/coding/Json.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// A float value's record of the value, unmapped.
inline Json floatValueRecord (double value, const char* id)
{
    Json record = Json::parse (R"({ "scale": { "min_value": 0.0, "max_value": 1.0, "treshold_min": 0.0, "treshold_max": 1.0,
        "invert_value": false, "smoothing_active": false, "smooth_rise": 0.5, "smooth_fall": 0.5, "offset": 0.0,
        "id": "030A2A31-E06C-4E76-99E7-A32B943894D2" }, "isf_scaling": { "min": 0.0, "max": 1.0 } })");
    record["id"] = id;
    record["input_value"] = value;
    record["default_value"] = value;
    return record;
}

// A chain item of a video layer playing the movie; synced, at the progress.
inline Json videoLayerItem (const std::filesystem::path& movie, bool synced = false, double progress = 0.0)
{
    Json entry = Json::object();
    entry["source"]["local"]["_0"] = "file://" + std::filesystem::absolute (movie).string();
    entry["id"] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    Json playlist = Json::object();
    playlist["sources"] = Json::array ({ entry });
    playlist["selected"] = 0;
    playlist["autoplay"] = Json::parse (R"({ "playback": "none", "multiplier": null })");

    Json layer = Json::object();
    layer["name"] = movie.stem().string();
    layer["is_muted"] = true;
    layer["is_synced"] = synced;
    layer["progress_parameter"] = floatValueRecord (progress, "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    layer["progress_offset_parameter"] = floatValueRecord (0.0, "1B4E28BA-2FA1-11D2-883F-0016D3CCA428");
    layer["video_value"] = playlist;

    Json item = Json::object();
    item["render_type"] = "layer";
    item["is_enabled"] = true;
    item["renderer"]["externalVideo"]["_0"] = layer;
    item["mixer"] = Json::parse (R"({ "blend_mode": "max", "black_out": { "is_on": true } })");
    item["mixer"]["dry_wet"] = floatValueRecord (1.0, "8ED382D3-39B2-4540-B70B-FCD282BF95FE");
    item["time_source"] = "time";
    item["time_multiplier"] = 4;
    item["is_folded"] = false;
    item["id"] = "446E0DC7-F197-4BCD-B3B8-34CF36A33285";
    return item;
}

// A chain item around a source's record, mixed as the video layer's is.
inline Json sourceItem (const char* kind, const Json& record)
{
    auto item = videoLayerItem ("none.mp4");
    item["renderer"] = Json::object();
    item["renderer"][kind]["_0"] = record;
    return item;
}

// A project of one track whose one chain holds the items.
inline Json projectWithItems (std::vector<Json> items)
{
    Json chain = Json::object();
    chain["is_feedback"] = false;
    chain["video_effects"] = Json (std::move (items));
    chain["post_feedback"] = Json::array();
    chain["name"] = "Video";
    chain["id"] = "03607812-67D4-417B-8B34-6969C1A8C663";
    Json track = Json::object();
    track["modules"] = Json::array ({ chain });
    track["id"] = "B6405DAD-6936-49EB-915C-C75743892A2C";
    Json project = Json::object();
    project["tracks"] = Json::array ({ track });
    return project;
}

} // namespace qv::test
