/*
 * Turns a media URL into a file name for the cache and tells which URLs are remote. The name joins
 * a hash of the full URL text to a checked extension, so it depends on nothing but the URL and
 * stays the same from one run to the next.
 */
#include "render/cache/CacheEntryName.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace qv {

namespace {

constexpr std::size_t maxExtensionLength = 8;

std::uint64_t fnv1a (std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text)
    {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the upper bits
        // of the hash and make names depend on whether char is signed.
        hash ^= static_cast<unsigned char> (c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

bool startsWithIgnoringCase (std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
           && std::equal (prefix.begin(), prefix.end(), text.begin(), [] (char a, char b) {
                  return std::tolower (static_cast<unsigned char> (a)) == std::tolower (static_cast<unsigned char> (b));
              });
}

// The extension of the URL path's last component, without query or fragment; empty when it
// is missing, too long or holds anything but letters and digits.
std::string extensionOf (std::string_view url)
{
    const auto schemeEnd = url.find ("://");
    auto rest = schemeEnd == std::string_view::npos ? url : url.substr (schemeEnd + 3);
    rest = rest.substr (0, rest.find_first_of ("?#"));
    const auto slash = rest.find ('/');
    // Without this test a bare host such as "host.com" would yield "com" as its extension.
    if (slash == std::string_view::npos)
        return {};
    // For "host/v/clip.mp4?x=1" the query is gone by now, path is "/v/clip.mp4", component
    // "clip.mp4" and the result "mp4".
    const auto path = rest.substr (slash);
    const auto component = path.substr (path.rfind ('/') + 1);
    const auto dot = component.rfind ('.');
    if (dot == std::string_view::npos)
        return {};
    const auto extension = component.substr (dot + 1);
    if (extension.empty() || extension.size() > maxExtensionLength
        || ! std::all_of (extension.begin(), extension.end(), [] (char c) { return std::isalnum (static_cast<unsigned char> (c)) != 0; }))
        return {};
    return std::string (extension);
}

} // namespace

std::string cacheEntryName (std::string_view url)
{
    static constexpr char digits[] = "0123456789abcdef";
    const auto hash = fnv1a (url);
    std::string name (16, '0');
    // Takes the highest four bits first: i = 0 shifts by 60, i = 15 by 0. Leading zeros stay, so
    // the hash part has a fixed width of 16.
    for (int i = 0; i < 16; ++i)
        name[static_cast<std::size_t> (i)] = digits[(hash >> (60 - 4 * i)) & 0xf];
    const auto extension = extensionOf (url);
    if (! extension.empty())
        name += "." + extension;
    return name;
}

bool isRemoteMediaURL (std::string_view url)
{
    return startsWithIgnoringCase (url, "http://") || startsWithIgnoringCase (url, "https://");
}

} // namespace qv
