/*
 * Handles the settings, observers, identity and JSON form of a shaping stage. A setter changes the
 * published record and announces it, then queues a block that updates the render record, derives
 * the widths and runs a pass. When a pass changes the output while someone observes, the
 * main-thread relay carries the news back and ends in the same announcement the setters make.
 * Decoding bypasses the queue and fills both sides itself, which relies on the value not being
 * shared yet.
 */
#include "values/MinMaxValue.h"

#include "platform/Hashing.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "values/HashedFloat.h"
#include "values/MainThreadRelay.h"
#include "values/ValuePool.h"

#include <cmath>

namespace qv {

namespace {

// Keeps the divisor of the threshold window non-zero when both edges are equal.
constexpr float windowEpsilon = 1e-7f;

struct MinMaxValueCoding
{
    static constexpr std::string_view mismatchDescription = "Wrong type for MINMAX";
    static constexpr std::string_view consoleTag = "MINMAX Decode Error";
};

} // namespace

MinMaxValue::MinMaxValue()
    : offFrame (std::make_unique<OffFrame>())
{
    // Replaces the record's plain defaults, so the window width includes its epsilon before the
    // first pass.
    takeRenderSettings();
}

std::shared_ptr<MinMaxValue> MinMaxValue::make()
{
    return makePooled<MinMaxValue>();
}

void MinMaxValue::setMinValue (float newValue)    { setSetting (&Settings::minValue, newValue); }
void MinMaxValue::setMaxValue (float newValue)    { setSetting (&Settings::maxValue, newValue); }
void MinMaxValue::setTresholdMin (float newValue) { setSetting (&Settings::tresholdMin, newValue); }
void MinMaxValue::setTresholdMax (float newValue) { setSetting (&Settings::tresholdMax, newValue); }
void MinMaxValue::setOffset (float newValue)      { setSetting (&Settings::offset, newValue); }
void MinMaxValue::setSmoothRise (float newValue)  { setSetting (&Settings::smoothRise, newValue); }
void MinMaxValue::setSmoothFall (float newValue)  { setSetting (&Settings::smoothFall, newValue); }

void MinMaxValue::setSetting (float Settings::*field, float newValue)
{
    if (! std::isfinite (newValue))
        return;

    offFrame->published.*field = newValue;
    announce();
    // The new value travels in the capture, so the block does not read a published field the main
    // thread may be writing. If no shared pointer holds the object, the lock fails and the render
    // side keeps its old setting.
    renderQueue().async ([weak = weak_from_this(), field, newValue]
    {
        if (const auto self = weak.lock())
        {
            self->offFrame->renderSettings.*field = newValue;
            // Must precede the pass, which reads the derived widths and not renderSettings.
            self->takeRenderSettings();
            self->renderValue();
        }
    });
}

void MinMaxValue::setSmoothingActive (bool shouldSmooth)
{
    smoothing.store (shouldSmooth, std::memory_order_relaxed);
    announce();
}

void MinMaxValue::setInvertValue (bool shouldInvert)
{
    inverted.store (shouldInvert, std::memory_order_relaxed);
    announce();
    renderQueue().async ([weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->renderValue();
    });
}

float MinMaxValue::activeTresholdOutput() const noexcept
{
    // Undoes the window scaling: with edges 0.2 and 0.6, a thresholded 0.5 gives 0.2 + 0.5 * 0.4 =
    // 0.4.
    return detail::clampUnit (offFrame->published.tresholdMin + tresholdOutput() * (offFrame->published.tresholdMax - offFrame->published.tresholdMin));
}

Subscription MinMaxValue::subscribe (std::function<void()> slot) const
{
    // Counts the observers, so the pass tells the main side of new outputs only while one listens.
    struct Observation
    {
        Subscription connection;
        std::weak_ptr<const MinMaxValue> owner;

        // Balances the increment made below. An owner that was never counted, or is already
        // destroyed, fails to lock, so the counter is left alone.
        ~Observation()
        {
            if (const auto value = owner.lock())
                value->observers.fetch_sub (1, std::memory_order_relaxed);
        }
    };

    // Filled in place: a copy going away would count the observer out.
    auto observation = std::make_shared<Observation>();
    observation->connection = offFrame->changed.connect (std::move (slot));
    // Held weakly, so a subscription does not keep the value alive.
    observation->owner = weak_from_this();
    // A value no shared pointer holds cannot be reached from the main queue, so it counts no one.
    if (! observation->owner.expired())
        observers.fetch_add (1, std::memory_order_relaxed);
    return Subscription (std::move (observation));
}

// The output is part of the hash, so a pass can change it; do not keep a value as a key in a
// hashed container while passes run.
std::size_t MinMaxValue::hashValue() const noexcept
{
    const float output = readOutputValue();
    const float shown = output == 0.0f ? 0.0f : output;
    return combineHashOf (std::hash<Uuid>() (offFrame->identity), shown);
}

bool MinMaxValue::operator== (const MinMaxValue& other) const noexcept
{
    return offFrame->identity == other.offFrame->identity && sameHashedFloat (readOutputValue(), other.readOutputValue());
}

// Must run after each change of renderSettings. A range from 0.8 down to 0.2 gives a width of
// -0.6, so a thresholded 0.5 maps to 0.5. With both edges at 0.5 the window is about 1e-7 wide and
// acts as a step: input 0.4 gives 0 and 0.6 gives 1.
void MinMaxValue::takeRenderSettings() noexcept
{
    const auto& settings = offFrame->renderSettings;
    render.minValue = settings.minValue;
    render.rangeWidth = settings.maxValue - settings.minValue;
    render.tresholdMin = settings.tresholdMin;
    render.windowWidth = settings.tresholdMax - settings.tresholdMin + windowEpsilon;
    render.offset = settings.offset;
    render.smoothRise = settings.smoothRise;
    render.smoothFall = settings.smoothFall;
}

void MinMaxValue::tellObservers()
{
    // The lambda captures nothing because the relay takes a plain function pointer; the object
    // comes back through the untyped target.
    MainThreadRelay::shared().add (offFrame->showTicket, *this, [] (void* target)
    {
        static_cast<MinMaxValue*> (target)->announce();
    });
}

} // namespace qv

namespace qv {

Json JsonCoder<MinMaxValue>::encode (const MinMaxValue& value)
{
    // Taken from the published side, so a setter's change is saved even if the render queue has
    // not applied it yet. The output and the smoothing state are not saved.
    const auto& settings = value.offFrame->published;
    const MinMaxValue::Settings defaults;
    Json object = Json::object();
    object["min_value"] = encodeFinite (settings.minValue, defaults.minValue, "min_value");
    object["max_value"] = encodeFinite (settings.maxValue, defaults.maxValue, "max_value");
    object["treshold_min"] = encodeFinite (settings.tresholdMin, defaults.tresholdMin, "treshold_min");
    object["treshold_max"] = encodeFinite (settings.tresholdMax, defaults.tresholdMax, "treshold_max");
    object["invert_value"] = value.invertValue();
    object["smoothing_active"] = value.smoothingActive();
    object["smooth_rise"] = encodeFinite (settings.smoothRise, defaults.smoothRise, "smooth_rise");
    object["smooth_fall"] = encodeFinite (settings.smoothFall, defaults.smoothFall, "smooth_fall");
    object["offset"] = encodeFinite (settings.offset, defaults.offset, "offset");
    object["id"] = toJson (value.offFrame->identity);
    return object;
}

void JsonCoder<MinMaxValue>::decodeInto (MinMaxValue& value, const Json& json, const CodingPath& path)
{
    // Anything but an object is the caller's error, passed on as it is.
    requireObject (json, path);

    decodeGuarded<MinMaxValueCoding> (path, [&] {
        auto& settings = value.offFrame->published;
        // Without a stored id, the random one from construction stays.
        if (auto id = decodeMemberIfPresent<Uuid> (json, "id", path))
            value.offFrame->identity = *id;
        // Fields are filled as they decode, so a throw further down leaves the earlier ones
        // already changed.
        settings.minValue = decodeMember<float> (json, "min_value", path);
        settings.maxValue = decodeMember<float> (json, "max_value", path);
        settings.tresholdMin = decodeMember<float> (json, "treshold_min", path);
        settings.tresholdMax = decodeMember<float> (json, "treshold_max", path);
        value.inverted = decodeMemberIfPresent<bool> (json, "invert_value", path).value_or (false);
        settings.offset = decodeMemberIfPresent<float> (json, "offset", path).value_or (0.0f);
        value.smoothing = decodeMemberIfPresent<bool> (json, "smoothing_active", path).value_or (false);
        settings.smoothRise = decodeMemberIfPresent<float> (json, "smooth_rise", path).value_or (0.5f);
        settings.smoothFall = decodeMemberIfPresent<float> (json, "smooth_fall", path).value_or (0.5f);
    });

    // Nobody else holds the value yet: its render side starts from the decoded settings, and
    // its first pass runs here, on the decoding thread.
    value.render = {};
    value.offFrame->showTicket = 0;
    // Also brings over the smoothing rates, which start at 0 on the render side of a new value.
    value.offFrame->renderSettings = value.offFrame->published;
    // Comes after the reset above, which would otherwise wipe the derived widths.
    value.takeRenderSettings();
    // Calls the bare pass, since renderValue could reach the relay, which belongs to the render
    // queue. The input is 0 after the reset, so without inversion or offset, and with a window
    // starting at 0, a minimum of 0.3 gives output 0.3.
    value.shape();
    value.latestOutput.store (value.render.outputValue, std::memory_order_relaxed);
}

} // namespace qv
