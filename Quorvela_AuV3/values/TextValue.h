#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/Signal.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// A free text an effect parameter holds: edited and saved, never sent to the shader.
// Main thread only. Held by std::shared_ptr; made by decoding a parameter's value.
class TextValue
{
public:
    TextValue() = default;

    TextValue (const TextValue&) = delete;
    TextValue& operator= (const TextValue&) = delete;

    // Identity; saved with the text.
    const Uuid& id() const noexcept { return identity; }

    const Published<std::string>& value() const noexcept { return text; }
    void setValue (std::string newText) { text.set (std::move (newText)); }

    // What the editor calls: publishes the text, then announces a change of the whole object.
    void editValue (std::string newText);
    // Emitted after every edit through editValue.
    Signal<>& objectChanged() noexcept { return changed; }

    // Text values are equal when their texts are; the id plays no part in either.
    std::size_t hashValue() const noexcept;
    friend bool operator== (const TextValue& a, const TextValue& b) noexcept { return a.text.get() == b.text.get(); }

private:
    friend struct JsonCoder<TextValue>;

    Uuid identity = Uuid::random();
    Published<std::string> text;
    Signal<> changed;
};

// {"value", "id"}: "value" required, "id" optional (a new UUID when absent). A failure inside
// prints "Errror" and the error and throws "Wrong type for Text"; a value that is no object
// fails as it is. Stateless; the main thread decodes.
template <>
struct JsonCoder<TextValue>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Text";
    static constexpr std::string_view consoleTag = "Errror";

    static Json encode (const TextValue& value);
    static void decodeInto (TextValue& value, const Json& json, const CodingPath& path);
};

} // namespace qv
