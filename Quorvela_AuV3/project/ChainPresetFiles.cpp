#include "project/ChainPresetFiles.h"

#include "platform/Console.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AppFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/SharedChainReader.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Room for "-<n>" and ".json" within the 255 bytes a file name may have.
constexpr std::size_t maxNameBytes = 200;

} // namespace

std::optional<fs::path> ChainPresetFiles::chainsFolder()
{
    const auto folder = AppFolders::documents() / "Quorvela" / "chains";
    std::error_code error;
    fs::create_directories (folder, error);
    if (error || ! fs::is_directory (folder))
    {
        consoleLine ("Error creating the chains folder " + folder.string() + ": "
                     + (error ? error.message() : std::string ("not a folder")));
        return std::nullopt;
    }
    return folder;
}

std::vector<fs::path> ChainPresetFiles::listSavedChains()
{
    const auto folder = chainsFolder();
    if (! folder.has_value())
        return {};

    struct Entry
    {
        fs::path path;
        std::optional<fs::file_time_type> modified;
    };
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it (*folder, error), end; ! error && it != end; it.increment (error))
    {
        std::error_code dateError;
        const auto modified = it->last_write_time (dateError);
        entries.push_back ({ it->path(), dateError ? std::nullopt : std::optional (modified) });
    }
    if (error)
    {
        consoleLine ("Error retrieving chains: " + error.message());
        return {};
    }

    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
        if (a.modified.has_value() != b.modified.has_value())
            return a.modified.has_value();
        return a.modified.has_value() && *a.modified > *b.modified;
    });

    std::vector<fs::path> paths;
    paths.reserve (entries.size());
    for (auto& entry : entries)
        paths.push_back (std::move (entry.path));
    return paths;
}

fs::path ChainPresetFiles::uniqueFilePath (const fs::path& path)
{
    std::error_code error;
    if (! fs::exists (fs::symlink_status (path, error)))
        return path;

    const auto folder = path.parent_path();
    const auto stem = path.stem().string();
    const auto extension = path.extension().string();
    for (int n = 1;; ++n)
    {
        auto candidate = folder / (stem + "-" + std::to_string (n) + extension);
        if (! fs::exists (fs::symlink_status (candidate, error)))
            return candidate;
    }
}

std::string ChainPresetFiles::safeFileName (std::string_view name)
{
    std::string safe;
    safe.reserve (name.size());
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char> (c);
        safe.push_back (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f ? '_' : c);
    }

    if (safe.size() > maxNameBytes)
    {
        // Cut on a character boundary, never inside a UTF-8 sequence.
        std::size_t cut = maxNameBytes;
        while (cut > 0 && (static_cast<unsigned char> (safe[cut]) & 0xc0) == 0x80)
            --cut;
        safe.resize (cut);
    }

    if (safe.empty())
        return "Chain";
    if (safe == "." || safe == "..")
        return std::string (safe.size(), '_');
    return safe;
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
            target = uniqueFilePath (*folder / (safeFileName (preset.chain()->name().get()) + ".json"));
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
