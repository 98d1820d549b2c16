#pragma once

#include "platform/Result.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// One mesh of a model file, in the model's own coordinates (the file's node transforms already
// applied), with the Phong colours of its material. Immutable once loaded; any thread.
struct ModelMesh
{
    // x, y, z per vertex.
    std::vector<float> positions;
    // One unit normal per vertex.
    std::vector<float> normals;
    // Three per triangle.
    std::vector<std::uint32_t> indices;
    glm::vec3 diffuse { 0.8f };
    glm::vec3 specular { 0.0f };
    float shininess = 1.0f;
};

// A model file read into memory: its meshes and their bounding box (min and max equal at the
// origin when it has no vertex). Immutable once loaded; shared between threads.
struct LoadedModel
{
    std::vector<ModelMesh> meshes;
    glm::vec3 boundsMin { 0.0f };
    glm::vec3 boundsMax { 0.0f };
};

// What a model file may hold; a file beyond any of them is refused, since model files come from
// outside and assimp's memory grows with them.
struct ModelLimits
{
    std::uintmax_t maxFileBytes = std::uintmax_t { 256 } << 20;
    std::size_t maxMeshes = 16384;
    std::size_t maxVertices = std::size_t { 8 } << 20;
    std::size_t maxTriangles = std::size_t { 8 } << 20;
};

// Reads a model file (OBJ, glTF, GLB and the other formats assimp reads) into triangle meshes,
// off the render thread. The file and whatever it references must lie in the model's own folder,
// each within the size limit. Lights and cameras of the file are left out. A file that cannot be
// read gives an error saying which file and why. Any thread; blocks while it reads.
Result<std::shared_ptr<const LoadedModel>, std::string> loadModelFile (const std::filesystem::path& file,
                                                                       const ModelLimits& limits = {});

} // namespace qv
