#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Signal.h"
#include "values/LFOType.h"
#include "values/TimeWrapper.h"

#include <atomic>
#include <functional>
#include <memory>

namespace qv {

class GlobalTime;

// The low-frequency oscillator of one float value: the phase of its time source scaled by its
// multiplier, through one of nine shapes. The editor sets shape, source and multiplier on the
// main thread (atomics the render pass reads); renderedValue and the sample-and-hold latch are
// written on the render thread only.
class LFOSlave : public std::enable_shared_from_this<LFOSlave>
{
public:
    explicit LFOSlave (LFOType type = LFOType::sine);

    LFOSlave (const LFOSlave&) = delete;
    LFOSlave& operator= (const LFOSlave&) = delete;

    // New for every oscillator, decoded ones included: it is not stored.
    const Uuid& id() const noexcept { return identity; }

    LFOType type() const noexcept { return shape.load (std::memory_order_relaxed); }
    TimeSource timeSource() const noexcept { return timeWrapper().source; }
    TimeMultiplier multiplier() const noexcept { return timeWrapper().multiplier; }
    // The (source, multiplier) pair the render pass reads, rebuilt by each setter below.
    TimeWrapper timeWrapper() const noexcept { return wrapper.load (std::memory_order_relaxed); }

    // Main thread; each announces the change to subscribers.
    void setType (LFOType newType);
    void setTimeSource (TimeSource newSource);
    void setMultiplier (TimeMultiplier newMultiplier);

    // Runs after every change of the shape, source or multiplier, on the main thread.
    [[nodiscard]] Subscription subscribe (std::function<void()> onChange) const;

    // The value for a frame: phase of the source (0 without a clock), times the factor, wrapped
    // to one cycle and shaped; stored in renderedValue when it differs. Render thread.
    float frameValue (const GlobalTime* clock);

    // The waveform at x in [0, 1); sample-and-hold reads and writes its latch. Render thread.
    float shapeValue (float x);

    // The latest frame's value, which sample-and-hold holds between draws. Render thread.
    float renderedValue() const noexcept { return rendered; }
    // True once a value was drawn in the current upper half of a quarter cycle. Render thread.
    bool sampledCurrent() const noexcept { return sampled; }

private:
    float sampleAndHold (float x);

    Uuid identity = Uuid::random();
    std::atomic<LFOType> shape;
    std::atomic<TimeWrapper> wrapper { TimeWrapper { TimeSource::time, TimeMultiplier::x16 } };
    float rendered = 0.0f;
    bool sampled = false;
    mutable Signal<> changed;

    static_assert (std::atomic<TimeWrapper>::is_always_lock_free);
};

// {"type", "multiplier", "time_source"}; a decoded oscillator is new apart from those three.
// Failures print "Errror <error>" and throw "Wrong type for LLFO". Stateless; any thread.
template <>
struct JsonCoder<LFOSlave>
{
    static Json encode (const LFOSlave& lfo);
    static void decodeInto (LFOSlave& lfo, const Json& json, const CodingPath& path);
};

} // namespace qv
