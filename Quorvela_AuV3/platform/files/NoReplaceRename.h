#pragma once

#include <filesystem>
#include <system_error>

namespace qv {

// Renames an item only while the new name is free: an entry someone placed there in the meantime
// is never replaced (file_exists instead). On a file system without the no-replace rename a file
// is hard-linked then unlinked, and anything else is checked then renamed. Gives the error, or
// none; a move across file systems gives EXDEV.
std::error_code renameWithoutReplacing (const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace qv
