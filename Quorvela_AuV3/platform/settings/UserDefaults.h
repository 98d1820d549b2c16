#pragma once

#include "platform/coding/Json.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A suite of user defaults: one JSON object in <application support>/<suite>.json, read at every
// call and replaced atomically on every write, so two instances and the companion sender see one
// another's changes. The standard suite is "userDefaults". A file that cannot be read counts as
// empty; a write that fails is reported and returns false. Any thread.
class UserDefaults
{
public:
    explicit UserDefaults (std::string suiteName = "userDefaults");

    static UserDefaults standard() { return UserDefaults(); }

    std::filesystem::path file() const;

    // The stored value, or none when absent or null.
    std::optional<Json> value (std::string_view key) const;
    // false when absent or not a Boolean.
    bool boolValue (std::string_view key) const;
    // none when absent or not a list of texts.
    std::optional<std::vector<std::string>> stringList (std::string_view key) const;

    bool setValue (std::string_view key, Json newValue);

private:
    Json read() const;

    std::string suite;
};

} // namespace qv
