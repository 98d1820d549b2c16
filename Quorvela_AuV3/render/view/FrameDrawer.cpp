#include "render/view/FrameDrawer.h"

#include "platform/gl/GL.h"
#include "platform/gl/GLError.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLProgramBuilder.h"

#include <algorithm>

namespace qv {

namespace {

// The quad comes from the vertex index, so the drawer needs no vertex buffer: only an empty
// vertex array, which the core profile asks for. The frame is first fitted into the view, then
// shifted and scaled: a shift of 0.5 with a scale of 2 brings the left half over the whole view.
constexpr const char* vertexSource = R"(#version 330 core
uniform vec2 fit;
uniform vec2 scale;
uniform float shift;
out vec2 textureCoordinate;
void main()
{
    vec2 corner = vec2 (float (gl_VertexID & 1), float ((gl_VertexID >> 1) & 1));
    textureCoordinate = corner;
    vec2 fitted = (corner * 2.0 - 1.0) * fit;
    gl_Position = vec4 ((fitted + vec2 (shift, 0.0)) * scale, 0.0, 1.0);
}
)";

constexpr const char* fragmentSource = R"(#version 330 core
uniform sampler2D frame;
in vec2 textureCoordinate;
out vec4 colour;
void main()
{
    colour = texture (frame, textureCoordinate);
}
)";

struct SamplerTraits
{
    using Handle = GLuint;
    static Handle create() { Handle name = 0; glGenSamplers (1, &name); return name; }
    static void destroy (Handle name) noexcept { glDeleteSamplers (1, &name); }
};

using GLSampler = GLObject<SamplerTraits>;

// The part of the view, in normalised device units on each axis, that the frame covers when
// it is as large as fits with its aspect kept.
void fitting (int frameWidth, int frameHeight, int viewportWidth, int viewportHeight, float& x, float& y)
{
    x = 1.0f;
    y = 1.0f;
    if (frameWidth < 1 || frameHeight < 1 || viewportWidth < 1 || viewportHeight < 1)
        return;
    const double frameAspect = static_cast<double> (frameWidth) / frameHeight;
    const double viewAspect = static_cast<double> (viewportWidth) / viewportHeight;
    if (frameAspect > viewAspect)
        y = static_cast<float> (viewAspect / frameAspect);
    else
        x = static_cast<float> (frameAspect / viewAspect);
}

// Whether the fitted and transformed quad reaches every edge of the view, so that the draw (with
// blending off) writes every pixel and clearing first would be wasted.
bool coversView (float fitX, float fitY, const FrameTransform& transform)
{
    const float left = (-fitX + transform.translateX) * transform.scaleW;
    const float right = (fitX + transform.translateX) * transform.scaleW;
    const float bottom = -fitY * transform.scaleH;
    const float top = fitY * transform.scaleH;
    return std::min (left, right) <= -1.0f && std::max (left, right) >= 1.0f && std::min (bottom, top) <= -1.0f
        && std::max (bottom, top) >= 1.0f;
}

} // namespace

struct FrameDrawer::Objects
{
    GLProgram program;
    GLVertexArray vertices;
    GLSampler sampler;
    GLint fit = -1;
    GLint scale = -1;
    GLint shift = -1;
};

FrameDrawer::FrameDrawer()
    : objects (std::make_unique<Objects>())
{
    objects->program = buildBuiltInGLProgram ("Frame drawer", vertexSource, fragmentSource);

    clearGLErrors();
    const auto program = objects->program.get();
    objects->fit = glGetUniformLocation (program, "fit");
    objects->scale = glGetUniformLocation (program, "scale");
    objects->shift = glGetUniformLocation (program, "shift");
    bindSamplerUnits (objects->program, { "frame" });

    objects->vertices = GLVertexArray::create();
    objects->sampler = GLSampler::create();
    const auto sampler = objects->sampler.get();
    glSamplerParameteri (sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri (sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri (sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri (sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    throwIfGLError ("Making the frame drawer");
}

FrameDrawer::~FrameDrawer() = default;

void FrameDrawer::clear (int viewportWidth, int viewportHeight)
{
    prepareViewport (viewportWidth, viewportHeight);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
}

void FrameDrawer::prepareViewport (int viewportWidth, int viewportHeight)
{
    glViewport (0, 0, viewportWidth, viewportHeight);
    glDisable (GL_SCISSOR_TEST);
    glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void FrameDrawer::draw (unsigned int texture, int frameWidth, int frameHeight, const FrameTransform& transform,
                        int viewportWidth, int viewportHeight)
{
    float fitX = 1.0f;
    float fitY = 1.0f;
    fitting (frameWidth, frameHeight, viewportWidth, viewportHeight, fitX, fitY);
    if (coversView (fitX, fitY, transform))
        prepareViewport (viewportWidth, viewportHeight);
    else
        clear (viewportWidth, viewportHeight);

    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glUseProgram (objects->program.get());
    glUniform2f (objects->fit, fitX, fitY);
    glUniform2f (objects->scale, transform.scaleW, transform.scaleH);
    glUniform1f (objects->shift, transform.translateX);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, texture);
    glBindSampler (0, objects->sampler.get());
    glBindVertexArray (objects->vertices.get());
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray (0);
    glBindSampler (0, 0);
    glBindTexture (GL_TEXTURE_2D, 0);
    glUseProgram (0);
}

} // namespace qv
