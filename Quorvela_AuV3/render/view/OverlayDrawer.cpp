/*
 * Keeps one picture as a GL texture and blends it over the current framebuffer as a single quad.
 * setPicture uploads the pixels and records size, density and position; draw works out the
 * rectangle from these on every call, so a new scale or viewport needs no new upload. A stored
 * width of 0 is the sign between the two that there is nothing to show. Both expect the context of
 * the constructor to be current.
 */
#include "render/view/OverlayDrawer.h"

#include "platform/gl/GL.h"
#include "platform/gl/GLError.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLProgramBuilder.h"


namespace qv {

namespace {

// The quad comes from the vertex index over the rectangle given in normalised device units; the
// picture's first row is its top, so the texture is read upside down from GL's point of view.
constexpr const char* vertexSource = R"(#version 330 core
uniform vec4 area;
out vec2 textureCoordinate;
void main()
{
    vec2 corner = vec2 (float (gl_VertexID & 1), float ((gl_VertexID >> 1) & 1));
    textureCoordinate = vec2 (corner.x, 1.0 - corner.y);
    gl_Position = vec4 (mix (area.xy, area.zw, corner), 0.0, 1.0);
}
)";

constexpr const char* fragmentSource = R"(#version 330 core
uniform sampler2D picture;
in vec2 textureCoordinate;
out vec4 colour;
void main()
{
    colour = texture (picture, textureCoordinate);
}
)";

} // namespace

struct OverlayDrawer::Objects
{
    GLProgram program;
    GLVertexArray vertices;
    GLTexture texture;
    // GL silently ignores a uniform set at location -1.
    GLint area = -1;
    int width = 0;
    int height = 0;
    float pixelsPerPoint = 1.0f;
    int x = 0;
    int y = 0;
};

OverlayDrawer::OverlayDrawer()
    : objects (std::make_unique<Objects>())
{
    objects->program = buildBuiltInGLProgram ("Overlay drawer", vertexSource, fragmentSource);

    // Errors left by earlier GL calls would otherwise be reported by the check below as this
    // constructor's own.
    clearGLErrors();
    objects->area = glGetUniformLocation (objects->program.get(), "area");
    bindSamplerUnits (objects->program, { "picture" });
    // It holds no attributes, but a core profile draws only with a vertex array bound.
    objects->vertices = GLVertexArray::create();
    throwIfGLError ("Making the overlay drawer");
}

// Defaulted here because unique_ptr needs the complete Objects type to delete it.
OverlayDrawer::~OverlayDrawer() = default;

void OverlayDrawer::setPicture (const OverlayPicture& picture)
{
    // Widened before multiplying, so large sizes do not overflow int. 100 × 50 needs 20000 bytes;
    // a longer buffer passes, a shorter one counts as empty.
    const bool empty = picture.width < 1 || picture.height < 1
                    || picture.bgra.size() < static_cast<std::size_t> (picture.width) * static_cast<std::size_t> (picture.height) * 4;
    if (empty)
    {
        objects->width = objects->height = 0;
        return;
    }

    if (objects->texture.get() == 0)
        objects->texture = GLTexture::create();
    glBindTexture (GL_TEXTURE_2D, objects->texture.get());
    // The default minifying filter expects mipmaps; with only level 0 uploaded the texture would
    // be incomplete.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    // Unpack settings belong to the context, so a row length left by other code would skew the
    // rows.
    glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                  picture.bgra.data());
    glBindTexture (GL_TEXTURE_2D, 0);
    objects->width = picture.width;
    objects->height = picture.height;
    // draw divides by this, so zero, negative and NaN all become 1.
    objects->pixelsPerPoint = picture.pixelsPerPoint > 0.0f ? picture.pixelsPerPoint : 1.0f;
    objects->x = picture.x;
    objects->y = picture.y;
}

void OverlayDrawer::draw (float scale, int viewportWidth, int viewportHeight)
{
    if (objects->width < 1 || viewportWidth < 1 || viewportHeight < 1)
        return;

    // Pixels from the top-left corner, turned into GL's units with y running up.
    const auto toX = [&] (float pixels) { return pixels / static_cast<float> (viewportWidth) * 2.0f - 1.0f; };
    const auto toY = [&] (float pixels) { return 1.0f - pixels / static_cast<float> (viewportHeight) * 2.0f; };
    const float left = static_cast<float> (objects->x) * scale;
    const float top = static_cast<float> (objects->y) * scale;
    // With x 10, width 300, 2 pixels per point and scale 2, the picture spans pixels 20 to 320.
    const float right = left + static_cast<float> (objects->width) / objects->pixelsPerPoint * scale;
    const float bottom = top + static_cast<float> (objects->height) / objects->pixelsPerPoint * scale;

    glViewport (0, 0, viewportWidth, viewportHeight);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glEnable (GL_BLEND);
    // The pixels are premultiplied.
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram (objects->program.get());
    // The lower edge goes first: corner y 0 takes area.y and samples the picture's last row.
    glUniform4f (objects->area, toX (left), toY (bottom), toX (right), toY (top));
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, objects->texture.get());
    glBindVertexArray (objects->vertices.get());
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray (0);
    glBindTexture (GL_TEXTURE_2D, 0);
    glUseProgram (0);
    glDisable (GL_BLEND);
}

} // namespace qv
