#include "platform/files/FileURL.h"

#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

// The characters a URL path keeps as they are: unreserved ones, sub-delimiters, ':' , '@', '/'.
bool unreservedInPath (unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~' || c == '/' || c == '!' || c == '$' || c == '&' || c == '\'' || c == '('
           || c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' || c == ':' || c == '@';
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

fs::path absoluteNormalPath (const fs::path& path)
{
    std::error_code error;
    auto full = fs::absolute (path, error);
    if (error)
        full = path;
    full = full.lexically_normal();
    // "Set.qvl/" names the folder itself.
    if (full.filename().empty() && full.has_relative_path())
        full = full.parent_path();
    return full;
}

std::string fileURL (const fs::path& path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absoluteNormalPath (path).string())
    {
        const auto byte = static_cast<unsigned char> (c);
        if (unreservedInPath (byte))
        {
            url += c;
            continue;
        }
        url += '%';
        url += digits[byte >> 4];
        url += digits[byte & 0x0f];
    }
    return url;
}

std::optional<fs::path> pathFromFileURL (std::string_view url)
{
    constexpr std::string_view scheme = "file://";
    constexpr std::string_view localhost = "localhost";
    if (! url.starts_with (scheme))
        return std::nullopt;
    url.remove_prefix (scheme.size());
    if (url.starts_with (localhost))
        url.remove_prefix (localhost.size());
    if (! url.starts_with ('/'))
        return std::nullopt;

    std::string decoded;
    for (std::size_t i = 0; i < url.size(); ++i)
    {
        if (url[i] == '?' || url[i] == '#')
            break;
        if (url[i] != '%')
        {
            decoded += url[i];
            continue;
        }
        if (i + 2 >= url.size())
            return std::nullopt;
        const int high = hexValue (url[i + 1]);
        const int low = hexValue (url[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        decoded += static_cast<char> (high * 16 + low);
        i += 2;
    }
    return fs::path (decoded).lexically_normal();
}

} // namespace qv
