/*
 * Decides whether a project differs from its copy on disk by turning both into JSON through the
 * same encoder and parser and walking the two trees together. hasUnsavedChanges first settles the
 * cases that need no comparison, then hands both trees to compareJSON, where an empty list of
 * lines means no changes. When the saved copy cannot be read or encoded the answer is true, so
 * doubt counts as unsaved work.
 */
#include "project/UnsavedChanges.h"

#include "platform/Console.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/ProjectPackage.h"
#include "project/ProjectSaveLocation.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace qv {

namespace {

template <std::size_t count>
bool contains (const std::array<std::string_view, count>& keys, std::string_view key)
{
    return std::find (keys.begin(), keys.end(), key) != keys.end();
}

bool ignored (std::string_view key, bool topLevel)
{
    return topLevel ? contains (unsavedComparisonIgnoredKeys, key) : contains (unsavedComparisonIgnoredNestedKeys, key);
}

// A value as the primitive line writes it: compact JSON.
std::string describe (const Json& value)
{
    // Bytes that are not valid UTF-8 are replaced instead of making dump throw, so a bad string
    // cannot stop the comparison.
    return value.dump (-1, ' ', false, Json::error_handler_t::replace);
}

// Recursive: an inner call serves only as a test for equality, since its lines are dropped and the
// outer level adds its own. For {"a":{"b":1}} against {"a":{"b":2}} the result is the one line for
// key a, while the console shows KEY b and then KEY a, because the inner call prints first.
std::vector<std::string> compare (const Json* a, const Json* b, bool topLevel)
{
    std::vector<std::string> lines;
    if (a == nullptr || b == nullptr)
        return lines;

    if (a->is_object() && b->is_object())
    {
        for (const auto& [key, value] : a->items())
        {
            if (ignored (key, topLevel))
                continue;
            const auto found = b->find (key);
            if (found == b->end())
            {
                lines.push_back ("Key '" + key + "' is new in current project.");
                continue;
            }
            if (! compare (&value, &*found, false).empty())
            {
                lines.push_back ("Key '" + key + "' has a different value.");
                consoleLine ("KEY " + key);
            }
        }
        // The first loop cannot see keys that only the saved side has, so this second pass looks
        // for them.
        for (const auto& [key, value] : b->items())
            if (! ignored (key, topLevel) && ! a->contains (key))
                lines.push_back ("Key '" + key + "' is missing in the current project.");
        return lines;
    }

    if (a->is_array() && b->is_array())
    {
        const auto count = std::max (a->size(), b->size());
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i >= a->size())
                lines.push_back ("Extra element at index " + std::to_string (i) + " in the saved project.");
            else if (i >= b->size())
                lines.push_back ("Extra element at index " + std::to_string (i) + " in the current project.");
            else if (! compare (&(*a)[i], &(*b)[i], false).empty())
                lines.push_back ("At index " + std::to_string (i) + ", the array values differ.");
        }
        return lines;
    }

    if (*a != *b)
        lines.push_back ("Primitive values differ: " + describe (*a) + " vs " + describe (*b));
    return lines;
}

// The text of the project as its encoder writes it, parsed back, so both sides pass through
// the same encoder and parser.
Json normalised (const Project& project)
{
    return parseJson (compactProjectJSON (project));
}

} // namespace

std::vector<std::string> compareJSON (const Json* current, const Json* saved)
{
    return compare (current, saved, true);
}

bool ProjectFileManager::hasUnsavedChanges (const Project& project)
{
    const auto& info = project.saveInfo().get();
    if (! info.has_value())
        return ! project.tracks().get().empty();

    const auto path = pathFromFileURL (info->url);
    if (! path.has_value())
        return true;

    if (const auto autosaveAt = autosaveLocation(); autosaveAt.has_value() && samePath (*path, *autosaveAt))
    {
        // Asking has a side effect here: a project that lives at the autosave location is written
        // on the spot, not compared.
        autosave (project);
        return false;
    }

    const auto read = readProjectPackageChecked (*path);
    if (! read && read.error().kind == PackageReadError::Kind::malformed)
        return true;

    std::optional<Json> current;
    std::optional<Json> saved;
    try
    {
        // Joins the remaining read failures to the handler below, so they are logged and give true
        // like an encoding error.
        if (! read)
            throw std::runtime_error (read.error().message);
        current = normalised (project);
        saved = normalised (*read.value());
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc is a std::exception too; without this handler, running out of memory would be
        // reported as unsaved changes.
        throw;
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Error decoding saved project: ") + error.what());
        return true;
    }

    // A side that is no object takes part as absent.
    const auto lines = compareJSON (current->is_object() ? &*current : nullptr, saved->is_object() ? &*saved : nullptr);
    if (lines.empty())
    {
        consoleLine ("The projects are identical.");
        return false;
    }
    consoleLine ("Differences found:");
    for (const auto& line : lines)
        consoleLine (line);
    return true;
}

} // namespace qv
