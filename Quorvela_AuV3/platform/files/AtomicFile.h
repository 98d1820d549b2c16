#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// Replaces the file with the given contents so that a reader, or the file after a crash,
// sees either the old contents or the new ones, never a mix: the bytes go to a temporary
// sibling, are flushed to disk, then renamed over the target. Missing parent folders are
// created. Throws FileError; on failure the old file is left as it was.
void writeFileAtomically (const std::filesystem::path& path, std::string_view contents);

// The whole file as bytes. Throws FileError.
std::string readWholeFile (const std::filesystem::path& path);

} // namespace qv
