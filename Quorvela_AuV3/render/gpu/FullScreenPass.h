#pragma once

#include "platform/gl/GLObjects.h"

namespace qv {

// The geometry of a full-screen draw: one quad over the whole viewport, as a four-vertex
// triangle strip, or one triangle that covers the viewport. Positions (-1…1 over the viewport,
// vec2) feed attribute location 0 and texture coordinates (0…1 over the viewport, vec2, 0 at the
// bottom left) location 1. The triangle reaches past the viewport (to 3 on each axis), so values
// that the vertex stage derives linearly from these two interpolate exactly as over the quad,
// while the rasteriser sets up one triangle instead of two and shades no pixel block twice along
// a diagonal. A vertex stage that derives its outputs otherwise needs the quad. One per process,
// shared by scenes and passes; its GL objects are made on the first draw, on the render thread.
class FullScreenPass
{
public:
    static constexpr unsigned int positionLocation = 0;
    static constexpr unsigned int textureCoordinateLocation = 1;
    static constexpr int vertexCount = 4;

    enum class Geometry
    {
        quad,
        triangle
    };

    static FullScreenPass& shared();

    FullScreenPass() = default;
    FullScreenPass (const FullScreenPass&) = delete;
    FullScreenPass& operator= (const FullScreenPass&) = delete;

    // Render thread: draws the geometry with the bound program into the bound framebuffer. Its
    // vertex array stays bound; whatever draws next binds its own.
    void draw (Geometry geometry = Geometry::quad);

    // Render thread: the vertex array, for callers that bind it and draw themselves.
    unsigned int vertexArray();

private:
    void makeObjects();

    GLVertexArray vertices;
    GLBufferObject vertexData;
};

} // namespace qv
