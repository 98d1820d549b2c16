#pragma once

#include "platform/coding/JsonCoder.h"

#include <cstddef>
#include <string>

namespace qv {

// A point in 64-bit floating point. A plain value; any thread.
struct Point
{
    double x = 0.0;
    double y = 0.0;

    bool operator== (const Point&) const = default;
};

// An axis-aligned rectangle: its smallest corner and its extent. A plain value; any thread.
struct Rect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator== (const Rect&) const = default;
};

// A point is an array of two numbers, [x, y]. Stateless; any thread.
template <>
struct JsonCoder<Point>
{
    static Json encode (const Point& point)
    {
        return Json::array ({ JsonCoder<double>::encode (point.x), JsonCoder<double>::encode (point.y) });
    }

    static Point decode (const Json& json, const CodingPath& path)
    {
        if (! json.is_array())
            detail::throwUnexpectedValue ("Array<Any>", json, path);
        if (json.size() != 2)
            throw DecodingError::dataCorrupted (path, "Expected a point of two numbers but found "
                                                          + std::to_string (json.size()) + " values.");
        return { JsonCoder<double>::decode (json[0], path.child (std::size_t { 0 })),
                 JsonCoder<double>::decode (json[1], path.child (std::size_t { 1 })) };
    }
};

} // namespace qv
