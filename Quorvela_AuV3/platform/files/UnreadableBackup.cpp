#include "platform/files/UnreadableBackup.h"

#include "platform/files/FileError.h"
#include "platform/files/NoReplaceRename.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Names tried before giving up.
constexpr int maxAttempts = 1000;

std::string utcStamp (std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t (now);
    std::tm parts {};
    gmtime_r (&seconds, &parts);
    char text[32] {};
    const auto length = std::strftime (text, sizeof (text), "%Y-%m-%d %H-%M-%S UTC", &parts);
    return std::string (text, length);
}

// The names in a folder, sorted, or none when it cannot be listed.
std::optional<std::vector<fs::path>> sortedEntries (const fs::path& folder)
{
    std::vector<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
        names.push_back (it->path().filename());
    if (error)
        return std::nullopt;
    std::sort (names.begin(), names.end());
    return names;
}

bool sameBytes (const fs::path& a, const fs::path& b)
{
    std::error_code error;
    const auto size = fs::file_size (a, error);
    if (error || fs::file_size (b, error) != size || error)
        return false;
    std::ifstream first (a, std::ios::binary);
    std::ifstream second (b, std::ios::binary);
    char bufferA[65536];
    char bufferB[65536];
    while (first && second)
    {
        first.read (bufferA, sizeof (bufferA));
        second.read (bufferB, sizeof (bufferB));
        if (first.gcount() != second.gcount() || ! std::equal (bufferA, bufferA + first.gcount(), bufferB))
            return false;
    }
    return first.eof() && second.eof();
}

// Whether two items hold the same: the same bytes, link targets, or names with the same content
// (links are compared as links, never followed). Anything that cannot be read counts as different.
bool sameContent (const fs::path& a, const fs::path& b)
{
    std::error_code error;
    const auto typeA = fs::symlink_status (a, error).type();
    if (error || typeA != fs::symlink_status (b, error).type() || error)
        return false;
    switch (typeA)
    {
        case fs::file_type::regular:
            return sameBytes (a, b);
        case fs::file_type::symlink:
        {
            const auto targetA = fs::read_symlink (a, error);
            return ! error && targetA == fs::read_symlink (b, error) && ! error;
        }
        case fs::file_type::directory:
        {
            const auto entriesA = sortedEntries (a);
            const auto entriesB = sortedEntries (b);
            if (! entriesA.has_value() || entriesA != entriesB)
                return false;
            return std::all_of (entriesA->begin(), entriesA->end(), [&] (const fs::path& name) { return sameContent (a / name, b / name); });
        }
        default:
            return false;
    }
}

// A backup kept earlier of the item with the same content, found by its name.
std::optional<fs::path> earlierBackupOf (const fs::path& item)
{
    const auto prefix = item.stem().string() + " (unreadable ";
    const auto extension = item.extension().string();
    const auto folder = item.parent_path().empty() ? fs::path (".") : item.parent_path();
    std::error_code error;
    for (fs::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
    {
        const auto name = it->path().filename().string();
        if (name.starts_with (prefix) && name.ends_with (extension) && name.find (" UTC)", prefix.size()) != std::string::npos
            && sameContent (it->path(), item))
            return it->path();
    }
    return std::nullopt;
}

} // namespace

std::string unreadableBackupName (const fs::path& item, std::chrono::system_clock::time_point now, int attempt)
{
    auto name = item.stem().string() + " (unreadable " + utcStamp (now) + ")";
    if (attempt > 0)
        name += "-" + std::to_string (attempt);
    return name + item.extension().string();
}

fs::path keepUnreadableFile (const fs::path& item, std::chrono::system_clock::time_point now)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        auto backup = item.parent_path() / unreadableBackupName (item, now, attempt);
        const auto error = renameWithoutReplacing (item, backup);
        if (! error)
            return backup;
        if (error != std::errc::file_exists)
            throw FileError ("keep a backup of", item, error.value());
    }
    throw FileError ("keep a backup of", item, EEXIST);
}

Result<fs::path, std::string> keepUnreadableCopy (const fs::path& item, std::chrono::system_clock::time_point now)
{
    std::error_code status;
    if (! fs::exists (fs::symlink_status (item, status)))
        return failure ("\"" + item.string() + "\" does not exist.");
    if (auto earlier = earlierBackupOf (item))
        return std::move (*earlier);

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        const auto copy = item.parent_path() / unreadableBackupName (item, now, attempt);
        if (fs::exists (fs::symlink_status (copy, status)))
            continue;
        fs::copy (item, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, status);
        if (! status)
            return copy;
        fs::remove_all (copy, status);
        return failure ("Could not copy \"" + item.string() + "\" to \"" + copy.string() + "\": " + status.message());
    }
    return failure ("Could not find a free name beside \"" + item.string() + "\".");
}

} // namespace qv
