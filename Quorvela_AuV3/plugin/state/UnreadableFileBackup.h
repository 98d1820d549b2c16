#pragma once

#include <chrono>
#include <filesystem>

namespace qv {

// Moves a file that could not be used aside before anything replaces it: renamed within its
// folder to "<name>.unreadable-<YYYYMMDD>-<HHMMSS>" (UTC at `now`), with "-2", "-3", ... added
// when that name is taken, so an earlier backup is never overwritten. Returns the backup's path;
// throws FileError when the file cannot be moved, and then it stays where it was.
std::filesystem::path keepUnreadableFile (const std::filesystem::path& file,
                                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

} // namespace qv
