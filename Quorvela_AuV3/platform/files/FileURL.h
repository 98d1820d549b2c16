#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The absolute, normal form of a path ("." and ".." resolved by name, links kept), without a
// final separator: "Set.qvl/" names the folder itself.
std::filesystem::path absoluteNormalPath (const std::filesystem::path& path);

// The absolute file URL of a path ("file:///tmp/My%20Set.qvl"): the absolute, normal form of the
// path with the characters a URL path cannot hold percent-encoded.
std::string fileURL (const std::filesystem::path& path);

// The path of a local file URL ("file:///..." or "file://localhost/..."), up to any query or
// fragment; none for anything else, including an encoded NUL, a bad escape or another host.
std::optional<std::filesystem::path> pathFromFileURL (std::string_view url);

} // namespace qv
