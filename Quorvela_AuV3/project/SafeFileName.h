#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// Text from outside (a chain name, a mapping name, a favourite id) reduced to one safe file name:
// separators and control characters become "_", "." and ".." become underscores, an empty
// name becomes the fallback, and a long name is cut on a character boundary so that a "-<n>"
// suffix and an extension still fit in a file name.
std::string safeFileName (std::string_view name, std::string_view fallback);

// folder / (the safe form of name + extension): a file directly inside the folder, whatever
// the name holds.
std::filesystem::path fileInFolder (const std::filesystem::path& folder, std::string_view name,
                                    std::string_view extension, std::string_view fallback);

} // namespace qv
