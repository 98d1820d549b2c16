#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Signal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qv {

// A named macro knob that float values can follow. value and name belong to the setting thread
// (the main thread, or MIDI handling); the rendered copy is one atomic float, written by the
// value setter and read by the render thread, so the two sides always agree without a lock.
class ModMacro final : public std::enable_shared_from_this<ModMacro>
{
public:
    explicit ModMacro (std::string macroName = "Mod Source");

    ModMacro (const ModMacro&) = delete;
    ModMacro& operator= (const ModMacro&) = delete;

    // New with every macro; never stored.
    const Uuid& id() const noexcept { return identity; }

    // Normally 0..1, but not clamped: whatever the host, MIDI or a knob gives.
    float value() const noexcept { return current; }
    // Stores the value and its rendered copy at once; a non-finite value is refused.
    void setValue (float newValue);

    const std::string& name() const noexcept { return label; }
    void setName (std::string newName);

    // The value as the render thread reads it; any thread.
    float renderedValue() const noexcept { return rendered.load (std::memory_order_relaxed); }

    // The slot runs after value or name was set, on the setting thread.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

private:
    Uuid identity;
    float current = 0.0f;
    std::string label = "Mod Source";
    std::atomic<float> rendered { 0.0f };

    mutable Signal<> changed;
};

} // namespace qv

// An object with "name" and "value", both required and both read through the setters; a failure
// reaches the caller as the key's own error.
template <>
struct qv::JsonCoder<qv::ModMacro>
{
    static Json encode (const ModMacro& macro);
    static void decodeInto (ModMacro& macro, const Json& json, const CodingPath& path);
};
