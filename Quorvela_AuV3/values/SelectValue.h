#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The value of an ISF input that offers labelled choices: the index of the chosen one. Owned by
// the main thread; the render thread reads only the index, through an atomic copy. Held by std::shared_ptr.
class SelectValue
{
public:
    // No options and index 0: the state decoding starts from.
    SelectValue() = default;
    // The index clamped into the options, and that option's label. Needs at least one option
    // (std::invalid_argument otherwise).
    SelectValue (std::vector<std::string> options, std::int64_t selected);

    SelectValue (const SelectValue&) = delete;
    SelectValue& operator= (const SelectValue&) = delete;

    // Identity; new at every construction and decoding, never saved.
    const Uuid& id() const noexcept { return identity; }

    // Main thread: the chosen index, as stored (a decoded index may lie outside the options).
    const Published<std::int64_t>& selected() const noexcept { return selection; }
    void setSelected (std::int64_t index);

    // Any thread: the chosen index, for the render pass to send the shader.
    std::int64_t renderSelected() const noexcept { return renderSelection.load (std::memory_order_relaxed); }

    // The labels of the choices, in the order of the input's values.
    const std::vector<std::string>& options() const noexcept { return labels; }
    // The label chosen at construction or decoding; later selections leave it.
    const std::string& selectedOption() const noexcept { return chosenLabel; }

    // Combines the index, the number of options, every option and the chosen label.
    std::size_t hashValue() const noexcept;
    // Compares what the hash combines; the id plays no part.
    friend bool operator== (const SelectValue& a, const SelectValue& b) noexcept
    {
        return a.selection.get() == b.selection.get() && a.labels == b.labels && a.chosenLabel == b.chosenLabel;
    }

private:
    friend struct JsonCoder<SelectValue>;

    Uuid identity = Uuid::random();
    Published<std::int64_t> selection { 0 };
    std::atomic<std::int64_t> renderSelection { 0 };
    std::vector<std::string> labels;
    std::string chosenLabel;
};

// {"selected", "options"}. Decoding: every key optional; a missing or mistyped "selected" reads as
// 0 and missing "options" as the labels of an optional "source" (or none). A "source" that fails
// prints "se" and the error and throws "Wrong type for Select Value"; a value that is no object
// fails as it is. Stateless; the main thread decodes.
template <>
struct JsonCoder<SelectValue>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Select Value";
    static constexpr std::string_view consoleTag = "se";

    static Json encode (const SelectValue& value);
    static void decodeInto (SelectValue& value, const Json& json, const CodingPath& path);
};

} // namespace qv
