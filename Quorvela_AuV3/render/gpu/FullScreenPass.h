#pragma once

#include "platform/gl/GLObjects.h"

namespace qv {

// The geometry of a full-screen draw: one quad over the whole viewport, as a four-vertex
// triangle strip. Positions (-1…1, vec2) feed attribute location 0 and texture coordinates
// (0…1, vec2, 0 at the bottom left) location 1. One per process, shared by scenes and passes;
// its GL objects are made on the first draw, on the render thread.
class FullScreenPass
{
public:
    static constexpr unsigned int positionLocation = 0;
    static constexpr unsigned int textureCoordinateLocation = 1;
    static constexpr int vertexCount = 4;

    static FullScreenPass& shared();

    FullScreenPass() = default;
    FullScreenPass (const FullScreenPass&) = delete;
    FullScreenPass& operator= (const FullScreenPass&) = delete;

    // Render thread: draws the quad with the bound program into the bound framebuffer, then
    // unbinds its vertex array.
    void draw();

    // Render thread: the vertex array, for callers that bind it and draw themselves.
    unsigned int vertexArray();

private:
    void makeObjects();

    GLVertexArray vertices;
    GLBufferObject vertexData;
};

} // namespace qv
