/*
 * Lookups try a list in memory ordered by use, with a map from URL to list position, and fall back
 * to one file per URL; a disk hit is copied back into memory. Storing writes the file first and
 * the memory entry second, each under its own byte limit. The mutex covers only the list, the map
 * and the byte count, so a slow disk does not hold up memory hits.
 */
#include "library/URLCache.h"

#include "platform/files/AppFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <vector>

namespace qv {

namespace {

constexpr std::string_view fileExtension = ".cache";

// FNV-1a: the file name only spreads URLs over names; the file itself names its URL, so two
// URLs of one hash never answer for each other.
std::uint64_t urlHash (std::string_view url) noexcept
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : url)
    {
        // Where char is signed, a byte of 0x80 or more would sign-extend without the cast and
        // change the upper bits too, giving the same URL another file name.
        hash ^= static_cast<unsigned char> (c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A cache file: the URL, a line break, then the body.
std::string fileContents (std::string_view url, std::string_view body)
{
    std::string contents;
    contents.reserve (url.size() + 1 + body.size());
    contents.append (url);
    contents.push_back ('\n');
    contents.append (body);
    return contents;
}

} // namespace

URLCache::URLCache (std::size_t memoryCapacityBytes, std::size_t diskCapacityBytes, std::string diskPath)
    : memoryCapacity (memoryCapacityBytes), diskCapacity (diskCapacityBytes), path (std::move (diskPath))
{
}

std::filesystem::path URLCache::diskFolder() const
{
    return AppFolders::caches() / path;
}

std::filesystem::path URLCache::diskFile (const std::string& url) const
{
    char name[32];
    std::snprintf (name, sizeof (name), "%016llx", static_cast<unsigned long long> (urlHash (url)));
    return diskFolder() / (std::string (name) + std::string (fileExtension));
}

std::optional<std::string> URLCache::body (const std::string& url)
{
    {
        const std::lock_guard lock (mutex);
        if (const auto found = byURL.find (url); found != byURL.end())
        {
            // Moving the node keeps its iterator valid, so the map needs no update.
            recent.splice (recent.begin(), recent, found->second);
            return found->second->body;
        }
    }

    std::string contents;
    try
    {
        const auto file = diskFile (url);
        std::error_code missing;
        if (! std::filesystem::is_regular_file (file, missing))
            return std::nullopt;
        contents = readWholeFile (file);
    }
    catch (const FileError&)
    {
        return std::nullopt;
    }
    // The length test comes first so that the index after the URL is in range. The line break test
    // rejects a longer URL with the same start: for a/b, a file of a/bc has c at position 3. An
    // empty body still counts as a hit.
    if (contents.size() <= url.size() || contents.compare (0, url.size(), url) != 0 || contents[url.size()] != '\n')
        return std::nullopt;

    auto stored = contents.substr (url.size() + 1);
    const std::lock_guard lock (mutex);
    keepInMemory (url, stored);
    return stored;
}

void URLCache::store (const std::string& url, std::string body)
{
    // Counts what fileContents writes. A file above the whole capacity would make trimDisk delete
    // the older files before reaching it.
    if (body.size() + url.size() + 1 <= diskCapacity)
    {
        try
        {
            const auto folder = diskFolder();
            std::filesystem::create_directories (folder);
            writeFileAtomically (diskFile (url), fileContents (url, body));
            trimDisk (folder);
        }
        catch (const std::exception&)
        {
            // The disk part is a convenience: the memory entry still answers.
        }
    }
    const std::lock_guard lock (mutex);
    keepInMemory (url, std::move (body));
}

void URLCache::keepInMemory (const std::string& url, std::string body)
{
    // The caller holds the mutex. The old entry leaves first, so its bytes are not counted twice
    // and no outdated body stays in memory when the new one is too large.
    if (const auto found = byURL.find (url); found != byURL.end())
    {
        bytesInMemory -= found->second->body.size();
        recent.erase (found->second);
        byURL.erase (found);
    }
    if (body.size() > memoryCapacity)
        return;
    bytesInMemory += body.size();
    recent.push_front ({ url, std::move (body) });
    byURL[url] = recent.begin();
    // With a capacity of 100, adding 50 to an entry of 60 gives 110, so the 60 goes. The new entry
    // is at the front and fits alone, so it survives.
    while (bytesInMemory > memoryCapacity && ! recent.empty())
    {
        bytesInMemory -= recent.back().body.size();
        // The key is read from the list node, so the map entry must go before the node does.
        byURL.erase (recent.back().url);
        recent.pop_back();
    }
}

void URLCache::trimDisk (const std::filesystem::path& folder) const
{
    struct File
    {
        std::filesystem::path path;
        std::filesystem::file_time_type written;
        std::uintmax_t size;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (folder, error))
    {
        std::error_code entryError;
        if (! entry.is_regular_file (entryError) || entry.path().extension() != fileExtension)
            continue;
        const auto size = entry.file_size (entryError);
        const auto written = entry.last_write_time (entryError);
        if (entryError)
            continue;
        files.push_back ({ entry.path(), written, size });
        total += size;
    }
    if (total <= diskCapacity)
        return;
    std::ranges::sort (files, {}, &File::written);
    for (const auto& file : files)
    {
        if (total <= diskCapacity)
            break;
        // Only a file really removed lowers the total; otherwise the next oldest is tried. With a
        // capacity of 100 and files of 40, 50 and 30, removing the first leaves 80 and ends the
        // loop.
        std::error_code removeError;
        if (std::filesystem::remove (file.path, removeError))
            total -= file.size;
    }
}

void URLCache::removeAll()
{
    {
        const std::lock_guard lock (mutex);
        recent.clear();
        byURL.clear();
        bytesInMemory = 0;
    }
    std::error_code error;
    const auto folder = diskFolder();
    for (const auto& entry : std::filesystem::directory_iterator (folder, error))
    {
        std::error_code removeError;
        // Files with other endings, and the folder itself, stay.
        if (entry.path().extension() == fileExtension)
            std::filesystem::remove (entry.path(), removeError);
    }
}

std::size_t URLCache::memoryBytes() const
{
    const std::lock_guard lock (mutex);
    return bytesInMemory;
}

} // namespace qv
