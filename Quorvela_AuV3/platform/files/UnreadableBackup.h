#pragma once

#include "platform/Result.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace qv {

// Keeping a file or package that could not be read before anything replaces it. The backup lies
// beside it as "<stem> (unreadable 2026-12-16 05-10-00 UTC)<extension>" (the time of `now`),
// with "-1", "-2", ... before the extension when that name is taken, so an earlier backup is
// never overwritten and a package backup still opens as a package.

// The backup name for a time and a try: 0 is the plain name, n adds "-n".
std::string unreadableBackupName (const std::filesystem::path& item, std::chrono::system_clock::time_point now,
                                  int attempt);

// Moves the item aside and gives the backup's path; throws FileError when it cannot be moved,
// and then it stays where it was.
std::filesystem::path keepUnreadableFile (const std::filesystem::path& item,
                                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Copies the item (a folder with all it holds, links as links) and gives the copy's path, or the
// reason when nothing could be copied. A backup beside it that already holds the same content is
// kept once: its path is the result and no second copy is made.
Result<std::filesystem::path, std::string> keepUnreadableCopy (const std::filesystem::path& item,
                                                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

} // namespace qv
