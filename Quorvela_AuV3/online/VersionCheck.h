#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The running program's version, dotted numbers, as the build declares it.
std::string_view runningVersion() noexcept;

// Whether the remote version text names a newer version than the running one. Components are
// split at every "." and compared as numbers from the left; a component that is not wholly a
// C-locale number (leading white space, trailing letters, empty, missing) counts as 0. Prints
// each step of the comparison on the console.
bool isRemoteVersionNewer (std::string_view remote, std::string_view running);
bool isRemoteVersionNewer (std::string_view remote);

// The pieces of the comparison, for its console lines.
std::vector<std::string> versionComponents (std::string_view version);
double versionComponentValue (std::string_view component);
// A double as the console lines write it: 1.0, 0.5, 1e+16.
std::string consoleNumber (double value);

} // namespace qv
