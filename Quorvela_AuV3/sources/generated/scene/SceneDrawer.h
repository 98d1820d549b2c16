#pragma once

#include "platform/gl/GLObjects.h"
#include "sources/generated/scene/ModelLoader.h"
#include "sources/generated/scene/SCNParticles.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace qv {

class GPUBuffer;

// The lights a frame is drawn with: an ambient colour and omni lights at world positions, each
// with its colour × strength (1 is full strength), without fall-off.
struct SceneLights
{
    static constexpr int maxOmniLights = 8;

    struct Omni
    {
        glm::vec3 position { 0.0f };
        glm::vec3 radiance { 1.0f };
    };

    glm::vec3 ambient { 0.0f };
    std::vector<Omni> omni;
};

// Owns a renderbuffer name.
struct DepthBufferTraits
{
    using Handle = GLuint;
    static Handle create() { Handle name = 0; glGenRenderbuffers (1, &name); return name; }
    static void destroy (Handle name) noexcept { glDeleteRenderbuffers (1, &name); }
};

// One end of a debug or cross-hair line.
struct LineVertex
{
    glm::vec3 position;
    glm::vec3 colour;
};

// Our small OpenGL scene renderer: draws lit meshes (Phong, ambient and omni lights), point clouds
// pulled from a texture in the vertex shader, and unlit lines into a buffer of the pool, with a
// depth buffer of its own. Uploads each model's meshes once and keeps them while the model lives.
// Render thread only, with the shared context current; made and dropped there.
class SceneDrawer
{
public:
    SceneDrawer();
    ~SceneDrawer();

    SceneDrawer (const SceneDrawer&) = delete;
    SceneDrawer& operator= (const SceneDrawer&) = delete;

    // Starts a frame into the target, cleared to transparent black. False when the GL objects
    // cannot be made (the reason is on the console); nothing may be drawn then.
    bool begin (GPUBuffer& target, const glm::mat4& view, const glm::mat4& projection, const glm::vec3& cameraPosition,
                const SceneLights& lights, bool wireFrames);
    void drawModel (const std::shared_ptr<const LoadedModel>& model, const glm::mat4& modelMatrix);
    void drawPoints (const SCNParticles::PointDraw& points, const glm::mat4& modelMatrix);
    // Pairs of vertices, one line each.
    void drawLines (std::span<const LineVertex> vertices, const glm::mat4& modelMatrix);
    // Ends the frame and leaves the GL state as the other passes expect it.
    void end();

    // How many models have their meshes on the GPU.
    std::size_t uploadedModels() const noexcept { return meshes.size(); }

private:
    struct GPUMesh
    {
        GLVertexArray vertices;
        GLBufferObject positions;
        GLBufferObject normals;
        GLBufferObject indices;
        int indexCount = 0;
        glm::vec3 diffuse { 0.8f };
        glm::vec3 specular { 0.0f };
        float shininess = 1.0f;
    };

    struct GPUModel
    {
        std::weak_ptr<const LoadedModel> source;
        std::vector<GPUMesh> meshes;
    };

    bool makePrograms();
    const GPUModel& upload (const std::shared_ptr<const LoadedModel>& model);

    bool failed = false;
    GLProgram meshProgram;
    GLProgram pointProgram;
    GLProgram lineProgram;
    GLFramebuffer framebuffer;
    GLObject<DepthBufferTraits> depth;
    int depthWidth = 0;
    int depthHeight = 0;
    GLVertexArray emptyVertices;
    GLVertexArray lineVertices;
    GLBufferObject lineData;
    std::unordered_map<const LoadedModel*, GPUModel> meshes;

    glm::mat4 viewProjection { 1.0f };
    glm::vec3 eye { 0.0f };
    float viewportHeight = 1.0f;
    float projectionScale = 1.0f;
};

} // namespace qv
