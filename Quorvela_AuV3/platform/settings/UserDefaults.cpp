/*
 * Turns a suite name into a JSON file path and serves typed look-ups from that file. The typed
 * getters go through value(), which goes through read(), so no parsed copy is kept between calls.
 * setValue() runs the same read, changes one key and writes the whole document back.
 */
#include "platform/settings/UserDefaults.h"

#include "platform/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/files/AtomicFile.h"

#include <mutex>

namespace qv {

namespace {

// Writes of one process go one at a time, so no change is lost between read and write.
std::mutex& writeMutex()
{
    static std::mutex mutex;
    return mutex;
}

constexpr JsonLimits defaultsLimits { 4u * 1024u * 1024u, 16 };

} // namespace

UserDefaults::UserDefaults (std::string suiteName) : suite (std::move (suiteName)) {}

std::filesystem::path UserDefaults::file() const
{
    return AppFolders::applicationSupport() / (suite + ".json");
}

Json UserDefaults::read() const
{
    std::error_code error;
    const auto path = file();
    // With the error_code overload a failed check does not throw; it answers false and so yields
    // an empty object too.
    if (! std::filesystem::exists (path, error))
        return Json::object();
    try
    {
        auto document = parseJson (readWholeFile (path), defaultsLimits);
        // Callers look up and assign by key, so a document that parses to an array or a number is
        // swapped for an empty object.
        return document.is_object() ? document : Json::object();
    }
    catch (const std::exception&)
    {
        return Json::object();
    }
}

std::optional<Json> UserDefaults::value (std::string_view key) const
{
    const auto document = read();
    const auto found = document.find (std::string (key));
    // Storing null under a key therefore makes it read as absent, though the key stays in the
    // file.
    if (found == document.end() || found->is_null())
        return std::nullopt;
    return *found;
}

bool UserDefaults::boolValue (std::string_view key) const
{
    const auto stored = value (key);
    return stored.has_value() && stored->is_boolean() && stored->get<bool>();
}

std::optional<std::vector<std::string>> UserDefaults::stringList (std::string_view key) const
{
    const auto stored = value (key);
    if (! stored.has_value() || ! stored->is_array())
        return std::nullopt;
    std::vector<std::string> list;
    for (const auto& entry : *stored)
    {
        // One entry of another type rejects the whole list: ["a", 1] gives none, while [] gives an
        // empty list.
        if (! entry.is_string())
            return std::nullopt;
        list.push_back (entry.get<std::string>());
    }
    return list;
}

bool UserDefaults::setValue (std::string_view key, Json newValue)
{
    const std::lock_guard lock (writeMutex());
    // Read under the lock, so the other keys written back include what earlier writers in this
    // process stored.
    auto document = read();
    document[std::string (key)] = std::move (newValue);
    try
    {
        std::error_code ignored;
        std::filesystem::create_directories (file().parent_path(), ignored);
        writeFileAtomically (file(), prettyJson (document));
        return true;
    }
    catch (const std::exception& error)
    {
        consoleLine ("Could not write " + file().string() + ": " + error.what());
        return false;
    }
}

} // namespace qv
