#pragma once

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

// The absolute file URL of a path, with the characters a URL cannot hold percent-encoded.
std::string fileURL (const std::filesystem::path& path);
// The path of a local file URL ("file:///..." or "file://localhost/..."); none for anything
// else, including an encoded NUL or a relative path.
std::optional<std::filesystem::path> pathFromFileURL (std::string_view url);

// The absolute, normal form of a package's path, without a final separator.
std::filesystem::path packagePath (const std::filesystem::path& path);

// The save record of a package at the path: its name, file URL and abbreviated path.
ProjectSaveData saveDataFor (const std::filesystem::path& package);

// Whether two paths name the same item, compared after resolving links, "." and "..".
bool samePath (const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace qv
