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
