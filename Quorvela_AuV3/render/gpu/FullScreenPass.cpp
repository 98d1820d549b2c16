/*
 * Draws a quad or a triangle over the viewport from one vertex buffer and one vertex array. Both
 * draw and vertexArray go through makeObjects, which makes the context current on each call but
 * builds the objects once. Program, framebuffer and viewport are the caller's to set.
 */
#include "render/gpu/FullScreenPass.h"

#include "platform/NoDestructor.h"
#include "platform/gl/GLError.h"
#include "platform/gl/GLPlatform.h"

#include <array>
#include <cstdint>

namespace qv {

namespace {

// x, y, s, t for each corner: the quad in triangle-strip order, then the triangle.
constexpr std::array<GLfloat, 28> corners {
    -1.0f, -1.0f, 0.0f, 0.0f,
     1.0f, -1.0f, 1.0f, 0.0f,
    -1.0f,  1.0f, 0.0f, 1.0f,
     1.0f,  1.0f, 1.0f, 1.0f,

    -1.0f, -1.0f, 0.0f, 0.0f,
     3.0f, -1.0f, 2.0f, 0.0f,
    -1.0f,  3.0f, 0.0f, 2.0f,
};

// The triangle follows the quad's four corners, so it is vertices 4 to 6. At x = 1 its s is
// halfway from 0 to 2, which is 1, as on the quad.
constexpr GLint triangleFirst = 4;
constexpr GLsizei triangleCount = 3;

constexpr GLsizei stride = 4 * sizeof (GLfloat);

} // namespace

FullScreenPass& FullScreenPass::shared()
{
    static NoDestructor<FullScreenPass> pass ([] { return FullScreenPass {}; });
    return pass.get();
}

void FullScreenPass::makeObjects()
{
    GLPlatform::shared().makeCurrent();
    if (vertices)
        return;

    // Drops errors left by earlier calls, so that the check below reports only this set-up.
    clearGLErrors();
    auto array = GLVertexArray::create();
    auto buffer = GLBufferObject::create();
    glBindVertexArray (array.get());
    glBindBuffer (GL_ARRAY_BUFFER, buffer.get());
    glBufferData (GL_ARRAY_BUFFER, sizeof (corners), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray (positionLocation);
    glVertexAttribPointer (positionLocation, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray (textureCoordinateLocation);
    // Texture coordinates follow x and y, 8 bytes into each 16-byte vertex.
    glVertexAttribPointer (textureCoordinateLocation, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*> (static_cast<std::uintptr_t> (2 * sizeof (GLfloat))));
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    throwIfGLError ("Making the full-screen quad");

    // Stored only after the check, so a throw leaves vertices empty and the next call tries again.
    vertices = std::move (array);
    vertexData = std::move (buffer);
}

unsigned int FullScreenPass::vertexArray()
{
    makeObjects();
    return vertices.get();
}

void FullScreenPass::draw (Geometry geometry)
{
    makeObjects();
    glBindVertexArray (vertices.get());
    if (geometry == Geometry::triangle)
        glDrawArrays (GL_TRIANGLES, triangleFirst, triangleCount);
    else
        glDrawArrays (GL_TRIANGLE_STRIP, 0, vertexCount);
}

} // namespace qv
