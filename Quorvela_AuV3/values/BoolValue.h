#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Signal.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace qv {

// An on/off parameter without modulation. isOn and its float form belong to the main thread
// (isOn is atomic, since effect inputs read it while rendering); renderValue is the render copy,
// written only by blocks on the render queue once the value is shared. Held by std::shared_ptr.
class BoolValue final : public std::enable_shared_from_this<BoolValue>
{
public:
    // Both sides start from the given state, before any queue runs.
    explicit BoolValue (bool initiallyOn = false);

    BoolValue (const BoolValue&) = delete;
    BoolValue& operator= (const BoolValue&) = delete;

    // New at construction and at decoding; never stored.
    const Uuid& id() const noexcept { return identity; }

    // Readable from any thread.
    bool isOn() const noexcept { return on.load (std::memory_order_relaxed); }
    // Main thread: the float form follows at once, the render copy through the render queue.
    void setIsOn (bool shouldBeOn);

    // 1.0 when on, 0.0 when off; in step with isOn on the setting thread.
    float floatValue() const noexcept { return asFloat; }

    // The state the render thread uses; render thread only.
    bool renderValue() const noexcept { return renderOn; }

    // The slot runs on the main thread after isOn was set.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

    // Combines id and isOn.
    std::size_t hashValue() const noexcept;
    // Compares what the hash combines.
    bool operator== (const BoolValue& other) const noexcept { return identity == other.identity && isOn() == other.isOn(); }

private:
    friend struct JsonCoder<BoolValue>;

    void setAllSides (bool state) noexcept;

    Uuid identity;
    std::atomic<bool> on;
    float asFloat;
    bool renderOn;

    mutable Signal<> changed;
};

} // namespace qv

// An object with the one key "is_on". A failure prints "se <error>" and throws typeMismatch
// "Wrong type for BoolValue".
template <>
struct qv::JsonCoder<qv::BoolValue>
{
    static Json encode (const BoolValue& value);
    // Fills a new, not yet shared value: both sides are set directly.
    static void decodeInto (BoolValue& value, const Json& json, const CodingPath& path);
};
