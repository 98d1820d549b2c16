/*
 * Decides whether one dotted version text is newer than another and traces the decision on the
 * console. Both texts are split at the dots, each piece becomes a double, and the pairs are
 * compared from the left until one differs. The locale used for the conversion is made on first
 * use and then shared by later calls.
 */
#include "online/VersionCheck.h"

#include "platform/Console.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace qv {

namespace {

// The lists in the console lines: ["2", "0", "1"].
std::string quotedList (const std::vector<std::string>& components)
{
    std::string text = "[";
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += '"';
        for (const char c : components[i])
        {
            // Escaping keeps a version text that contains a line break on a single console line.
            switch (c)
            {
                case '"':  text += "\\\""; break;
                case '\\': text += "\\\\"; break;
                case '\n': text += "\\n"; break;
                case '\r': text += "\\r"; break;
                case '\t': text += "\\t"; break;
                case '\0': text += "\\0"; break;
                default:   text += c; break;
            }
        }
        text += '"';
    }
    return text + "]";
}

// The C locale, whatever the process's locale says, so "1,5" never reads as a number.
locale_t cLocale()
{
    static const locale_t locale = ::newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}

bool beginsWithSpaceOrNul (std::string_view text)
{
    // strtod would skip leading white space and read " 1" as 1, so such a component has to be
    // caught before the conversion.
    if (text.empty())
        return false;
    const char c = text.front();
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
}

} // namespace

std::string_view runningVersion() noexcept
{
    return QV_VERSION_STRING;
}

std::vector<std::string> versionComponents (std::string_view version)
{
    // There is at least one piece: an empty text gives one empty piece, and "1." gives "1" and an
    // empty one.
    std::vector<std::string> components;
    for (;;)
    {
        const auto dot = version.find ('.');
        components.emplace_back (version.substr (0, dot));
        if (dot == std::string_view::npos)
            return components;
        version.remove_prefix (dot + 1);
    }
}

double versionComponentValue (std::string_view component)
{
    if (component.empty() || beginsWithSpaceOrNul (component))
        return 0.0;
    const std::string text (component);
    char* end = nullptr;
    // More than plain digits converts: "1e3" gives 1000 and "0x10" gives 16. For "1b" the
    // conversion stops at the b, so end falls short and the result is 0.
    const double value = ::strtod_l (text.c_str(), &end, cLocale());
    // The whole component must be the number; a NUL inside it stops the conversion short.
    if (end != text.c_str() + text.size())
        return 0.0;
    return value;
}

std::string consoleNumber (double value)
{
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";

    char buffer[64];
    const double magnitude = std::fabs (value);
    // Fixed notation is kept for zero and for magnitudes from 1e-4 to below 1e16, which bounds the
    // text's length. 1 is written "1" and then gets ".0", while 0.00005 becomes "5e-05" with no
    // suffix.
    const bool exponential = magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16);
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                       exponential ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text (buffer, result.ptr);
    if (! exponential && text.find ('.') == std::string::npos)
        text += ".0";
    return text;
}

bool isRemoteVersionNewer (std::string_view remote, std::string_view running)
{
    const auto current = versionComponents (running);
    const auto offered = versionComponents (remote);
    consoleLine ("COMPARING VERSION CURRENT: " + quotedList (current) + " with " + quotedList (offered));

    bool newer = false;
    const auto count = std::max (current.size(), offered.size());
    // With "2.0.1" running and "2.0.10" offered, two pairs tie and 1 < 10 makes the remote newer.
    // "2.1" and "2.1.0" tie throughout, so newer stays false.
    for (std::size_t i = 0; i < count; ++i)
    {
        const double c = i < current.size() ? versionComponentValue (current[i]) : 0.0;
        const double r = i < offered.size() ? versionComponentValue (offered[i]) : 0.0;
        consoleLine ("COMPARING VERSION CURRENT: " + consoleNumber (c) + " with " + consoleNumber (r));
        if (c < r)
        {
            consoleLine ("YES THE REMOTE IS NEWER \u2013 " + consoleNumber (c) + " with " + consoleNumber (r));
            newer = true;
            break;
        }
        // A larger running component settles it: with 2.0 running, an offered 1.9 stops at the
        // first pair.
        if (r < c)
            break;
    }

    consoleLine (newer ? "Remote version is newer." : "Current version is up-to-date or newer.");
    consoleLine (std::string ("COMPARING VERSION, NEWER ") + (newer ? "true" : "false"));
    return newer;
}

bool isRemoteVersionNewer (std::string_view remote)
{
    return isRemoteVersionNewer (remote, runningVersion());
}

} // namespace qv
