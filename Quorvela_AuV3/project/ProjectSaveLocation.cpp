#include "project/ProjectSaveLocation.h"

#include "platform/files/AppFolders.h"

#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view packageExtension = ".qvl";

fs::path absoluteNormal (const fs::path& path)
{
    std::error_code error;
    auto full = fs::absolute (path, error);
    if (error)
        full = path;
    full = full.lexically_normal();
    // "Set.qvl/" names the package itself, as a panel may give a chosen folder.
    if (full.filename().empty() && full.has_relative_path())
        full = full.parent_path();
    return full;
}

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

std::string saveName (const fs::path& package)
{
    auto name = package.filename().string();
    if (name.empty())
        name = package.parent_path().filename().string(); // a path written with a final "/"
    for (auto found = name.find (packageExtension); found != std::string::npos; found = name.find (packageExtension))
        name.erase (found, packageExtension.size());
    return name;
}

std::string abbreviatedPath (const fs::path& path)
{
    const auto full = absoluteNormal (path);
    const auto home = absoluteNormal (AppFolders::home());
    if (home.empty() || home == home.root_path())
        return full.string();

    // Component by component, so /home/ann is not taken for the home folder of /home/an.
    auto fullPart = full.begin();
    for (auto homePart = home.begin(); homePart != home.end(); ++homePart, ++fullPart)
    {
        if (homePart->empty())
            continue;
        if (fullPart == full.end() || *fullPart != *homePart)
            return full.string();
    }
    fs::path rest;
    for (; fullPart != full.end(); ++fullPart)
        rest /= *fullPart;
    return rest.empty() ? std::string ("~") : "~/" + rest.string();
}

std::string fileURL (const fs::path& path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absoluteNormal (path).string())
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

fs::path packagePath (const fs::path& path)
{
    return absoluteNormal (path);
}

ProjectSaveData saveDataFor (const fs::path& package)
{
    return { saveName (package), fileURL (package), abbreviatedPath (package) };
}

bool samePath (const fs::path& a, const fs::path& b)
{
    std::error_code errorA;
    std::error_code errorB;
    const auto first = fs::weakly_canonical (a, errorA);
    const auto second = fs::weakly_canonical (b, errorB);
    if (errorA || errorB)
        return absoluteNormal (a) == absoluteNormal (b);
    return first == second;
}

} // namespace qv
