#include "project/ChainPresetFiles.h"

#include "platform/Console.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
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
    if (! folder.path.has_value())
        consoleLine ("Error creating the chains folder: " + folder.error);
    return folder.path;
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
    consoleLine ("Set chain image " + std::to_string (imageText.size()) + " " + fileURLString (file));
    saveChainPreset (*preset, file);
}

//==============================================================================
namespace {

bool unreserved (unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~' || c == '/';
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string ChainPresetFiles::fileURLString (const fs::path& path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path.string())
    {
        const auto byte = static_cast<unsigned char> (c);
        if (unreserved (byte))
        {
            url.push_back (c);
            continue;
        }
        url.push_back ('%');
        url.push_back (digits[byte >> 4]);
        url.push_back (digits[byte & 0x0f]);
    }
    return url;
}

std::optional<fs::path> ChainPresetFiles::pathFromFileURL (std::string_view url)
{
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size() || url.substr (0, scheme.size()) != scheme)
        return std::nullopt;
    auto rest = url.substr (scheme.size());
    if (rest.substr (0, 9) == "localhost")
        rest.remove_prefix (9);
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;

    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        const char c = rest[i];
        if (c == '?' || c == '#')
            break;
        if (c != '%')
        {
            decoded.push_back (c);
            continue;
        }
        if (i + 2 >= rest.size())
            return std::nullopt;
        const int high = hexValue (rest[i + 1]);
        const int low = hexValue (rest[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const auto byte = static_cast<char> ((high << 4) | low);
        if (byte == '\0')
            return std::nullopt;
        decoded.push_back (byte);
        i += 2;
    }
    return fs::path (decoded).lexically_normal();
}

} // namespace qv
