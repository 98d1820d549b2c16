/*
 * Derives what a project's save record holds from the path of its package, and tells whether two
 * paths lead to the same item. saveDataFor joins the results of saveName, fileURL and
 * abbreviatedPath into one record. No state is kept between calls.
 */
#include "project/ProjectSaveLocation.h"

#include "platform/files/AppFolders.h"
#include "platform/files/FileURL.h"

#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view packageExtension = ".qvl";

} // namespace

std::string saveName (const fs::path& package)
{
    auto name = package.filename().string();
    if (name.empty())
        name = package.parent_path().filename().string(); // a path written with a final "/"
    // Matches anywhere in the name and searches from the front after each removal, so an extension
    // formed by the joined ends goes too: "a.q.qvlvl" becomes "a.qvl", then "a".
    for (auto found = name.find (packageExtension); found != std::string::npos; found = name.find (packageExtension))
        name.erase (found, packageExtension.size());
    return name;
}

std::string abbreviatedPath (const fs::path& path)
{
    const auto full = absoluteNormalPath (path);
    const auto home = absoluteNormalPath (AppFolders::home());
    // The root is a prefix of every absolute path, so as a home it would shorten them all.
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
    return absoluteNormalPath (path);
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
    // When either path fails to resolve, both sides switch to absoluteNormalPath, so a resolved
    // path is never compared with an unresolved one.
    if (errorA || errorB)
        return absoluteNormalPath (a) == absoluteNormalPath (b);
    return first == second;
}

} // namespace qv
