// The mapping and favourite files of the user tree.
#include "project/ProjectFileManager.h"

#include "platform/Console.h"
#include "platform/coding/EncodingError.h"
#include "platform/files/AtomicFile.h"
#include "project/SafeFileName.h"

#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view jsonExtension = ".json";
constexpr std::string_view mappingFallbackName = "Mapping";
constexpr std::string_view favoriteFallbackName = "Favorite";

// Compact text, or none when the record cannot be encoded.
std::optional<std::string> encodeCompact (const Json& value)
{
    // Only an EncodingError becomes none; another exception, such as a failed allocation, passes
    // on to the caller.
    try
    {
        return compactJson (value);
    }
    catch (const EncodingError&)
    {
        return std::nullopt;
    }
}

} // namespace

bool ProjectFileManager::removeFavorite (std::string_view name, bool giphy)
{
    const auto folder = favoritesFolder (giphy);
    if (! folder.has_value())
    {
        consoleLine ("Error removing favorite: " + folder.error());
        return false;
    }

    // The name goes through the same fileInFolder call as the mappings do, but with its own
    // fallback, so a file is looked up under the name that call yields and not under the raw one.
    const auto file = fileInFolder (*folder, name, jsonExtension, favoriteFallbackName);
    std::error_code error;
    const bool removed = fs::remove (file, error);
    // fs::remove returns false without setting an error when nothing is at the path. That case is
    // turned into an error here, so removing a missing favourite logs a line and returns false.
    if (! removed && ! error)
        error = std::make_error_code (std::errc::no_such_file_or_directory);
    if (error)
    {
        consoleLine ("Error removing favorite: Could not remove \"" + file.string() + "\": " + error.message());
        return false;
    }
    return true;
}

bool ProjectFileManager::mappingExists (std::string_view name)
{
    const auto folder = urlForKind (FolderKind::mappings);
    if (! folder.has_value())
        return false;
    std::error_code error;
    // The link itself is examined, so a symbolic link whose target is gone still counts as
    // existing. A status that cannot be determined counts as not existing.
    return fs::exists (fs::symlink_status (fileInFolder (*folder, name, jsonExtension, mappingFallbackName), error));
}

bool ProjectFileManager::saveMapping (const Json& maps, std::string_view name)
{
    // Encoding comes before any file work, so a record that cannot be encoded returns false with
    // no console line and leaves an existing mapping as it was.
    const auto text = encodeCompact (maps);
    if (! text.has_value())
        return false;

    const auto folder = urlForKind (FolderKind::mappings);
    if (! folder.has_value())
    {
        consoleLine ("Error = " + folder.error());
        return false;
    }

    try
    {
        writeFileAtomically (fileInFolder (*folder, name, jsonExtension, mappingFallbackName), *text);
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Error = ") + error.what());
        return false;
    }
    consoleLine ("Wrote mapping to file");
    return true;
}

} // namespace qv
