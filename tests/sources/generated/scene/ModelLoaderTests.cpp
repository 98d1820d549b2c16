// Model files read through assimp: OBJ and glTF written by the tests, the scale a model is shown
// at, and files that must be refused with a clear error.

#include "sources/generated/scene/ModelLoader.h"
#include "sources/generated/scene/SceneItems.h"

#include "support/SceneModels.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv::test {

namespace {

using testing::TemporaryFolder;

// Divides each mesh's index count by three, so every mesh is taken for a triangle list. A cube
// gives 12 whether its 36 indices lie in one mesh or are split over several.
std::size_t triangles (const LoadedModel& model)
{
    std::size_t count = 0;
    for (const auto& mesh : model.meshes)
        count += mesh.indices.size() / 3;
    return count;
}

} // namespace

TEST (ModelLoader, ReadsAnOBJCubeWithItsMaterialAndBounds)
{
    TemporaryFolder folder;
    testing::writeCubeOBJ (folder.path);
    const auto model = loadModelFile (folder / "cube.obj");
    ASSERT_TRUE (model) << model.error();
    const auto& cube = **model;
    EXPECT_EQ (triangles (cube), 12u);
    EXPECT_EQ (cube.boundsMin, glm::vec3 (-1.0f));
    EXPECT_EQ (cube.boundsMax, glm::vec3 (1.0f));
    // front() of an empty vector is undefined, so the test stops here instead of going on.
    ASSERT_FALSE (cube.meshes.empty());
    EXPECT_EQ (cube.meshes.front().diffuse, glm::vec3 (1.0f));
    EXPECT_EQ (cube.meshes.front().normals.size(), cube.meshes.front().positions.size());
}

TEST (ModelLoader, ReadsAGLTFWithAnEmbeddedOrANeighbouringBuffer)
{
    for (const std::string buffer : { "", "triangle.bin" })
    {
        TemporaryFolder folder;
        const auto file = testing::writeTriangleGLTF (folder.path, buffer);
        const auto model = loadModelFile (file);
        ASSERT_TRUE (model) << buffer << ": " << model.error();
        EXPECT_EQ (triangles (**model), 1u) << buffer;
        EXPECT_EQ ((*model)->boundsMax, glm::vec3 (4.0f, 2.0f, 0.0f)) << buffer;
    }
}

TEST (ModelLoader, RefusesFilesThatAreNoModelOrReachOutsideTheirFolderOrBeyondTheLimits)
{
    TemporaryFolder folder;
    // The models lie one level down, so ../outside.bin leaves their folder but still names a place
    // inside the temporary one.
    const auto inner = folder / "models";
    std::filesystem::create_directories (inner);
    testing::writeText (inner / "garbage.obj", std::string (4096, '\x7f'));
    testing::writeText (inner / "garbage.glb", "glTF\x02\x00\x00\x00\xff\xff\xff\x7f garbage");
    testing::writeCubeOBJ (inner);
    const auto outside = testing::writeTriangleGLTF (inner, "../outside.bin");

    // Empty limits leave ModelLimits at its defaults; the last two cases tighten one bound each,
    // and 4 vertices is fewer than a cube's eight corners. The reason is a fragment to look for,
    // not the whole message.
    const struct
    {
        const char* what;
        std::filesystem::path file;
        ModelLimits limits;
        const char* reason;
    } cases[] = {
        { "missing", inner / "none.obj", {}, "Cannot read the model" },
        { "no model", inner / "garbage.obj", {}, "garbage.obj" },
        { "broken binary glTF", inner / "garbage.glb", {}, "garbage.glb" },
        { "buffer outside its folder", outside, {}, "outside its folder" },
        { "file too large", inner / "cube.obj", { .maxFileBytes = 16 }, "larger than" },
        { "too many vertices", inner / "cube.obj", { .maxVertices = 4 }, "more than 4 vertices" },
    };
    for (const auto& each : cases)
    {
        const auto model = loadModelFile (each.file, each.limits);
        // A file that loads after all ends the whole test, because the next line reads the error
        // of a failed result.
        ASSERT_FALSE (model) << each.what;
        EXPECT_NE (model.error().find (each.reason), std::string::npos) << each.what << ": " << model.error();
    }
}

TEST (ModelLoader, AFileItemOfAHostileOrMissingFileEndsWithoutAModelAndSaysWhy)
{
    TemporaryFolder folder;
    testing::writeText (folder / "hostile.glb", "glTF\x02\x00\x00\x00\x10\x00\x00\x00JSON{\"asset\":");
    for (const auto& url : { fileURL (folder / "hostile.glb"), fileURL (folder / "gone.obj"), std::string ("https://example.com/a.obj") })
    {
        const auto file = SCN3DFile::create (url);
        file->load();
        // The minute is an upper bound, not a wait: polling ends as soon as loading does. A steady
        // clock keeps a change of the system time from moving the deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (file->isLoading() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // The loop also ends at the deadline, so this check tells a finished load from one that
        // hangs.
        EXPECT_FALSE (file->isLoading()) << url;
        EXPECT_EQ (file->model(), nullptr) << url;
        EXPECT_FALSE (file->loadError().empty()) << url;
    }
}

TEST (ModelLoader, AModelIsShownAtOneOverItsLargestExtentWithinAQuarterAndAHalf)
{
    // The reciprocal of the extent is held between 0.25 and 0.5: 1 gives 1 and is lowered to 0.5,
    // 3 gives 1/3 as it is, 10 gives 0.1 and is raised to 0.25. An extent of 0, which has no
    // reciprocal, takes 0.5.
    const struct
    {
        float extent;
        float scale;
    } cases[] = { { 0.0f, 0.5f }, { 1.0f, 0.5f }, { 2.0f, 0.5f }, { 3.0f, 1.0f / 3.0f }, { 10.0f, 0.25f } };
    for (const auto& each : cases)
    {
        LoadedModel model;
        model.boundsMax = { each.extent, each.extent / 2.0f, 0.0f };
        EXPECT_FLOAT_EQ (SCN3DFile::displayScale (model), each.scale) << each.extent;
    }
}

} // namespace qv::test
