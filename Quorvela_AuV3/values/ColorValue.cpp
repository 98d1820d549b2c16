/*
 * Turns three separately modulated float values into one RGB colour. Each render pass first
 * converts what the previous pass left in them, then updates them for the current frame. A changed
 * result is cached for the render side and posted as a copy to the main thread, which publishes
 * it. Setting a colour runs the other way: RGB is split into the three components, which then move
 * through their own control path.
 */
#include "values/ColorValue.h"

#include "platform/Console.h"
#include "platform/Hashing.h"
#include "platform/dispatch/MainQueue.h"
#include "values/FloatValue.h"

#include <array>
#include <utility>

namespace qv {

namespace {

constexpr float initialComponent = 0.5f;

} // namespace

ColorValue::ColorValue()
    : hue (FloatValue::make (initialComponent)),
      saturation (FloatValue::make (initialComponent)),
      brightness (FloatValue::make (initialComponent))
{
}

std::shared_ptr<ColorValue> ColorValue::make (float red, float green, float blue)
{
    auto colour = std::make_shared<ColorValue>();
    // Pure red (1, 0, 0) becomes h 0, s 1, v 1; any grey gets h 0 and s 0, so its hue control
    // moves to 0 too.
    const HSV target = rgbToHSV ({ red, green, blue });

    // As if a control moved them: the control path carries each value to the render side.
    MainQueue::shared().post ([weak = std::weak_ptr<ColorValue> (colour), target]
    {
        if (const auto self = weak.lock())
        {
            self->hue->setValueFromControl (target.h);
            self->saturation->setValueFromControl (target.s);
            self->brightness->setValueFromControl (target.v);
        }
    });
    return colour;
}

bool ColorValue::isMapped() const noexcept
{
    return hue->map().has_value() || saturation->map().has_value() || brightness->map().has_value();
}

Subscription ColorValue::subscribe (std::function<void()> slot) const
{
    return changed.connect (std::move (slot));
}

void ColorValue::render (const TrackModulation* track, const ProjectModulation* project)
{
    // Must come before the three updates: after them, the cache would take this frame's values and
    // lose its one-pass lag.
    updateCachedColor();
    hue->update (track, project);
    saturation->update (track, project);
    brightness->update (track, project);
}

void ColorValue::updateCachedColor()
{
    const HSV current { hue->renderedValue(), saturation->renderedValue(), brightness->renderedValue() };
    // The caches start at h, s, v 0 with black, so a colour first rendered at exactly 0, 0, 0
    // posts nothing.
    if (current == cachedHSV)
        return;

    cachedHSV = current;
    // For h, s, v at 0.5 this gives (0.25, 0.5, 0.5): six times the hue is sector 3 with no
    // remainder.
    cachedColor = hsvToRGB (current);

    // The render side's view of the mappings: the main side's own fields belong to the main thread.
    const bool mapped = hue->renderSideIsMapped() || saturation->renderSideIsMapped()
                        || brightness->renderSideIsMapped();
    MainQueue::shared().post ([weak = weak_from_this(), shown = cachedColor, mapped]
    {
        if (const auto self = weak.lock())
        {
            self->shownColor.set (shown);
            // A mapped colour can change on every pass, so it updates just the published colour;
            // emitting as well could make whole-object observers redraw at the render rate.
            if (! mapped)
                self->changed.emit();
        }
    });
}

std::size_t ColorValue::hashValue() const noexcept
{
    std::size_t seed = 0;
    seed = combineHash (seed, hue->hashValue());
    seed = combineHash (seed, saturation->hashValue());
    return combineHash (seed, brightness->hashValue());
}

bool ColorValue::operator== (const ColorValue& other) const noexcept
{
    return *hue == *other.hue && *saturation == *other.saturation && *brightness == *other.brightness;
}

//==============================================================================
Json JsonCoder<ColorValue>::encode (const ColorValue& value)
{
    Json object = Json::object();
    object["h"] = JsonCoder<FloatValue>::encode (value.h());
    object["s"] = JsonCoder<FloatValue>::encode (value.s());
    object["v"] = JsonCoder<FloatValue>::encode (value.v());
    return object;
}

void JsonCoder<ColorValue>::decodeInto (ColorValue& value, const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unchanged.
    requireObject (json, path);

    // A broken component ends decoding without failing the colour: what was read stays.
    const std::array<std::pair<std::string_view, std::shared_ptr<FloatValue>*>, 3> components { {
        { "h", &value.hue }, { "s", &value.saturation }, { "v", &value.brightness } } };
    for (const auto& [key, component] : components)
    {
        // Success swaps in a new float value object, so a reference taken earlier from h(), s() or
        // v() must not be relied on afterwards. If "s" fails, h is the decoded one while s and v
        // keep the objects they had.
        try
        {
            *component = decodeMember<std::shared_ptr<FloatValue>> (json, key, path);
        }
        catch (const DecodingError&)
        {
            consoleLine (errorLine);
            return;
        }
    }
}

} // namespace qv
