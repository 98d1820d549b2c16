/*
 * Draws models, points and lines with OpenGL into a target buffer's texture, using a depth buffer
 * of its own. A frame is begin, then the draw calls in whatever number and order, then end, all
 * with the GL context current. The first begin builds the programs; each one binds the target and
 * stores the camera and viewport figures that the draw calls read. Lights, ambient and eye are set
 * once per frame on the mesh program, while points and lines get their uniforms at each draw.
 * Uploaded models stay in a cache until their source is gone.
 */
#include "sources/generated/scene/SceneDrawer.h"

#include "platform/Console.h"
#include "platform/gl/GLProgramBuilder.h"
#include "render/gpu/GPUBuffer.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Lighting happens in world space, so the light positions and the eye given to begin must be world
// coordinates too. The normal is left unnormalised here because interpolation changes its length
// anyway; the fragment stage normalises it.
constexpr const char* meshVertexSource = R"(#version 330 core
layout (location = 0) in vec3 position;
layout (location = 1) in vec3 normal;
uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform mat4 viewProjection;
out vec3 worldPosition;
out vec3 worldNormal;
void main()
{
    vec4 world = modelMatrix * vec4 (position, 1.0);
    worldPosition = world.xyz;
    worldNormal = normalMatrix * normal;
    gl_Position = viewProjection * world;
}
)";

// Phong: ambient on the diffuse colour (ambient and diffuse are one), diffuse and specular per
// omni light. Both faces are lit, the back one with its normal turned round.
constexpr const char* meshFragmentSource = R"(#version 330 core
in vec3 worldPosition;
in vec3 worldNormal;
uniform vec3 diffuse;
uniform vec3 specular;
uniform float shininess;
uniform vec3 ambient;
uniform int lightCount;
uniform vec3 lightPositions[8];
uniform vec3 lightRadiances[8];
uniform vec3 eye;
out vec4 colour;
void main()
{
    vec3 n = normalize (worldNormal);
    if (! gl_FrontFacing)
        n = -n;
    vec3 toEye = normalize (eye - worldPosition);
    vec3 lit = ambient * diffuse;
    for (int i = 0; i < lightCount; ++i)
    {
        vec3 toLight = normalize (lightPositions[i] - worldPosition);
        float facing = max (dot (n, toLight), 0.0);
        lit += diffuse * facing * lightRadiances[i];
        if (facing > 0.0)
            lit += specular * pow (max (dot (reflect (-toLight, n), toEye), 0.0), shininess) * lightRadiances[i];
    }
    colour = vec4 (min (lit, vec3 (1.0)), 1.0);
}
)";

// One point per pixel of the source texture, pulled by the vertex's index: each axis takes the
// quantity its channel names (0 red, 1 green, 2 blue, 3 column, 4 row, 5 luma), centred on 0 and
// scaled by its gain; the colour is the pixel's, scaled by the intensity.
constexpr const char* pointVertexSource = R"(#version 330 core
uniform sampler2D source;
uniform ivec2 sourceSize;
uniform ivec3 channels;
uniform vec3 gains;
uniform float span;
uniform float colorIntensity;
uniform mat4 modelMatrix;
uniform mat4 viewProjection;
uniform float pointSize;
uniform float maxRadius;
uniform float pixelsPerUnit;
out vec4 pointColour;
float quantity (int code, vec4 pixel, ivec2 at)
{
    if (code == 0) return pixel.r;
    if (code == 1) return pixel.g;
    if (code == 2) return pixel.b;
    if (code == 3) return (float (at.x) + 0.5) / float (sourceSize.x);
    if (code == 4) return (float (at.y) + 0.5) / float (sourceSize.y);
    return dot (pixel.rgb, vec3 (0.2126, 0.7152, 0.0722));
}
void main()
{
    ivec2 at = ivec2 (gl_VertexID % sourceSize.x, gl_VertexID / sourceSize.x);
    vec4 pixel = texelFetch (source, at, 0);
    vec3 local = (vec3 (quantity (channels.x, pixel, at), quantity (channels.y, pixel, at),
                        quantity (channels.z, pixel, at)) - 0.5) * gains * span;
    vec4 clip = viewProjection * modelMatrix * vec4 (local, 1.0);
    gl_Position = clip;
    gl_PointSize = clamp (pointSize * pixelsPerUnit / max (clip.w, 1e-4), 1.0, 2.0 * maxRadius);
    pointColour = vec4 (pixel.rgb * colorIntensity, pixel.a);
}
)";

// Each point fills its whole square, as gl_PointCoord is not used. Colours that the intensity
// pushes above 1 are cut to 1, and since blending is off the alpha is written to the target as it
// is.
constexpr const char* pointFragmentSource = R"(#version 330 core
in vec4 pointColour;
out vec4 colour;
void main()
{
    colour = vec4 (min (pointColour.rgb, vec3 (1.0)), pointColour.a);
}
)";

// Lines are unlit and need no world position, so one combined matrix is enough.
constexpr const char* lineVertexSource = R"(#version 330 core
layout (location = 0) in vec3 position;
layout (location = 1) in vec3 lineColour;
uniform mat4 transform;
out vec3 colourOut;
void main()
{
    colourOut = lineColour;
    gl_Position = transform * vec4 (position, 1.0);
}
)";

constexpr const char* lineFragmentSource = R"(#version 330 core
in vec3 colourOut;
out vec4 colour;
void main()
{
    colour = vec4 (colourOut, 1.0);
}
)";

// A name the program does not use gives -1, which the glUniform calls ignore without an error.
GLint uniform (const GLProgram& program, const char* name)
{
    return glGetUniformLocation (program.get(), name);
}

// Writes to the program in use, so glUseProgram must have run for this same program first.
// GL_FALSE because glm stores columns first, as GLSL expects.
void setMatrix (const GLProgram& program, const char* name, const glm::mat4& matrix)
{
    glUniformMatrix4fv (uniform (program, name), 1, GL_FALSE, glm::value_ptr (matrix));
}

void setVector (const GLProgram& program, const char* name, const glm::vec3& vector)
{
    glUniform3fv (uniform (program, name), 1, glm::value_ptr (vector));
}

// Leaves the buffer bound to the target on return; upload relies on that when it describes the
// attributes and when the vertex array records its indices.
GLBufferObject bufferOf (GLenum target, const void* data, std::size_t bytes)
{
    auto buffer = GLBufferObject::create();
    glBindBuffer (target, buffer.get());
    glBufferData (target, static_cast<GLsizeiptr> (bytes), data, GL_STATIC_DRAW);
    return buffer;
}

} // namespace

SceneDrawer::SceneDrawer() = default;

SceneDrawer::~SceneDrawer() = default;

bool SceneDrawer::makePrograms()
{
    // A set meshProgram stands for all three programs being ready. A failure is remembered, so
    // later frames give up at once and the message is printed once.
    if (meshProgram)
        return true;
    if (failed)
        return false;
    const struct
    {
        GLProgram* program;
        const char* vertex;
        const char* fragment;
    } programs[] = {
        { &meshProgram, meshVertexSource, meshFragmentSource },
        { &pointProgram, pointVertexSource, pointFragmentSource },
        { &lineProgram, lineVertexSource, lineFragmentSource },
    };
    for (const auto& each : programs)
    {
        auto built = buildGLProgram (each.vertex, each.fragment);
        if (! built)
        {
            consoleLine ("The 3-D scene renderer cannot draw: " + built.error().message());
            failed = true;
            // The mesh program is built first, so when a later one fails it is already set, and
            // the next call would take it for success before looking at the failed flag.
            meshProgram.reset();
            return false;
        }
        *each.program = std::move (built).value();
    }
    framebuffer = GLFramebuffer::create();
    // A core profile draws nothing without a bound vertex array, even when the shader uses only
    // the vertex index, so drawPoints binds this empty one.
    emptyVertices = GLVertexArray::create();
    lineVertices = GLVertexArray::create();
    lineData = GLBufferObject::create();
    // The vertex array records the layout together with the buffer bound now, so drawLines has
    // only to refill that same buffer.
    glBindVertexArray (lineVertices.get());
    glBindBuffer (GL_ARRAY_BUFFER, lineData.get());
    glEnableVertexAttribArray (0);
    // The null offset means that position must stay the first member of LineVertex.
    glVertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, sizeof (LineVertex), nullptr);
    glEnableVertexAttribArray (1);
    glVertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, sizeof (LineVertex),
                           reinterpret_cast<const void*> (offsetof (LineVertex, colour)));
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    return true;
}

bool SceneDrawer::begin (GPUBuffer& target, const glm::mat4& view, const glm::mat4& projection,
                         const glm::vec3& cameraPosition, const SceneLights& lights, bool wireFrames)
{
    if (! makePrograms())
        return false;

    // The depth buffer is kept between frames and made again only when the target's size changes,
    // since drawing is limited to the area that both attachments cover.
    if (! depth || depthWidth != target.width() || depthHeight != target.height())
    {
        depth = GLObject<DepthBufferTraits>::create();
        glBindRenderbuffer (GL_RENDERBUFFER, depth.get());
        glRenderbufferStorage (GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width(), target.height());
        glBindRenderbuffer (GL_RENDERBUFFER, 0);
        depthWidth = target.width();
        depthHeight = target.height();
    }
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture(), 0);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.get());
    if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        return false;
    }
    glViewport (0, 0, target.width(), target.height());
    // Pixels that nothing covers stay transparent black, while meshes and lines write alpha 1.
    glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth (1.0);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LESS);
    glDisable (GL_BLEND);
    // Back faces are lit as well, so they must not be culled.
    glDisable (GL_CULL_FACE);
    // Without this the gl_PointSize written by the point shader is ignored.
    glEnable (GL_PROGRAM_POINT_SIZE);

    viewProjection = projection * view;
    eye = cameraPosition;
    viewportHeight = static_cast<float> (target.height());
    // For a perspective matrix this is 1 / tan (half the vertical field), about 1.732 at 60
    // degrees; drawPoints turns scene units into pixels with it.
    projectionScale = projection[1][1];

    // Uniform values stay with their program, so what is set here serves each drawModel call of
    // the frame.
    glUseProgram (meshProgram.get());
    setMatrix (meshProgram, "viewProjection", viewProjection);
    setVector (meshProgram, "ambient", lights.ambient);
    setVector (meshProgram, "eye", eye);
    // The shader's arrays have 8 entries, which maxOmniLights must not exceed. Lights beyond the
    // limit are left out in list order.
    const int count = std::min<int> (static_cast<int> (lights.omni.size()), SceneLights::maxOmniLights);
    glUniform1i (uniform (meshProgram, "lightCount"), count);
    for (int i = 0; i < count; ++i)
    {
        const auto index = std::to_string (i);
        setVector (meshProgram, ("lightPositions[" + index + "]").c_str(), lights.omni[static_cast<std::size_t> (i)].position);
        setVector (meshProgram, ("lightRadiances[" + index + "]").c_str(), lights.omni[static_cast<std::size_t> (i)].radiance);
    }
    // Affects triangles only, so points and lines look the same in wire frame mode.
    glPolygonMode (GL_FRONT_AND_BACK, wireFrames ? GL_LINE : GL_FILL);

    // Meshes of models that are gone leave the GPU.
    std::erase_if (meshes, [] (const auto& entry) { return entry.second.source.expired(); });
    return true;
}

const SceneDrawer::GPUModel& SceneDrawer::upload (const std::shared_ptr<const LoadedModel>& model)
{
    // The key is an address, which a new model can reuse after the old one is freed. The expired
    // test tells them apart, and the assignment at the end then replaces the stale entry. The
    // returned reference points into the cache, so use it before the next begin, which may erase
    // it.
    if (const auto found = meshes.find (model.get()); found != meshes.end() && ! found->second.source.expired())
        return found->second;
    GPUModel uploaded;
    uploaded.source = model;
    for (const auto& mesh : model->meshes)
    {
        GPUMesh part;
        part.vertices = GLVertexArray::create();
        glBindVertexArray (part.vertices.get());
        part.positions = bufferOf (GL_ARRAY_BUFFER, mesh.positions.data(), mesh.positions.size() * sizeof (float));
        glEnableVertexAttribArray (0);
        glVertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        // Normals and positions are fetched with the same index, so the mesh must have one normal
        // per position.
        part.normals = bufferOf (GL_ARRAY_BUFFER, mesh.normals.data(), mesh.normals.size() * sizeof (float));
        glEnableVertexAttribArray (1);
        glVertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        // The element buffer binding belongs to the vertex array, so this must happen while the
        // array is bound.
        part.indices = bufferOf (GL_ELEMENT_ARRAY_BUFFER, mesh.indices.data(), mesh.indices.size() * sizeof (std::uint32_t));
        // Unbound before the buffers, so that later element buffer bindings are not recorded in
        // this mesh's array.
        glBindVertexArray (0);
        glBindBuffer (GL_ARRAY_BUFFER, 0);
        part.indexCount = static_cast<int> (mesh.indices.size());
        part.diffuse = mesh.diffuse;
        part.specular = mesh.specular;
        part.shininess = mesh.shininess;
        uploaded.meshes.push_back (std::move (part));
    }
    return meshes[model.get()] = std::move (uploaded);
}

void SceneDrawer::drawModel (const std::shared_ptr<const LoadedModel>& model, const glm::mat4& modelMatrix)
{
    if (model == nullptr || ! meshProgram)
        return;
    const auto& uploaded = upload (model);
    glUseProgram (meshProgram.get());
    setMatrix (meshProgram, "modelMatrix", modelMatrix);
    // Dropping the fourth row and column removes the translation, which must not shift a
    // direction. The inverse transpose keeps normals perpendicular under uneven scaling: a scale
    // of (2, 1, 1) becomes (0.5, 1, 1).
    const glm::mat3 linear (modelMatrix);
    // A collapsed axis has no inverse; its flat shape keeps the untransformed normals.
    const glm::mat3 normals = std::fabs (glm::determinant (linear)) > 1e-12f ? glm::inverseTranspose (linear) : glm::mat3 (1.0f);
    glUniformMatrix3fv (uniform (meshProgram, "normalMatrix"), 1, GL_FALSE, glm::value_ptr (normals));
    for (const auto& mesh : uploaded.meshes)
    {
        setVector (meshProgram, "diffuse", mesh.diffuse);
        setVector (meshProgram, "specular", mesh.specular);
        glUniform1f (uniform (meshProgram, "shininess"), mesh.shininess);
        glBindVertexArray (mesh.vertices.get());
        // The null pointer is offset 0 in the element buffer that the vertex array recorded.
        glDrawElements (GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray (0);
}

void SceneDrawer::drawPoints (const SCNParticles::PointDraw& points, const glm::mat4& modelMatrix)
{
    // The shader divides by the source width, so an empty source must stop here.
    if (! pointProgram || points.width <= 0 || points.height <= 0)
        return;
    glUseProgram (pointProgram.get());
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, points.texture);
    // The sampler takes a unit number, which must match the GL_TEXTURE0 chosen above.
    glUniform1i (uniform (pointProgram, "source"), 0);
    glUniform2i (uniform (pointProgram, "sourceSize"), points.width, points.height);
    // The shader tests for codes 0 to 4 and treats whatever is left, such as 5, as luma.
    glUniform3i (uniform (pointProgram, "channels"), points.channels[0], points.channels[1], points.channels[2]);
    glUniform3f (uniform (pointProgram, "gains"), points.gains[0], points.gains[1], points.gains[2]);
    // With a span of 10, a red of 0.75 at gain 0.7 lands at (0.75 - 0.5) * 0.7 * 10 = 1.75 units.
    glUniform1f (uniform (pointProgram, "span"), SCNParticles::spanAtFullGain);
    glUniform1f (uniform (pointProgram, "colorIntensity"), points.colorIntensity);
    setMatrix (pointProgram, "modelMatrix", modelMatrix);
    setMatrix (pointProgram, "viewProjection", viewProjection);
    // On a target 1080 pixels high with a 60 degree field, a unit at clip depth 1 covers about 935
    // pixels, so a size of 0.051 at depth 5 is about 9.5 pixels wide. The shader keeps the width
    // between 1 and twice maxRadius.
    glUniform1f (uniform (pointProgram, "pointSize"), points.pointSize);
    glUniform1f (uniform (pointProgram, "maxRadius"), points.maxRadius);
    // A unit at clip depth 1 covers this many pixels.
    glUniform1f (uniform (pointProgram, "pixelsPerUnit"), projectionScale * viewportHeight * 0.5f);
    glBindVertexArray (emptyVertices.get());
    // The shader splits the running index into a pixel: in a source 4 pixels wide, index 6 is
    // column 2, row 1.
    glDrawArrays (GL_POINTS, 0, points.width * points.height);
    glBindVertexArray (0);
    glBindTexture (GL_TEXTURE_2D, 0);
}

void SceneDrawer::drawLines (std::span<const LineVertex> vertices, const glm::mat4& modelMatrix)
{
    if (! lineProgram || vertices.empty())
        return;
    glUseProgram (lineProgram.get());
    setMatrix (lineProgram, "transform", viewProjection * modelMatrix);
    glBindVertexArray (lineVertices.get());
    glBindBuffer (GL_ARRAY_BUFFER, lineData.get());
    // New storage at each call lets the driver keep the previous lines until the GPU has drawn
    // them; the buffer's name, and so the recorded layout, stays the same.
    glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
    // Each two vertices make one separate line, and an odd last vertex is ignored.
    glDrawArrays (GL_LINES, 0, static_cast<GLsizei> (vertices.size()));
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindVertexArray (0);
}

void SceneDrawer::end()
{
    // Left at GL_LINE, later passes that fill triangles would draw only their outlines.
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_PROGRAM_POINT_SIZE);
    glUseProgram (0);
    // Detached while the framebuffer is still bound, so the object kept for the next frame does
    // not hold on to this target's texture.
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

} // namespace qv
