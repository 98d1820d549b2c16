/*
 * Checks the writing of a shader as a fragment file and, when its vertex source is long enough, a
 * vertex file beside it. A shader is built from a JSON record, written by one call with a flag
 * that picks the lasting or the temporary folder, and then read back from disk. The two files
 * share a name made from the title and the start of the id. The fragment file decides the result:
 * without it there is no path and no vertex file.
 */
#include "ImportTestSupport.h"

#include "platform/coding/JsonCoder.h"
#include "project/ProjectFileManager.h"
#include "render/wrapper/ISFShaderResponse.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::contentsOf;
using test::TemporaryHome;

const std::string fragmentSource = "void main() { gl_FragColor = vec4(1.0); }";

// Builds the response through the JSON decoder. The default vertex source is empty, so tests that
// do not pass one expect a fragment file only.
ISFShaderResponse shader (const std::string& id, const std::string& title, const std::string& vertex = "",
                          const std::string& fragment = fragmentSource)
{
    Json record = Json::object();
    record["id"] = id;
    record["title"] = title;
    record["rawFragmentSource"] = fragment;
    record["rawVertexSource"] = vertex;
    record["description"] = "kept, never read";
    return fromJson<ISFShaderResponse> (record);
}

//==============================================================================
TEST (ShaderFileWriting, NamesTheFilesAfterTheTitleAndTheStartOfTheIdInTheChosenFolder)
{
    struct Case
    {
        std::string id;
        std::string title;
        bool temporary;
        fs::path file; // below the root
    };
    // At most seven characters of the id are used: "abcdef123456" gives "abcdef1", "abcdefg" fits
    // exactly, and "abc" is taken whole without padding.
    const std::vector<Case> cases {
        { "abcdef123456", "Wave", false, fs::path ("shaders") / "Wave-id-abcdef1.fs" },
        { "abcdef123456", "Wave", true, fs::path ("shadersTemp") / "Wave-id-abcdef1.fs" },
        { "abc", "Short", false, fs::path ("shaders") / "Short-id-abc.fs" },
        { "abcdefg", "Seven", false, fs::path ("shaders") / "Seven-id-abcdefg.fs" },
    };
    for (const auto& each : cases)
    {
        TemporaryHome home;
        const auto written = ProjectFileManager::writeShaderFiles (shader (each.id, each.title), each.temporary);
        ASSERT_TRUE (written.has_value()) << each.file;
        // The result is a string, not a path, so the expected path is converted before comparing.
        EXPECT_EQ (*written, (home.root() / each.file).string());
        EXPECT_EQ (contentsOf (*written), fragmentSource);
        // Only the folder asked for is made.
        EXPECT_FALSE (fs::exists (home.root() / (each.temporary ? "shaders" : "shadersTemp"))) << each.file;
    }
}

TEST (ShaderFileWriting, TheVertexFileNeedsThirtyFourCharactersBesidesWhiteSpace)
{
    // Splits the count around a line break, so 33 becomes 16 and 17 characters. The white space
    // adds 8 more wherever it stands.
    const auto padded = [] (std::size_t characters)
    {
        // White space of every kind around and between, as sources come from the site.
        return " \n\t" + std::string (characters / 2, 'v') + "\r\n  " + std::string (characters - characters / 2, 'v') + "\n";
    };
    struct Case
    {
        std::size_t characters;
        bool vertexFile;
    };
    // 33 and 34 sit on either side of the limit. With its white space the 33 case is 41 characters
    // long, so it would wrongly get a file if white space counted.
    for (const auto& each : std::vector<Case> { { 0, false }, { 33, false }, { 34, true }, { 200, true } })
    {
        TemporaryHome home;
        const auto vertex = padded (each.characters);
        ASSERT_TRUE (ProjectFileManager::writeShaderFiles (shader ("abcdef123456", "Wave", vertex), false).has_value());

        const auto vertexFile = home.root() / "shaders" / "Wave-id-abcdef1.vs";
        EXPECT_EQ (fs::exists (vertexFile), each.vertexFile) << each.characters;
        if (each.vertexFile)
        {
            // White space is left out for counting only; the file has to hold the source byte for
            // byte.
            EXPECT_EQ (contentsOf (vertexFile), vertex) << "written as it came, white space and all";
        }
    }
}

TEST (ShaderFileWriting, WritingTheShaderAgainRefreshesItsFiles)
{
    TemporaryHome home;
    const std::string vertex (40, 'v');
    ProjectFileManager::writeShaderFiles (shader ("abcdef123456", "Wave", vertex, "old fragment"), false);
    // The new fragment is shorter than the old one, so leftover bytes would show. The vertex
    // source changes too, to prove that both files are rewritten.
    const auto written = ProjectFileManager::writeShaderFiles (shader ("abcdef123456", "Wave", vertex + "2", "new"),
                                                               false);

    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (contentsOf (*written), "new");
    EXPECT_EQ (contentsOf (home.root() / "shaders" / "Wave-id-abcdef1.vs"), vertex + "2");
    // Two files in the whole home: writing again replaces them and adds no numbered copies.
    EXPECT_EQ (home.allFiles().size(), 2u);
}

TEST (ShaderFileWriting, AFragmentFileThatCannotBeWrittenGivesNoneAndNoVertexFile)
{
    TemporaryHome home;
    // A folder in the way of the fragment file.
    fs::create_directories (home.root() / "shaders" / "Wave-id-abcdef1.fs" / "inside");

    ::testing::internal::CaptureStderr();
    // Forty characters are enough for a vertex file, so its absence below is due to the failed
    // fragment and not to a short source.
    const auto written = ProjectFileManager::writeShaderFiles (shader ("abcdef123456", "Wave", std::string (40, 'v')),
                                                               false);
    EXPECT_TRUE (::testing::internal::GetCapturedStderr().starts_with ("ERROR WRITING TO FILE"));

    EXPECT_FALSE (written.has_value());
    EXPECT_FALSE (fs::exists (home.root() / "shaders" / "Wave-id-abcdef1.vs"));
}

TEST (ShaderFileWriting, AShaderFolderThatCannotBeMadeGivesNone)
{
    TemporaryHome home;
    // The flag true selects shadersTemp, so that is the folder to block.
    test::writeFile (home.root() / "shadersTemp", "a file where the folder belongs");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (ProjectFileManager::writeShaderFiles (shader ("abcdef123456", "Wave"), true).has_value());
    EXPECT_TRUE (::testing::internal::GetCapturedStderr().starts_with ("ERROR WRITING TO FILE"));
}

TEST (ShaderFileWriting, TitlesAndIdsFromOutsideStayOneFileInsideTheShaderFolder)
{
    struct Case
    {
        std::string title;
        std::string id;
    };
    // Awkward text comes in the title, the id or both. The awkward ids are at most seven
    // characters long, so all of it falls in the part that goes into the name. The explicit
    // lengths 9 and 7 keep what follows each NUL, and the long titles would exceed the usual limit
    // for a file name.
    const std::vector<Case> cases {
        { "../../x", "abcdef123456" },
        { "/etc/passwd", "abcdef123456" },
        { "a/b", "abcdef123456" },
        { "..", "abcdef123456" },
        { "", "abcdef123456" },
        { "Wave", "" },
        { "", "" },
        { "Wave", "../../x" },
        { "Wave", "/etc/pa" },
        { "..", ".." },
        { std::string ("nul\0title", 9), std::string ("ab\0cdef", 7) },
        { std::string (1000, 't'), "abcdef123456" },
        { std::string (400, '/'), std::string (7, '/') },
    };
    for (const auto& each : cases)
    {
        TemporaryHome home;
        // Long enough to get a vertex file, so both names are put to the test.
        const auto vertex = std::string (40, 'v');
        const auto written = ProjectFileManager::writeShaderFiles (shader (each.id, each.title, vertex), false);
        ASSERT_TRUE (written.has_value()) << each.title << " / " << each.id;

        const fs::path fragment (*written);
        const auto folder = home.root() / "shaders";
        // The file lies directly in the folder, so no slash from a title or id made a level of its
        // own.
        EXPECT_EQ (fragment.parent_path(), folder) << each.title << " / " << each.id;
        EXPECT_EQ (fragment.extension(), ".fs");
        // 255 bytes is the usual limit for one name, and it has to hold with the id and the
        // extension included.
        EXPECT_LE (fragment.filename().string().size(), 255u);
        auto vertexFile = fragment;
        // Swapping the extension gives the expected vertex name, so any shortening must leave the
        // same stem for both files.
        vertexFile.replace_extension (".vs");
        const auto relative = [&] (const fs::path& file) { return file.lexically_relative (home.folder.path).string(); };
        // Exactly this pair may exist in the home, which rules out leftovers and files in other
        // folders there.
        EXPECT_EQ (home.allFiles(), (std::set<std::string> { relative (fragment), relative (vertexFile) }))
            << each.title << " / " << each.id;
    }
}

} // namespace
} // namespace qv
