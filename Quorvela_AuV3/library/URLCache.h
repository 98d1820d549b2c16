#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv {

// Bodies of answered GET requests, keyed by their whole URL (query included): the most recently
// used in memory up to one capacity, and every one also on disk, in a folder under the program's
// cache folder, up to another; the least recently written files go first when the disk part is
// full. The folder is resolved from the environment at every use. Entries never expire: only
// removeAll drops them. Any thread.
class URLCache
{
public:
    URLCache (std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath);

    URLCache (const URLCache&) = delete;
    URLCache& operator= (const URLCache&) = delete;

    // The stored body for the URL, from memory, else from disk (which brings it into memory).
    std::optional<std::string> body (const std::string& url);

    // Stores the body for the URL in memory and on disk. A body larger than a part's capacity is
    // not kept there; a disk that cannot be written keeps the memory entry only.
    void store (const std::string& url, std::string body);

    // Drops every entry, in memory and on disk.
    void removeAll();

    // <cache folder>/<disk path> as the environment gives it now.
    std::filesystem::path diskFolder() const;

    std::size_t memoryBytes() const;

private:
    struct Entry
    {
        std::string url;
        std::string body;
    };

    void keepInMemory (const std::string& url, std::string body);
    std::filesystem::path diskFile (const std::string& url) const;
    void trimDisk (const std::filesystem::path& folder) const;

    const std::size_t memoryCapacity;
    const std::size_t diskCapacity;
    const std::string path;

    mutable std::mutex mutex;
    // Most recently used first.
    std::list<Entry> recent;
    std::unordered_map<std::string, std::list<Entry>::iterator> byURL;
    std::size_t bytesInMemory = 0;
};

} // namespace qv
