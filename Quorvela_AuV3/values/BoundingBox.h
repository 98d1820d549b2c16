#pragma once

#include "platform/coding/JsonCoder.h"
#include "values/Geometry.h"

#include <array>
#include <string_view>

namespace qv {

// Four corners of a quadrilateral and an origin, with the axis-aligned rectangle around the
// placed corners. Plain data owned by whoever holds the box; any one thread at a time.
class BoundingBox
{
public:
    Point p1 { 0.0, 0.0 };
    Point p2 { 1.0, 0.0 };
    Point p3 { 1.0, 1.0 };
    Point p4 { 0.0, 1.0 };
    // Added to every corner when the corners are placed.
    Point origin { 0.0, 1.0 };

    BoundingBox() { updateRect(); }

    // The rectangle around the placed corners, as updateRect last computed it.
    const Rect& rect() const noexcept { return bounds; }

    // Places each corner at (origin.x + x, 2 - origin.y - y), mirroring the vertical axis about 1,
    // and encloses the four placed corners. Run it after changing a corner or the origin.
    void updateRect() noexcept;

    // The smallest rectangle holding the four points.
    static Rect boundingRect (const std::array<Point, 4>& points) noexcept;

private:
    Rect bounds;
};

// {"p1", "p2", "p3", "p4", "origin"}, each [x, y], all required; the rectangle is recomputed, never
// read. A failure inside prints "Errror" and the error and throws "Wrong typ"; a value that is no
// object fails as it is. Stateless; any thread.
template <>
struct JsonCoder<BoundingBox>
{
    static constexpr std::string_view mismatchDescription = "Wrong typ";
    static constexpr std::string_view consoleTag = "Errror";

    static Json encode (const BoundingBox& box);
    static BoundingBox decode (const Json& json, const CodingPath& path);
};

} // namespace qv
