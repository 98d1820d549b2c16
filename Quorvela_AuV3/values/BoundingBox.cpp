/*
 * Encloses the four placed corners of a box in an axis-aligned rectangle and converts the corners
 * and origin to and from JSON. One key table drives both directions, so the written and the read
 * keys cannot drift apart.
 */
#include "values/BoundingBox.h"

#include "platform/coding/JsonSchema.h"

#include <algorithm>

namespace qv {

namespace {

// The corners in coding order, with their keys.
struct CornerKey
{
    std::string_view name;
    Point BoundingBox::*member;
};

constexpr std::array<CornerKey, 5> pointKeys { {
    { "p1", &BoundingBox::p1 },
    { "p2", &BoundingBox::p2 },
    { "p3", &BoundingBox::p3 },
    { "p4", &BoundingBox::p4 },
    { "origin", &BoundingBox::origin },
} };

} // namespace

void BoundingBox::updateRect() noexcept
{
    // With the default origin (0, 1), p1 (0, 0) lands on (0, 1) and p3 (1, 1) on (1, 0), so a new
    // box gets the rectangle x 0, y 0, width 1, height 1.
    const auto place = [this] (const Point& corner) {
        return Point { origin.x + corner.x, 2.0 - origin.y - corner.y };
    };
    bounds = boundingRect ({ place (p1), place (p2), place (p3), place (p4) });
}

Rect BoundingBox::boundingRect (const std::array<Point, 4>& points) noexcept
{
    // The initializer-list form of minmax returns copies, so the bindings stay valid; points that
    // share a coordinate give a width or height of 0.
    const auto [minX, maxX] = std::minmax ({ points[0].x, points[1].x, points[2].x, points[3].x });
    const auto [minY, maxY] = std::minmax ({ points[0].y, points[1].y, points[2].y, points[3].y });
    return { minX, minY, maxX - minX, maxY - minY };
}

//==============================================================================
Json JsonCoder<BoundingBox>::encode (const BoundingBox& box)
{
    // A coordinate that is not finite is written as the same corner's in a new box.
    const BoundingBox defaults;
    Json object = Json::object();
    for (const auto& key : pointKeys)
    {
        const auto& corner = box.*key.member;
        const auto& fallback = defaults.*key.member;
        object[std::string (key.name)] = Json::array ({ encodeFinite (corner.x, fallback.x, key.name),
                                                        encodeFinite (corner.y, fallback.y, key.name) });
    }
    return object;
}

BoundingBox JsonCoder<BoundingBox>::decode (const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unwrapped.
    requireObject (json, path);

    BoundingBox box;
    decodeGuarded<JsonCoder<BoundingBox>> (path, [&] {
        for (const auto& key : pointKeys)
            box.*key.member = decodeMember<Point> (json, key.name, path);
    });
    // The constructor enclosed the default corners, so without this the box would keep their
    // rectangle.
    box.updateRect();
    return box;
}

} // namespace qv
