/*
 * Reads a 3D model file with Assimp and copies its triangle meshes into plain arrays of positions,
 * normals and indices, with simple material values and overall bounds. The path is made canonical
 * and its size checked before the importer sees it, and further files the importer asks for pass
 * through an IO handler that keeps to the model's folder. Limits on meshes, vertices and triangles
 * are tested before a mesh is copied. Failures reported by the file system, Assimp or these
 * checks, and standard exceptions thrown while loading, come back as a message for the caller.
 */
#include "sources/generated/scene/ModelLoader.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <system_error>

namespace qv {

namespace {

namespace fs = std::filesystem;

// Whether the path lies inside the folder (both absolute and normal).
bool isInside (const fs::path& path, const fs::path& folder)
{
    // Compares whole path components: against /m/car, the file /m/car/tex/a.bin gives tex/a.bin
    // and is inside, while /m/car2/a.bin gives ../car2/a.bin and is not. The result is empty when
    // no relative path exists, as between different roots.
    const auto relative = path.lexically_relative (folder);
    return ! relative.empty() && *relative.begin() != "..";
}

// Opens only files inside the model's folder, each within the size limit: a model file names the
// buffers and materials it reads, and those names come from outside.
class FolderIOSystem final : public Assimp::DefaultIOSystem
{
public:
    FolderIOSystem (fs::path folderToKeep, std::uintmax_t maxBytes) : folder (std::move (folderToKeep)), limit (maxBytes) {}

    bool Exists (const char* file) const override { return allowed (file) && DefaultIOSystem::Exists (file); }

    Assimp::IOStream* Open (const char* file, const char* mode) override
    {
        const std::string_view how (mode != nullptr ? mode : "rb");
        // Reading is the only use, so modes that write, append or update are turned down whatever
        // the path.
        if (how.find_first_of ("wa+") != std::string_view::npos || ! allowed (file))
        {
            refused = std::string (file != nullptr ? file : "");
            return nullptr;
        }
        return DefaultIOSystem::Open (file, mode);
    }

    // The last file the model asked for and did not get.
    const std::string& refusedFile() const noexcept { return refused; }

private:
    bool allowed (const char* file) const
    {
        if (file == nullptr)
            return false;
        std::error_code error;
        // Resolves ".." and symbolic links, so a link in the folder is judged by the place it
        // points to.
        const auto path = fs::weakly_canonical (fs::absolute (fs::path (file), error), error);
        if (error || ! isInside (path, folder))
            return false;
        // Also fails for a file that does not exist, which then counts as not allowed.
        const auto size = fs::file_size (path, error);
        return ! error && size <= limit;
    }

    fs::path folder;
    std::uintmax_t limit;
    std::string refused;
};

bool finite (const aiVector3D& v) noexcept
{
    return std::isfinite (v.x) && std::isfinite (v.y) && std::isfinite (v.z);
}

// The key, type and index come together from one AI_MATKEY macro. A colour that is missing or not
// finite gives the fallback; others are clamped, so (1.4, 0.5, -0.2) becomes (1, 0.5, 0).
glm::vec3 colourOf (const aiMaterial& material, const char* key, unsigned int type, unsigned int index, glm::vec3 fallback)
{
    aiColor3D colour;
    if (material.Get (key, type, index, colour) != AI_SUCCESS || ! std::isfinite (colour.r) || ! std::isfinite (colour.g)
        || ! std::isfinite (colour.b))
        return fallback;
    return glm::clamp (glm::vec3 (colour.r, colour.g, colour.b), glm::vec3 (0.0f), glm::vec3 (1.0f));
}

} // namespace

Result<std::shared_ptr<const LoadedModel>, std::string> loadModelFile (const fs::path& file, const ModelLimits& limits)
{
    std::error_code error;
    // The canonical form matters beyond the messages: its parent becomes the folder that isInside
    // compares canonical paths with.
    const auto path = fs::weakly_canonical (fs::absolute (file, error), error);
    if (error)
        return failure ("Cannot read the model " + file.string() + ": " + error.message());
    const auto size = fs::file_size (path, error);
    if (error)
        return failure ("Cannot read the model " + path.string() + ": " + error.message());
    // The shift by 20 turns bytes into whole megabytes for the message, 67108864 giving 64.
    if (size > limits.maxFileBytes)
        return failure ("The model " + path.string() + " is larger than " + std::to_string (limits.maxFileBytes >> 20) + " MB");

    try
    {
        Assimp::Importer importer;
        auto io = std::make_unique<FolderIOSystem> (path.parent_path(), limits.maxFileBytes);
        // A plain pointer kept to ask for the refused file later; it is valid only as long as the
        // importer, which deletes the handler.
        const auto* folderIO = io.get();
        importer.SetIOHandler (io.release()); // the importer owns it from here on
        // Lists what aiProcess_RemoveComponent strips. Normals are not among them, so those the
        // file brings are kept.
        importer.SetPropertyInteger (AI_CONFIG_PP_RVC_FLAGS, aiComponent_LIGHTS | aiComponent_CAMERAS | aiComponent_ANIMATIONS
                                                                 | aiComponent_TEXTURES | aiComponent_BONEWEIGHTS);
        // Keeps the model in its own coordinates instead of scaling it into the range -1 to 1.
        importer.SetPropertyBool (AI_CONFIG_PP_PTV_NORMALIZE, false);
        // Normals made for files without them are smooth across gentle bends, sharp at corners.
        importer.SetPropertyFloat (AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
        // PreTransformVertices applies the node transforms to the vertices, so the loop below can
        // read the mesh list without walking the node tree. Triangulate and SortByPType split the
        // polygons and part triangles from points and lines, which the test of primitive types
        // relies on.
        const auto* scene = importer.ReadFile (path.string(), aiProcess_Triangulate | aiProcess_GenSmoothNormals
                                                                  | aiProcess_JoinIdenticalVertices | aiProcess_RemoveComponent
                                                                  | aiProcess_PreTransformVertices | aiProcess_SortByPType
                                                                  | aiProcess_ValidateDataStructure);
        // Assimp can return a scene flagged incomplete, which is treated like no scene at all.
        if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0)
        {
            std::string reason = importer.GetErrorString();
            // A refused file is mentioned only when the load failed; a scene that Assimp completes
            // without it is still used.
            if (! folderIO->refusedFile().empty())
                reason += (reason.empty() ? "" : "; ") + std::string ("it refers to ") + folderIO->refusedFile()
                        + ", which is outside its folder or too large";
            return failure ("Cannot read the model " + path.string() + ": " + (reason.empty() ? "no scene in it" : reason));
        }
        if (scene->mNumMeshes > limits.maxMeshes)
            return failure ("The model " + path.string() + " has more than " + std::to_string (limits.maxMeshes) + " meshes");

        auto model = std::make_shared<LoadedModel>();
        std::size_t vertices = 0;
        std::size_t triangles = 0;
        // Both bounds start at the opposite extreme, so the first vertex replaces them. lowest()
        // is needed for the upper one, since min() of a float is a tiny positive number.
        glm::vec3 low (std::numeric_limits<float>::max());
        glm::vec3 high (std::numeric_limits<float>::lowest());
        for (unsigned int m = 0; m < scene->mNumMeshes; ++m)
        {
            const auto& mesh = *scene->mMeshes[m];
            if ((mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 || mesh.mNumVertices == 0)
                continue; // points and lines have no surface to light
            // The totals run over all meshes used so far and are tested before any memory is
            // reserved for this one.
            vertices += mesh.mNumVertices;
            triangles += mesh.mNumFaces;
            if (vertices > limits.maxVertices || triangles > limits.maxTriangles)
                return failure ("The model " + path.string() + " has more than " + std::to_string (limits.maxVertices)
                                + " vertices or " + std::to_string (limits.maxTriangles) + " triangles");

            ModelMesh part;
            part.positions.reserve (mesh.mNumVertices * 3);
            part.normals.reserve (mesh.mNumVertices * 3);
            for (unsigned int v = 0; v < mesh.mNumVertices; ++v)
            {
                const auto& p = mesh.mVertices[v];
                // A bad position fails the whole model, as it would also spoil the bounds; a bad
                // normal below is only replaced.
                if (! finite (p))
                    return failure ("The model " + path.string() + " has a vertex that is no number");
                part.positions.insert (part.positions.end(), { p.x, p.y, p.z });
                low = glm::min (low, glm::vec3 (p.x, p.y, p.z));
                high = glm::max (high, glm::vec3 (p.x, p.y, p.z));
                aiVector3D n = mesh.mNormals != nullptr ? mesh.mNormals[v] : aiVector3D (0.0f, 0.0f, 1.0f);
                // A squared length under 1e-12 means a length under 1e-6, too short to give a
                // direction. Such normals, and those not finite, point along +Z; others are scaled
                // to length 1, so (0, 3, 4) becomes (0, 0.6, 0.8).
                if (! finite (n) || n.SquareLength() < 1e-12f)
                    n = aiVector3D (0.0f, 0.0f, 1.0f);
                n.Normalize();
                part.normals.insert (part.normals.end(), { n.x, n.y, n.z });
            }
            part.indices.reserve (mesh.mNumFaces * 3);
            for (unsigned int f = 0; f < mesh.mNumFaces; ++f)
            {
                const auto& face = mesh.mFaces[f];
                if (face.mNumIndices != 3)
                    continue;
                for (unsigned int i = 0; i < 3; ++i)
                {
                    // Indices count from 0 within their own mesh, so with 4 vertices the highest
                    // valid one is 3. Parts keep this numbering and are not merged.
                    if (face.mIndices[i] >= mesh.mNumVertices)
                        return failure ("The model " + path.string() + " names a vertex it does not have");
                    part.indices.push_back (face.mIndices[i]);
                }
            }
            if (mesh.mMaterialIndex < scene->mNumMaterials)
            {
                const auto& material = *scene->mMaterials[mesh.mMaterialIndex];
                // The part's own default goes in as the fallback, so a material without the colour
                // leaves it unchanged.
                part.diffuse = colourOf (material, AI_MATKEY_COLOR_DIFFUSE, part.diffuse);
                part.specular = colourOf (material, AI_MATKEY_COLOR_SPECULAR, part.specular);
                float shininess = 0.0f;
                // Zero, negative or missing values keep the part's default, and large ones are
                // capped, 2500 becoming 1000.
                if (material.Get (AI_MATKEY_SHININESS, shininess) == AI_SUCCESS && std::isfinite (shininess) && shininess > 0.0f)
                    part.shininess = std::min (shininess, 1000.0f);
            }
            model->meshes.push_back (std::move (part));
        }
        // Without a vertex the two corners still hold their starting extremes, so the model keeps
        // its default bounds. A file with no triangles still succeeds, with an empty mesh list.
        if (vertices > 0)
        {
            model->boundsMin = low;
            model->boundsMax = high;
        }
        // The model holds copies only, so it outlives the scene, which is freed with the importer
        // on leaving this block.
        return std::shared_ptr<const LoadedModel> (std::move (model));
    }
    catch (const std::bad_alloc&)
    {
        return failure ("The model " + path.string() + " needs more memory than there is");
    }
    catch (const std::exception& thrown)
    {
        return failure ("Cannot read the model " + path.string() + ": " + thrown.what());
    }
}

} // namespace qv
