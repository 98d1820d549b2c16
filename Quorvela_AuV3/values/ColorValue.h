#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/Signal.h"
#include "values/ColorConversion.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace qv {

class FloatValue;
class ProjectModulation;
class TrackModulation;

// A colour parameter made of three modulatable float values, hue, saturation and value, with the
// RGB they convert to. The float values carry their own main and render sides; the caches are
// written only on the render queue, the published colour only on the main thread. Held by
// std::shared_ptr.
class ColorValue final : public std::enable_shared_from_this<ColorValue>
{
public:
    // h, s and v at 0.5, caches black: the state decoding starts from.
    ColorValue();

    // A colour value that moves h, s and v to the given colour on the main thread's next turn,
    // through the float values' control path. Until then they stay at 0.5.
    static std::shared_ptr<ColorValue> make (float red, float green, float blue);

    ColorValue (const ColorValue&) = delete;
    ColorValue& operator= (const ColorValue&) = delete;

    FloatValue& h() const noexcept { return *hue; }
    FloatValue& s() const noexcept { return *saturation; }
    FloatValue& v() const noexcept { return *brightness; }

    // True when at least one of h, s, v follows a modulation source. Main thread.
    bool isMapped() const noexcept;

    //==============================================================================
    // Main thread.

    // The cached RGB as the editors show it; follows the render side one main-queue hop behind.
    const Published<RGB>& color() const noexcept { return shownColor; }

    // Announced after a publication of an unmapped colour, so whole-object observers redraw.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

    //==============================================================================
    // Render queue only.

    // The per-frame pass: caches from the previous pass's rendered values, then h, s and v
    // brought to this frame's values. What a shader or light receives lags by one pass.
    void render (const TrackModulation* track, const ProjectModulation* project);

    // Rebuilds the caches and publishes the colour when a rendered value changed (exact
    // comparison); otherwise costs three comparisons.
    void updateCachedColor();

    // The rendered h, s, v the caches were last built from.
    HSV cachedValues() const noexcept { return cachedHSV; }
    // What an effect's shader and a scene light receive, with alpha 1.
    RGB cachedRGB() const noexcept { return cachedColor; }

    //==============================================================================
    // Combines the hashes of h, s and v in this order.
    std::size_t hashValue() const noexcept;
    // h, s and v compared as float values: what the hash combines.
    bool operator== (const ColorValue& other) const noexcept;

private:
    friend struct JsonCoder<ColorValue>;

    std::shared_ptr<FloatValue> hue;
    std::shared_ptr<FloatValue> saturation;
    std::shared_ptr<FloatValue> brightness;

    Published<RGB> shownColor;
    HSV cachedHSV;
    RGB cachedColor;

    mutable Signal<> changed;
};

// {"h", "s", "v"}, each a float value object. Decoding replaces the defaults in that order; the
// first that fails prints "Error decoding" and ends decoding without an error, keeping what was
// read. A value that is no object fails as it is. Main thread.
template <>
struct JsonCoder<ColorValue>
{
    static constexpr std::string_view errorLine = "Error decoding";

    static Json encode (const ColorValue& value);
    static void decodeInto (ColorValue& value, const Json& json, const CodingPath& path);
};

} // namespace qv
