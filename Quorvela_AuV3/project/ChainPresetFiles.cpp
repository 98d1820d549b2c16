/*
 * Keeps chain presets as JSON files in one folder: locates the folder, lists it, reads files back
 * and writes them. Each save passes through writeChainPreset, which encodes first and then either
 * replaces a given file or claims a free name for a new one. Changing an image is a read, an edit
 * in memory and a write to the same path, so a bare chain file comes out as a preset.
 */
#include "project/ChainPresetFiles.h"

#include "platform/Console.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileURL.h"
#include "platform/files/FileError.h"
#include "platform/files/FileWriting.h"
#include "platform/files/NoReplaceRename.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/ProjectFileManager.h"
#include "project/SafeFileName.h"
#include "project/SharedChainReader.h"

#include <cstdio>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Past this many taken names the folder is not worth searching further.
constexpr long long maxSuffix = 100000;

// Writes the contents to a hidden temporary in the folder, then gives it the first free name of
// stem.json, stem-1.json, stem-2.json ...: the file appears whole under its name, and a name
// taken meanwhile by someone else is skipped rather than replaced. Throws FileError.
fs::path writeUnderFreeName (const fs::path& folder, const std::string& stem, std::string_view contents)
{
    // The temporary sits in the target folder itself because a rename cannot cross file systems;
    // the random part keeps two saves of the same chain from sharing it.
    const auto temporary = folder / ("." + stem + "." + randomNameSuffix() + ".tmp");
    writeNewFile (temporary, contents);
    // With Chain.json and Chain-1.json taken, n = 0 and n = 1 are skipped and n = 2 gives
    // Chain-2.json.
    for (long long n = 0; n <= maxSuffix; ++n)
    {
        auto candidate = folder / (n == 0 ? stem + ".json" : stem + "-" + std::to_string (n) + ".json");
        const auto error = renameWithoutReplacing (temporary, candidate);
        if (error == std::errc::file_exists)
            continue;
        if (error)
        {
            std::error_code ignored;
            fs::remove (temporary, ignored);
            throw FileError ("write", candidate, error.value());
        }
        // The preset already has its final name here, so a failed sync is swallowed: reporting it
        // would tell the caller nothing was saved, and a retry would add a second file.
        try
        {
            syncFolder (folder);
        }
        catch (const FileError&)
        {
        }
        return candidate;
    }
    std::error_code ignored;
    fs::remove (temporary, ignored);
    throw FileError ("find a free name for", folder / (stem + ".json"), EEXIST);
}

} // namespace

std::optional<fs::path> ChainPresetFiles::chainsFolder()
{
    auto folder = ProjectFileManager::urlForKind (FolderKind::chains);
    if (! folder)
    {
        consoleLine ("Error creating the chains folder: " + folder.error());
        return std::nullopt;
    }
    return std::move (folder).value();
}

std::vector<fs::path> ChainPresetFiles::listSavedChains()
{
    return ProjectFileManager::listFolderNewestFirst (FolderKind::chains, "Error retrieving chains: ");
}

std::string ChainPresetFiles::safeFileName (std::string_view name)
{
    return qv::safeFileName (name, "Chain");
}

void ChainPresetFiles::saveChainPreset (const ChainPreset& preset, const std::optional<fs::path>& existing)
{
    (void) writeChainPreset (preset, existing);
}

Result<fs::path, std::string> ChainPresetFiles::writeChainPreset (const ChainPreset& preset, const std::optional<fs::path>& existing)
{
    try
    {
        // Encoding comes before any file work, so a preset that cannot be encoded leaves an
        // existing file untouched.
        const auto contents = encodeJsonText (preset);
        fs::path target;
        if (existing.has_value())
        {
            target = *existing;
            writeFileAtomically (target, contents);
        }
        else
        {
            const auto folder = chainsFolder();
            if (! folder.has_value())
                return failure (std::string ("The chains folder cannot be made."));
            target = writeUnderFreeName (*folder, safeFileName (preset.chain()->name().get()), contents);
        }
        consoleLine ("Wrote preset to file");
        return target;
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc is itself a std::exception, so its handler must stand first; running out of
        // memory goes on to the caller instead of becoming a failure text.
        throw;
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Error = ") + error.what());
        return failure (std::string (error.what()));
    }
}

std::shared_ptr<ChainPreset> ChainPresetFiles::readPresetFile (const fs::path& file)
{
    std::string bytes;
    try
    {
        std::error_code error;
        const auto size = fs::file_size (file, error);
        // The size is checked before reading, so an oversized file is not loaded; one of exactly
        // maxTextSize still passes.
        if (error || size > SharedChainReader::maxTextSize)
            return nullptr;
        bytes = readWholeFile (file);
    }
    catch (const FileError&)
    {
        return nullptr;
    }

    auto preset = SharedChainReader::readChainOrPresetJson (bytes);
    if (preset != nullptr)
        preset->setLocalURL (file);
    return preset;
}

void ChainPresetFiles::setChainImage (const fs::path& file, const std::string& imageText)
{
    const auto preset = readPresetFile (file);
    if (preset == nullptr)
        return;
    preset->setImage (imageText);
    consoleLine ("Set chain image " + std::to_string (imageText.size()) + " " + fileURL (file));
    // Passing the file as the existing one replaces it in place; without it the preset would land
    // under a new name.
    saveChainPreset (*preset, file);
}


} // namespace qv
