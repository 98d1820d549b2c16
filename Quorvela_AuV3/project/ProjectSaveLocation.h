#pragma once

#include "platform/files/FileURL.h"
#include "project/ProjectSaveData.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A package's file name with every ".qvl" taken out: "Set.qvl.qvl" gives "Set".
std::string saveName (const std::filesystem::path& package);

// The absolute path with the home folder written as "~" ("~/Documents/Set.qvl").
std::string abbreviatedPath (const std::filesystem::path& path);

// The absolute, normal form of a package's path, without a final separator.
std::filesystem::path packagePath (const std::filesystem::path& path);

// The save record of a package at the path: its name, file URL and abbreviated path.
ProjectSaveData saveDataFor (const std::filesystem::path& package);

// Whether two paths name the same item, compared after resolving links, "." and "..".
bool samePath (const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace qv
