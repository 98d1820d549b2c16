/*
 * Builds the update screens' strings from versions, notes and progress, and checks the form of a
 * record's package address before returning it.
 */
#include "ui/update/UpdateScreenText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qv {

std::string UpdateScreenText::versionText (std::string_view latest, std::string_view running)
{
    return "Version " + std::string (latest) + " is available. \nYou're currently on " + std::string (running);
}

std::string UpdateScreenText::releaseNotes (const std::optional<std::string>& notes)
{
    return notes.value_or (notesWhenAbsent);
}

std::string UpdateScreenText::updatingCaption (double progress)
{
    // Non-finite progress is caught before the cast, which would be undefined for NaN. 0.999 gives
    // 99, so 100 appears only at full progress.
    const auto percent = std::isfinite (progress) ? static_cast<long long> (std::clamp (progress, 0.0, 1.0) * 100.0) : 0LL;
    return "Updating... " + std::to_string (percent) + "%";
}

std::optional<std::string> UpdateScreenText::packageAddress (const std::optional<PayloadGlobalData>& data)
{
    if (! data.has_value() || ! data->packageUrl.has_value())
        return std::nullopt;
    const auto& url = *data->packageUrl;
    const auto separator = url.find ("://");
    if (separator == std::string::npos || separator == 0 || separator + 3 >= url.size())
        return std::nullopt;
    const auto scheme = std::string_view (url).substr (0, separator);
    const bool schemeFits = std::isalpha (static_cast<unsigned char> (scheme.front()))
                            && std::all_of (scheme.begin(), scheme.end(), [] (char c) {
                                   return std::isalnum (static_cast<unsigned char> (c)) || c == '+' || c == '-' || c == '.';
                               });
    // The unsigned cast lets UTF-8 bytes from 0x80 up pass; as signed chars they would be negative
    // and count as blanks.
    const bool printable = std::none_of (url.begin(), url.end(), [] (char c) {
        return static_cast<unsigned char> (c) <= ' ' || c == '\x7f';
    });
    if (! schemeFits || ! printable)
        return std::nullopt;
    return url;
}

} // namespace qv
