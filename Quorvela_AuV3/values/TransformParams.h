#pragma once

#include "platform/coding/JsonCoder.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace qv {

class BoolValue;
class FloatValue;

// The placement controls of a layer: position, size and scale as float values, and the two
// switches. A persistent record: the placement that renders comes from the transform pass's own
// parameters. The value objects carry their own thread rules; the record belongs to the main
// thread. Held by std::shared_ptr.
class TransformParams final
{
public:
    // Every float at 0.5, both switches on.
    TransformParams();

    TransformParams (const TransformParams&) = delete;
    TransformParams& operator= (const TransformParams&) = delete;

    FloatValue& x() const noexcept { return *positionX; }
    FloatValue& y() const noexcept { return *positionY; }
    FloatValue& width() const noexcept { return *sizeWidth; }
    FloatValue& height() const noexcept { return *sizeHeight; }
    // Set only here; neither saved nor hashed.
    FloatValue& scale() const noexcept { return *scaleValue; }
    BoolValue& lockedScale() const noexcept { return *lockScale; }
    BoolValue& blackEdges() const noexcept { return *edgesBlack; }

    // x, y, lockedScale, blackEdges, width, height, in this order.
    std::size_t hashValue() const noexcept;
    // The same six values compared with their own equality; scale plays no part.
    bool operator== (const TransformParams& other) const noexcept;

private:
    friend struct JsonCoder<TransformParams>;

    std::shared_ptr<FloatValue> positionX;
    std::shared_ptr<FloatValue> positionY;
    std::shared_ptr<FloatValue> sizeWidth;
    std::shared_ptr<FloatValue> sizeHeight;
    std::shared_ptr<FloatValue> scaleValue;
    std::shared_ptr<BoolValue> lockScale;
    std::shared_ptr<BoolValue> edgesBlack;
};

// Written as "x", "y", "locked_scale", "width", "height", "black_edges". The floats are required;
// a missing "locked_scale" reads as on and a missing "black_edges" as off. A failure inside prints
// "Errror <error>" and throws "Wrong typ"; a value that is no object fails as it is. Main thread.
template <>
struct JsonCoder<TransformParams>
{
    static constexpr std::string_view mismatchDescription = "Wrong typ";
    static constexpr std::string_view consoleTag = "Errror";

    static Json encode (const TransformParams& transform);
    static void decodeInto (TransformParams& transform, const Json& json, const CodingPath& path);
};

} // namespace qv
