#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <string>

namespace qv {

struct AppSettings;

// What one reading of the settings file gave: the settings, or why the file cannot be used. The
// error names the file, the key and the problem; never a setting's value, since some are secrets.
using AppSettingsReading = Result<AppSettings, std::string>;

// The text settings of the program, read from <application support>/settings.json at every call,
// so a change to the file counts from the next use. No setting has a built-in value: an absent
// file, key or null value reads as empty, and the features that need a setting stay off while it
// is empty (no online service, no GIF search, no stock videos, no shader site). A plain value; any thread.
//
// The file is one JSON object of strings:
//     {
//       "online_service_base_url": "https://example.com/api",
//       "gif_service_base_url": "https://example.com/v1/gifs",
//       "gif_service_api_key": "...",
//       "stock_video_base_url": "https://example.com",
//       "stock_video_api_key": "...",
//       "shader_site_base_url": "https://example.com",
//       "shader_image_host_url": "https://example.com/image/upload/",
//       "osc_listen_address": "0.0.0.0",
//       "update_public_key": "<base64 of 32 bytes>"
//     }
// "shader_site_base_url" is the shader-sharing site's address (scheme and host, no trailing slash)
// and "shader_image_host_url" the delivery address of its thumbnails.
// "stock_video_base_url" is the stock-video service's address (its requests go to
// <address>/videos/popular and <address>/videos/search).
// "osc_listen_address" is the interface the OSC echo input listens on (empty: 127.0.0.1 only).
// "update_public_key" is the Ed25519 public key (base64) that the standalone app's update
// packages must be signed with; while it is empty every update is refused.
// Any other key or value type makes the whole file malformed, so a misspelt key is found rather
// than silently ignored.
struct AppSettings
{
    std::string onlineServiceBaseURL;
    std::string gifServiceBaseURL;
    std::string gifServiceAPIKey;
    std::string stockVideoBaseURL;
    std::string stockVideoAPIKey;
    std::string oscListenAddress;
    std::string shaderSiteBaseURL;
    std::string shaderImageHostURL;
    std::string updatePublicKey;

    bool operator== (const AppSettings&) const = default;

    // <application support>/settings.json, resolved from the environment now.
    static std::filesystem::path file();

    // Reads the file now. A missing file is no error.
    static AppSettingsReading read();

    // read()'s settings; an error is printed to the console the first time it occurs (a file
    // that stays broken is reported once, not at every use) and gives empty settings.
    static AppSettings current();
};

} // namespace qv
