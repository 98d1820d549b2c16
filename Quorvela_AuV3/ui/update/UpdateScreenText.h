#pragma once

#include "online/PayloadGlobalData.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The texts of the update screens and the plain functions that compose them. Stateless.
namespace UpdateScreenText {

inline constexpr const char* lockedTitle = "Version not supported";
inline constexpr const char* lockedMessage = "End of life support is reached for current version.";
inline constexpr const char* downloadLatest = "Download latest version";
inline constexpr const char* exitApp = "Exit";
inline constexpr const char* sheetTitle = "New version of Quorvela available";
inline constexpr const char* releaseNotesHeading = "Release Notes:";
inline constexpr const char* notesWhenAbsent = "- New bugfix\n- Other cool stuff";
inline constexpr const char* errorHeading = "Error:";
inline constexpr const char* downloadManually = "Download Manually";
inline constexpr const char* skip = "Skip";
inline constexpr const char* update = "Update";
inline constexpr const char* retry = "Retry";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* restart = "Restart Quorvela";

// "Version <latest> is available. \nYou're currently on <running>".
std::string versionText (std::string_view latest, std::string_view running);
// The notes, or the stand-in lines when there are none.
std::string releaseNotes (const std::optional<std::string>& notes);
// "Updating... <whole percent>%": the progress times 100, cut toward zero.
std::string updatingCaption (double progress);
// The record's package address when it forms a URL (a scheme, "://", something after it, no
// blanks or control characters); none otherwise.
std::optional<std::string> packageAddress (const std::optional<PayloadGlobalData>& data);

} // namespace UpdateScreenText

} // namespace qv
