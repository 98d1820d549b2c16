/*
 * Implements a named macro value that tells its subscribers of changes and goes to and from JSON.
 * Every change passes through the setters, which store first and emit afterwards.
 */
#include "values/ModMacro.h"

#include <cmath>

namespace qv {

ModMacro::ModMacro (std::string macroName)
    : identity (Uuid::random())
{
    setName (std::move (macroName));
}

void ModMacro::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    // Both copies are written before the signal, so a slot reads the new value from either;
    // relaxed order is enough because no other data depends on this float.
    current = newValue;
    rendered.store (newValue, std::memory_order_relaxed);
    changed.emit();
}

void ModMacro::setName (std::string newName)
{
    label = std::move (newName);
    changed.emit();
}

Subscription ModMacro::subscribe (std::function<void()> slot) const
{
    return changed.connect (std::move (slot));
}

Json JsonCoder<ModMacro>::encode (const ModMacro& macro)
{
    Json object = Json::object();
    object["name"] = macro.name();
    object["value"] = toJson (macro.value());
    return object;
}

void JsonCoder<ModMacro>::decodeInto (ModMacro& macro, const Json& json, const CodingPath& path)
{
    macro.setName (decodeMember<std::string> (json, "name", path));
    macro.setValue (decodeMember<float> (json, "value", path));
}

} // namespace qv
