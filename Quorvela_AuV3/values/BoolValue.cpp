/*
 * Keeps one on/off state in three forms: an atomic flag and a float that change together, and a
 * render copy that follows through a queue. A slot therefore sees the new flag and float while the
 * render copy may still hold the old state.
 */
#include "values/BoolValue.h"

#include "platform/Hashing.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/RenderQueue.h"

namespace qv {

namespace {

struct BoolValueCoding
{
    static constexpr std::string_view mismatchDescription = "Wrong type for BoolValue";
    static constexpr std::string_view consoleTag = "se";
};

} // namespace

BoolValue::BoolValue (bool initiallyOn)
    : identity (Uuid::random()), on (initiallyOn), asFloat (initiallyOn ? 1.0f : 0.0f), renderOn (initiallyOn)
{
}

void BoolValue::setIsOn (bool shouldBeOn)
{
    on.store (shouldBeOn, std::memory_order_relaxed);
    asFloat = shouldBeOn ? 1.0f : 0.0f;
    changed.emit();

    // Needs a value held by a shared_ptr: otherwise the weak reference is empty and the render
    // copy keeps its old state.
    renderQueue().async ([weak = weak_from_this(), shouldBeOn]
    {
        if (const auto self = weak.lock())
            self->renderOn = shouldBeOn;
    });
}

void BoolValue::setAllSides (bool state) noexcept
{
    on.store (state, std::memory_order_relaxed);
    asFloat = state ? 1.0f : 0.0f;
    renderOn = state;
}

Subscription BoolValue::subscribe (std::function<void()> slot) const
{
    return changed.connect (std::move (slot));
}

std::size_t BoolValue::hashValue() const noexcept
{
    return combineHashOf (std::hash<Uuid>() (identity), isOn());
}

Json JsonCoder<BoolValue>::encode (const BoolValue& value)
{
    Json object = Json::object();
    object["is_on"] = value.isOn();
    return object;
}

void JsonCoder<BoolValue>::decodeInto (BoolValue& value, const Json& json, const CodingPath& path)
{
    // Read before anything is written, so a failed decode leaves the value's id and state as they
    // were.
    const bool state = decodeGuarded<BoolValueCoding> (path, [&] {
        return decodeMember<bool> (json, "is_on", path);
    });
    value.identity = Uuid::random();
    value.setAllSides (state);
}

} // namespace qv
