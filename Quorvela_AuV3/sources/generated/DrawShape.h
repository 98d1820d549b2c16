#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/image/OffscreenPainter.h"

#include <array>
#include <string_view>
#include <vector>

namespace qv {

// A rectangle of mask space: origin at the top left, y downwards.
struct ShapeRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator== (const ShapeRect&) const = default;
};

// The kind of a drawn shape, stored as its number.
enum class DrawShapeAlgorithm
{
    free = 0,
    circle = 1,
    rectangle = 2
};

// A 2-D path of straight pieces: each subpath starts where its first point is. Curves and
// ellipses are flattened finely enough that their fill and bounds match the exact figure.
struct ShapePath
{
    std::vector<PaintOutline> subpaths;

    bool empty() const noexcept { return subpaths.empty(); }
    // The smallest rectangle holding every point; zero for an empty path.
    ShapeRect bounds() const noexcept;
};

// One shape of a mask: the points drawn by hand, its kind and its transform (scale, shear and
// rotation about the centre of the untransformed path, then an offset), with the path they give in
// mask space (pixels of the render size, y downwards). A value, edited on the main thread.
struct DrawShape
{
    // The four corner handles of a selected shape.
    enum class HandlePoint
    {
        topLeft = 0,
        topRight = 1,
        bottomRight = 2,
        bottomLeft = 3
    };

    // Side of the square a circle or a rectangle starts as, centred on its first point.
    static constexpr double figureSide = 80.0;
    // Straight pieces per quadratic curve and per full ellipse of a flattened path.
    static constexpr int curvePieces = 8;
    static constexpr int ellipsePieces = 96;

    DrawShape() = default;
    // A new shape begun at the point, with an empty path until updatePath.
    DrawShape (PaintPoint start, DrawShapeAlgorithm kind);

    std::vector<PaintPoint> points;
    DrawShapeAlgorithm shape = DrawShapeAlgorithm::free;
    double linewidth = 1.0;
    Uuid id = Uuid::random();
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0; // degrees, turning +x towards +y
    double skewX = 0.0;
    double skewY = 0.0;
    PaintPoint offset;
    ShapeRect scaleBounds;
    ShapePath path;
    ShapeRect handleBoundingBox;

    // The path before the transform: a smoothed stroke through the points, or the figure.
    ShapePath freePath() const;
    ShapePath figurePath() const;

    // Rebuilds path and handleBoundingBox from the points, the kind and the transform.
    void updatePath();

    // Scales the shape as the drag by (dx, dy) from the initial shape grows it on both sides about
    // its centre. An axis along which the initial path has no extent keeps its scale.
    void resize (const DrawShape& initial, double dx, double dy);

    // Equal when the ids are.
    bool operator== (const DrawShape& other) const noexcept { return id == other.id; }
};

// {"points", "scale_x", "scale_y", "skew_x", "skew_y", "offset", "linewidth", "shape"} and, for a
// turned shape, "rotation" (degrees). The scales, shears and rotation are optional (1, 1, 0, 0, 0);
// the others are required. A failure prints "Draw Shape Decode Error <error>" and throws
// typeMismatch "Wrong type for DrawShape". The decoded shape has its path. Any thread.
template <>
struct JsonCoder<DrawShape>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for DrawShape";
    static constexpr std::string_view consoleTag = "Draw Shape Decode Error";

    static Json encode (const DrawShape& shape);
    static DrawShape decode (const Json& json, const CodingPath& path);
};

// [x, y] and [width, height] pairs of finite numbers.
template <>
struct JsonCoder<PaintPoint>
{
    static Json encode (const PaintPoint& point);
    static PaintPoint decode (const Json& json, const CodingPath& path);
};

} // namespace qv
