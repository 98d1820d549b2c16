/*
 * Builds a project's default macros, announces the summary of used sources, and converts the
 * global macros to and from JSON. Encoding writes the globals twice, under numbered keys and as
 * one list. Decoding prefers the list and falls back to the keys, so one broken macro need not
 * cost the others.
 */
#include "values/ManualModSources.h"

#include <string>

namespace qv {

namespace {

std::string numberedKey (int number)
{
    return "global" + std::to_string (number);
}

} // namespace

ManualModSources::ManualModSources()
    : colorMacro (std::make_shared<ModMacro> ("Color"))
{
    globalMacros.reserve (defaultGlobalCount);
    for (int number = 1; number <= defaultGlobalCount; ++number)
        globalMacros.push_back (std::make_shared<ModMacro> ("Global " + std::to_string (number)));
}

void ManualModSources::setHasMods (const TrackMods& mods)
{
    usedMods = mods;
    // Runs even when the new summary equals the old one, since nothing is compared here.
    changed.emit();
}

Subscription ManualModSources::subscribe (std::function<void()> slot) const
{
    return changed.connect (std::move (slot));
}

Json JsonCoder<ManualModSources>::encode (const ManualModSources& sources)
{
    const auto& globals = sources.globals();
    Json object = Json::object();
    // With three globals, just "global1" to "global3" are written; a ninth macro appears in the
    // list alone.
    for (int number = 1; number <= ManualModSources::defaultGlobalCount; ++number)
        if (static_cast<std::size_t> (number) <= globals.size())
            object[numberedKey (number)] = toJson (globals[static_cast<std::size_t> (number - 1)]);
    object["globals"] = toJson (globals);
    return object;
}

void JsonCoder<ManualModSources>::decodeInto (ManualModSources& sources, const Json& json, const CodingPath& path)
{
    requireObject (json, path);

    try
    {
        // Assigned after the whole list has decoded, so a throw leaves the current macros
        // untouched.
        sources.globalMacros = decodeMember<std::vector<std::shared_ptr<ModMacro>>> (json, "globals", path);
        return;
    }
    catch (const DecodingError&)
    {
        // Older files, or a list with a broken macro: the numbered keys take over.
    }

    std::vector<std::shared_ptr<ModMacro>> rebuilt;
    for (int number = 1; number <= ManualModSources::defaultGlobalCount; ++number)
    {
        std::shared_ptr<ModMacro> macro;
        try
        {
            macro = decodeMemberIfPresent<std::shared_ptr<ModMacro>> (json, numberedKey (number), path).value_or (nullptr);
        }
        catch (const DecodingError&)
        {
        }
        // A missing key and a failed one both fill their slot, so "global3" stays at index 2.
        rebuilt.push_back (macro != nullptr ? std::move (macro) : std::make_shared<ModMacro> (""));
    }
    sources.globalMacros = std::move (rebuilt);
}

} // namespace qv
