#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// Keeps a copy of a file or package that could not be read, beside it, before anything can
// replace it: "<stem> (unreadable 2026-12-16 05-10-00)<extension>", made unique when a copy of
// that name exists. Links inside are copied as links. Gives the copy's path, or none with the
// reason in error when nothing could be copied.
std::optional<std::filesystem::path> keepUnreadableCopy (const std::filesystem::path& item, std::string* error = nullptr);

// The name of that copy for a time stamp such as "2026-12-16 05-10-00".
std::string unreadableCopyName (const std::filesystem::path& item, const std::string& timeStamp);

} // namespace qv
