#include "project/ChainPresetFiles.h"

#include "platform/Console.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileURL.h"
#include "platform/files/FileError.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/ProjectFileManager.h"
#include "project/SafeFileName.h"
#include "project/SharedChainReader.h"

#include <cstdio>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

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
    try
    {
        fs::path target;
        if (existing.has_value())
        {
            target = *existing;
        }
        else
        {
            const auto folder = chainsFolder();
            if (! folder.has_value())
                return;
            target = ProjectFileManager::uniqueFileURL (*folder / (safeFileName (preset.chain()->name().get()) + ".json"));
        }
        writeFileAtomically (target, encodeJsonText (preset));
        consoleLine ("Wrote preset to file");
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Error = ") + error.what());
    }
}

std::shared_ptr<ChainPreset> ChainPresetFiles::readPresetFile (const fs::path& file)
{
    std::string bytes;
    try
    {
        std::error_code error;
        const auto size = fs::file_size (file, error);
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
    saveChainPreset (*preset, file);
}


} // namespace qv
