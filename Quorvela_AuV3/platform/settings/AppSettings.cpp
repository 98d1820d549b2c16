#include "platform/settings/AppSettings.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"
#include "platform/files/AppFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"

#include <array>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <system_error>

namespace qv {

namespace {

constexpr const char* settingsFileName = "settings.json";

// Longer key names are cut when reported; a key is never a secret, but text pasted in the wrong
// place could be.
constexpr std::size_t maxShownKeyLength = 40;

// A settings file is a handful of short strings; anything larger or nested is no settings file.
constexpr JsonLimits settingsLimits { 1024u * 1024u, 8 };

struct SettingKey
{
    std::string_view name;
    std::string AppSettings::*field;
};

constexpr std::array<SettingKey, 9> settingKeys { {
    { "online_service_base_url", &AppSettings::onlineServiceBaseURL },
    { "gif_service_base_url", &AppSettings::gifServiceBaseURL },
    { "gif_service_api_key", &AppSettings::gifServiceAPIKey },
    { "stock_video_base_url", &AppSettings::stockVideoBaseURL },
    { "stock_video_api_key", &AppSettings::stockVideoAPIKey },
    { "osc_listen_address", &AppSettings::oscListenAddress },
    { "shader_site_base_url", &AppSettings::shaderSiteBaseURL },
    { "shader_image_host_url", &AppSettings::shaderImageHostURL },
    { "update_public_key", &AppSettings::updatePublicKey },
} };

const SettingKey* findKey (std::string_view name) noexcept
{
    for (const auto& each : settingKeys)
        if (each.name == name)
            return &each;
    return nullptr;
}

AppSettingsReading unusable (const std::filesystem::path& path, const std::string& problem)
{
    return failure (path.string() + ": " + problem);
}

// Describes a value by its JSON type only: the value itself may be a secret.
std::string typeOf (const Json& value)
{
    return value.type_name();
}

} // namespace

std::filesystem::path AppSettings::file()
{
    return AppFolders::applicationSupport() / settingsFileName;
}

AppSettingsReading AppSettings::read()
{
    const auto path = file();

    std::string text;
    try
    {
        std::error_code sizeError;
        const auto size = std::filesystem::file_size (path, sizeError);
        if (! sizeError && size > settingsLimits.maxBytes)
            return unusable (path, "the file is larger than " + std::to_string (settingsLimits.maxBytes) + " bytes");
        text = readWholeFile (path);
    }
    catch (const FileError& error)
    {
        if (error.errorNumber() == ENOENT)
            return AppSettings {};
        return unusable (path, error.what());
    }

    Json document;
    try
    {
        document = parseJson (text, settingsLimits);
    }
    catch (const DecodingError&)
    {
        // The parser's detail quotes the text around the fault, which may be part of a key.
        return unusable (path, "the file is not valid JSON");
    }

    if (! document.is_object())
        return unusable (path, "expected an object of settings but found " + typeOf (document));

    AppSettings settings;
    for (const auto& [name, value] : document.items())
    {
        const auto* key = findKey (name);
        if (key == nullptr)
            return unusable (path, "unknown setting \"" + name.substr (0, maxShownKeyLength) + "\"");
        if (value.is_null())
            continue;
        if (! value.is_string())
            return unusable (path, "setting \"" + name + "\" must be a string but is " + typeOf (value));
        settings.*(key->field) = value.get<std::string>();
    }
    return settings;
}

AppSettings AppSettings::current()
{
    // The last error printed, so that a file that stays broken is reported once. Process-wide,
    // as the console it guards.
    static std::mutex reportMutex;
    static std::string lastReported;

    auto reading = read();
    const std::lock_guard lock (reportMutex);
    if (reading)
    {
        lastReported.clear();
        return std::move (reading).value();
    }
    if (reading.error() != lastReported)
    {
        lastReported = reading.error();
        consoleLine ("[SETTINGS] " + lastReported);
    }
    return {};
}

} // namespace qv
