/*
 * Checks which files an imported image's PATH may reach and how a bad image is reported. A fixture
 * lays out a shader folder, a second folder beside it and links between them on disk, afresh for
 * each test. Some tests ask importedImageFile directly about a path; the others go the whole way,
 * first readISFShaderSource for the header and then decodeImportedImages for the pixels. The scene
 * and its rendering take no part.
 */
#include "platform/image/PNGEncoder.h"
#include "render/isf/ISFImageFile.h"
#include "render/isf/ISFPreparedShader.h"

#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

// The path goes into the JSON as it is, so it must hold no quotes or backslashes. The image is
// named "picture", the name the error messages are expected to carry.
std::string shaderImporting (const std::string& path)
{
    return "/*{ \"ISFVSN\": \"2\", \"IMPORTED\": { \"picture\": { \"PATH\": \"" + path + "\" } } }*/\n"
           "void main() { gl_FragColor = IMG_NORM_PIXEL(picture, vec2(0.5)); }\n";
}

// Writes a PNG in which each byte is 200, four bytes a pixel. A failed ASSERT here leaves only
// this helper, so the caller carries on with the file missing.
void writePicture (const fs::path& file, int width = 2, int height = 1)
{
    const std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width * height * 4), 200);
    ASSERT_TRUE (writePNGFile (file, { pixels, width, height, 0 }));
}

// A shader folder beside a folder it must not reach into.
class ImportedImages : public ::testing::Test
{
protected:
    // The folders come first because the pictures and links need them. "link.png" and "linked"
    // lead out of the shader folder, while "alias" leads to another place within it, so the tests
    // can tell a refusal of links from a refusal of where they end.
    ImportedImages()
    {
        fs::create_directories (shaders / "sub");
        fs::create_directories (elsewhere);
        writePicture (shaders / "sub" / "inside.png");
        writePicture (elsewhere / "outside.png");
        fs::create_symlink (elsewhere / "outside.png", shaders / "link.png");
        fs::create_directory_symlink (elsewhere, shaders / "linked");
        fs::create_directory_symlink (shaders / "sub", shaders / "alias");
    }

    // Runs both steps of loading and returns the error of whichever fails first.
    ISFResult<void> decode (const std::string& path, const fs::path& folder)
    {
        auto prepared = readISFShaderSource (shaderImporting (path), std::nullopt, folder);
        if (! prepared)
            return failure (prepared.error());
        return decodeImportedImages (*prepared);
    }

    // Must stay above the two paths: members are initialised in the order they are declared, and
    // both paths are built from root.path.
    testing::TemporaryFolder root;
    fs::path shaders = root.path / "shaders";
    fs::path elsewhere = root.path / "elsewhere";
};

// The path is judged by where it ends once ".." and links are followed. "./sub/../sub/inside.png"
// comes back inside and is accepted, while "." and "sub/.." end at the folder itself, which is not
// a file in it.
TEST_F (ImportedImages, APathMayLeadOnlyToAFileInsideTheShadersFolder)
{
    struct Case
    {
        const char* path;
        bool inside;
    };
    const Case cases[] = {
        { "sub/inside.png", true },
        { "./sub/../sub/inside.png", true },
        { "alias/inside.png", true },              // a link that stays inside
        { "sub/not-there-yet.png", true },         // inside; reading it is what fails
        { "../elsewhere/outside.png", false },
        { "sub/../../elsewhere/outside.png", false },
        { "../../../../../../etc/passwd", false },
        { "link.png", false },                     // a link to a file outside
        { "linked/outside.png", false },           // through a linked folder
        { ".", false },
        { "sub/..", false },
    };
    for (const auto& each : cases)
    {
        const auto file = importedImageFile (shaders, each.path);
        EXPECT_EQ (file.has_value(), each.inside) << each.path;
        if (! file)
        {
            EXPECT_EQ (file.error().message, "Its PATH \"" + std::string (each.path) + "\" lies outside the shader's folder.");
        }
    }

    // The folder itself reached through a link: what counts is where both really are.
    fs::create_directory_symlink (shaders, root.path / "shortcut");
    EXPECT_TRUE (importedImageFile (root.path / "shortcut", "sub/inside.png").has_value());
    EXPECT_FALSE (importedImageFile (root.path / "shortcut", "../elsewhere/outside.png").has_value());
}

TEST_F (ImportedImages, ARefusalSaysNothingOfWhetherTheFileExists)
{
    // Must run before the picture is written: the first attempt finds no file, the second an
    // existing one, and the two errors have to be equal.
    const auto before = decode ("../elsewhere/secret.png", shaders);
    writePicture (elsewhere / "secret.png");
    const auto after = decode ("../elsewhere/secret.png", shaders);
    ASSERT_FALSE (before.has_value());
    ASSERT_FALSE (after.has_value());
    EXPECT_EQ (before.error(), after.error());
    EXPECT_EQ (after.error().message, "Imported image \"picture\": Its PATH \"../elsewhere/secret.png\" lies outside the shader's folder.");
}

TEST_F (ImportedImages, AHostileImageFailsTheShaderNamingTheImage)
{
    struct Case
    {
        const char* fixture;
        const char* error;
    };
    const Case cases[] = {
        { "pgm-16-bit.pgm", "neither a PNG nor a JPEG" },
        { "jpeg-huffman-counts.jpg", "The JPEG image cannot be decoded" },
        { "jpeg-progressive-undefined-table.jpg", "The JPEG image cannot be decoded" },
        { "png-claims-4112-square.png", "The image is 4112x4112 pixels" },
        { "png-claims-8192-square.png", "The image is 8192x8192 pixels" },
    };
    for (const auto& each : cases)
    {
        // Named as a PNG: the signature decides, not the name.
        fs::copy_file (test::sourcePath ("tests/platform/image/hostile") / each.fixture, shaders / "picture.png",
                       fs::copy_options::overwrite_existing);
        const auto decoded = decode ("picture.png", shaders);
        ASSERT_FALSE (decoded.has_value()) << each.fixture;
        // A search with rfind from position 0 can match only at the very start, so this checks
        // that the message begins with the image's name.
        EXPECT_EQ (decoded.error().message.rfind ("Imported image \"picture\": ", 0), 0u) << decoded.error().message;
        EXPECT_NE (decoded.error().message.find (each.error), std::string::npos) << decoded.error().message;
    }
}

// The limit itself is allowed: maxSide + 1 is refused and maxSide loads. A height of one pixel
// keeps both pictures small.
TEST_F (ImportedImages, ASideLongerThanAGPUBufferIsRefusedBeforeDecoding)
{
    writePicture (shaders / "wide.png", GPUBufferPool::maxSide + 1, 1);
    const auto decoded = decode ("wide.png", shaders);
    ASSERT_FALSE (decoded.has_value());
    EXPECT_NE (decoded.error().message.find (std::to_string (GPUBufferPool::maxSide) + " a side"), std::string::npos)
        << decoded.error().message;

    writePicture (shaders / "fits.png", GPUBufferPool::maxSide, 1);
    auto prepared = readISFShaderSource (shaderImporting ("fits.png"), std::nullopt, shaders);
    ASSERT_TRUE (prepared.has_value());
    // Reading the source only notes which images are needed. They count as needed until
    // decodeImportedImages has filled importedImages, so the order of the two calls is fixed.
    EXPECT_TRUE (prepared->needsImages());
    ASSERT_TRUE (decodeImportedImages (*prepared).has_value());
    EXPECT_FALSE (prepared->needsImages());
    EXPECT_EQ (prepared->importedImages.front().width, GPUBufferPool::maxSide);
}

} // namespace
} // namespace qv
