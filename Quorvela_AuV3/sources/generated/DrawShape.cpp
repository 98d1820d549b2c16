/*
 * Turns the points or the figure of a shape into flattened outlines, transforms them, and converts
 * shapes to and from JSON. updatePath is the centre of it: it takes the base path from freePath or
 * figurePath, applies scale, shear, rotation and offset, and stores the result with its bounds. A
 * change to the points, the kind or the transform does not show in path until updatePath runs;
 * resize and decode call it themselves.
 */
#include "sources/generated/DrawShape.h"

#include "platform/coding/JsonSchema.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

PaintPoint midpoint (PaintPoint a, PaintPoint b) noexcept
{
    return { (a.x + b.x) / 2.0, (a.y + b.y) / 2.0 };
}

// The quadratic curve from the subpath's last point to the end, flattened.
void addQuadratic (PaintOutline& outline, PaintPoint control, PaintPoint end)
{
    // The outline must already hold a point, which freePath sees to. It is copied, because
    // push_back may move the storage while the loop still needs it.
    const auto start = outline.back();
    for (int i = 1; i <= DrawShape::curvePieces; ++i)
    {
        // t starts at 1/8, since the start is already in the outline, and ends at 1, where u is 0
        // and the piece lands on the end point. Halfway, at i = 4, the weights of start, control
        // and end are 0.25, 0.5 and 0.25.
        const double t = static_cast<double> (i) / DrawShape::curvePieces;
        const double u = 1.0 - t;
        outline.push_back ({ u * u * start.x + 2.0 * u * t * control.x + t * t * end.x,
                             u * u * start.y + 2.0 * u * t * control.y + t * t * end.y });
    }
}

} // namespace

ShapeRect ShapePath::bounds() const noexcept
{
    bool any = false;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (const auto& outline : subpaths)
        for (const auto& point : outline)
        {
            // The first point sets all four edges; starting from the zeros would stretch the box
            // to the origin. Points (10, 20) and (30, 50) give x 10, y 20, width 20, height 30.
            if (! any)
            {
                left = right = point.x;
                top = bottom = point.y;
                any = true;
            }
            left = std::min (left, point.x);
            right = std::max (right, point.x);
            top = std::min (top, point.y);
            bottom = std::max (bottom, point.y);
        }
    return { left, top, right - left, bottom - top };
}

DrawShape::DrawShape (PaintPoint start, DrawShapeAlgorithm kind) : points { start }, shape (kind) {}

ShapePath DrawShape::freePath() const
{
    ShapePath result;
    if (points.empty())
        return result;
    PaintOutline outline { points.front() };
    // Each point but the last is the control of a curve that ends halfway to the next, so the
    // stroke is rounded at the inner points. For (0, 0), (10, 0), (10, 10) it runs to (5, 0),
    // bends towards (10, 0) to reach (10, 5), and is closed off by the last point below.
    if (points.size() >= 3)
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            addQuadratic (outline, points[i], midpoint (points[i], points[i + 1]));
    // Two points give a plain segment. A single point stands twice, which makes a box without
    // extent.
    outline.push_back (points.back());
    result.subpaths.push_back (std::move (outline));
    return result;
}

ShapePath DrawShape::figurePath() const
{
    ShapePath result;
    if (points.empty())
        return result;
    // Only the first point counts for a figure. With (100, 100) and a half side of 40, the
    // rectangle spans (60, 60) to (140, 140).
    const auto centre = points.front();
    const double half = figureSide / 2.0;
    PaintOutline outline;
    if (shape == DrawShapeAlgorithm::circle)
    {
        // From the rightmost point round; the four extremes are corners of the flattened figure.
        for (int i = 0; i < ellipsePieces; ++i)
        {
            const double angle = 2.0 * std::numbers::pi * i / ellipsePieces;
            outline.push_back ({ centre.x + half * std::cos (angle), centre.y + half * std::sin (angle) });
        }
    }
    else
    {
        outline = { { centre.x - half, centre.y - half }, { centre.x + half, centre.y - half },
                    { centre.x + half, centre.y + half }, { centre.x - half, centre.y + half } };
    }
    result.subpaths.push_back (std::move (outline));
    return result;
}

void DrawShape::updatePath()
{
    auto base = shape == DrawShapeAlgorithm::free ? freePath() : figurePath();
    // The pivot is the middle of the untransformed box, so scale, shear and rotation leave the
    // shape's centre where it is and the offset alone moves it.
    const auto box = base.bounds();
    const PaintPoint centre { box.x + box.width / 2.0, box.y + box.height / 2.0 };
    const double angle = rotation * std::numbers::pi / 180.0;
    const double cosine = std::cos (angle);
    const double sine = std::sin (angle);

    for (auto& outline : base.subpaths)
        for (auto& point : outline)
        {
            const double x = (point.x - centre.x) * scaleX;
            const double y = (point.y - centre.y) * scaleY;
            // Both shears use the scaled x and y; feeding shearedX into the second would compound
            // them. The rotation comes after: with scaleX 2, no shear and 90 degrees, a point 10
            // to the right of the centre goes to 20 and ends 20 below it.
            const double shearedX = x + skewX * y;
            const double shearedY = skewY * x + y;
            point = { shearedX * cosine - shearedY * sine + centre.x + offset.x,
                      shearedX * sine + shearedY * cosine + centre.y + offset.y };
        }
    path = std::move (base);
    handleBoundingBox = path.bounds();
}

void DrawShape::resize (const DrawShape& initial, double dx, double dy)
{
    // Measured from the initial shape and not from this one, so repeated calls during a drag do
    // not build on each other. For a box 80 wide, dx = 10 gives 100 and multiplies the initial
    // scaleX by 1.25; dx = -50 gives -20, a negative scale that mirrors the shape.
    const auto box = initial.path.bounds();
    scaleBounds = { box.x, box.y, box.width + 2.0 * dx, box.height + 2.0 * dy };
    if (box.width > 0.0)
        scaleX = initial.scaleX * scaleBounds.width / box.width;
    if (box.height > 0.0)
        scaleY = initial.scaleY * scaleBounds.height / box.height;
    updatePath();
}

//==============================================================================
Json JsonCoder<PaintPoint>::encode (const PaintPoint& point)
{
    return Json::array ({ JsonCoder<double>::encode (point.x), JsonCoder<double>::encode (point.y) });
}

PaintPoint JsonCoder<PaintPoint>::decode (const Json& json, const CodingPath& path)
{
    const auto pair = JsonCoder<std::vector<double>>::decode (json, path);
    if (pair.size() != 2)
        throw DecodingError::dataCorrupted (path, "Expected a pair of numbers but found " + std::to_string (pair.size()) + ".");
    return { pair[0], pair[1] };
}

// The id, the path and the bounds are not written. A decoded shape draws a new id, so it does not
// compare equal to the shape it was saved from.
Json JsonCoder<DrawShape>::encode (const DrawShape& shape)
{
    Json object = Json::object();
    object["points"] = toJson (shape.points);
    object["scale_x"] = JsonCoder<double>::encode (shape.scaleX);
    object["scale_y"] = JsonCoder<double>::encode (shape.scaleY);
    object["skew_x"] = JsonCoder<double>::encode (shape.skewX);
    object["skew_y"] = JsonCoder<double>::encode (shape.skewY);
    object["offset"] = JsonCoder<PaintPoint>::encode (shape.offset);
    object["linewidth"] = JsonCoder<double>::encode (shape.linewidth);
    object["shape"] = static_cast<int> (shape.shape);
    // Written only for a turned shape, so other shapes keep the record they always had.
    if (shape.rotation != 0.0 && std::isfinite (shape.rotation))
        object["rotation"] = shape.rotation;
    return object;
}

DrawShape JsonCoder<DrawShape>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    return decodeGuarded<JsonCoder<DrawShape>> (path, [&] {
        DrawShape shape;
        shape.points = decodeMember<std::vector<PaintPoint>> (json, "points", path);
        shape.scaleX = decodeMemberIfPresent<double> (json, "scale_x", path).value_or (1.0);
        shape.scaleY = decodeMemberIfPresent<double> (json, "scale_y", path).value_or (1.0);
        shape.skewX = decodeMemberIfPresent<double> (json, "skew_x", path).value_or (0.0);
        shape.skewY = decodeMemberIfPresent<double> (json, "skew_y", path).value_or (0.0);
        shape.offset = decodeMember<PaintPoint> (json, "offset", path);
        shape.linewidth = decodeMember<double> (json, "linewidth", path);
        const auto kind = decodeMember<int> (json, "shape", path);
        // Checked before the cast, because figurePath draws whatever is not a circle as a
        // rectangle and an unknown number would pass for one.
        if (kind < 0 || kind > 2)
            throw DecodingError::dataCorrupted (path.child (std::string_view ("shape")),
                                                "Cannot initialize DrawShapeAlgorithm from invalid Int value "
                                                    + std::to_string (kind));
        shape.shape = static_cast<DrawShapeAlgorithm> (kind);
        shape.rotation = decodeMemberIfPresent<double> (json, "rotation", path).value_or (0.0);
        // Comes last, since it needs the points, the kind and the whole transform.
        shape.updatePath();
        return shape;
    });
}

} // namespace qv
