/*
 * Checks how an online shader's record becomes files on disk: the name built from title and id,
 * when a vertex file goes beside the fragment file, and what is left behind when writing fails.
 * Each test gets its own temporary root with a writer over two folders in it, neither of which
 * exists at the start. The tests go through write(), which gives the fragment file's path or
 * nothing, and then look at the files themselves.
 */
#include "render/wrapper/ShaderFolderWriter.h"

#include "WrapperTestSupport.h"
#include "platform/gl/GLProgramBuilder.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

class ShaderFiles : public ::testing::Test
{
protected:
    std::filesystem::path shaders() const { return root / "shaders"; }
    std::filesystem::path temporary() const { return root / "shadersTemp"; }

    std::optional<std::filesystem::path> write (const Json& record, bool toTemporary = false) const
    {
        return writer.writeShaderFiles (fromJson<ISFShaderResponse> (record), toTemporary);
    }

    // Replaces the id that shaderRecordJson() derives from the title's length, so a test can
    // choose the part of the file name that comes from it.
    static Json record (const std::string& id, const std::string& title, const std::string& vertex = "")
    {
        auto json = shaderRecordJson (title, "void main() { gl_FragColor = vec4(1.0); }", vertex);
        json["id"] = id;
        return json;
    }

    // Must stay declared before the writer, whose initialiser builds both of its paths from root.
    testing::TemporaryFolder root;
    ShaderFolderWriter writer { shaders(), temporary() };
};

} // namespace

TEST_F (ShaderFiles, AreNamedAfterTheTitleAndTheStartOfTheIdInsideTheFolder)
{
    struct Case
    {
        std::string title;
        std::string id;
        std::string fileName;
    };
    // The name is the title, "-id-" and the first seven characters of the id: "abcdef123456" gives
    // "abcdef1", while "abc" is kept whole. Slashes, backslashes and control characters each
    // become an underscore, but dots stay. In the last case eight two-byte characters are cut to
    // seven, which is 14 bytes.
    const std::vector<Case> cases {
        { "Wave", "abcdef123456", "Wave-id-abcdef1.fs" },
        { "Wave", "abc", "Wave-id-abc.fs" },
        // Outside text never leaves the folder or makes a second path component.
        { "../../etc/passwd", "ab/cd", ".._.._etc_passwd-id-ab_cd.fs" },
        { "tab\tand\\back", "\x01id", "tab_and_back-id-_id.fs" },
        // Seven characters, not seven bytes.
        { "Fl\xc3\xbc" "gel", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
          "Fl\xc3\xbc" "gel-id-\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.fs" },
    };
    for (const auto& each : cases)
    {
        const auto written = write (record (each.id, each.title));
        ASSERT_TRUE (written.has_value()) << each.title;
        EXPECT_EQ (*written, shaders() / each.fileName);
        EXPECT_TRUE (exists (*written)) << each.fileName;
    }
}

TEST_F (ShaderFiles, AVeryLongTitleStillGivesAFileNameTheFileSystemTakes)
{
    const auto written = write (record ("abcdef123456", std::string (400, 'x')));
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->parent_path(), shaders());
    EXPECT_LE (written->filename().string().size(), 255u);
    // The title is what gets shortened; the id part and the extension survive, so the file still
    // ends in ".fs".
    EXPECT_TRUE (written->filename().string().ends_with ("x-id-abcdef1.fs"));
    EXPECT_TRUE (exists (*written));
}

TEST_F (ShaderFiles, TheVertexFileNeedsThirtyFourCharactersBesidesWhiteSpace)
{
    const std::string thirtyThree (33, 'v');
    // Twice 17 letters make 34, with white space before, between and after them. That white space
    // is not counted, yet it is written to the file unchanged.
    const std::string thirtyFour = "\n  " + std::string (17, 'v') + " \t" + std::string (17, 'v') + "\n";

    write (record ("short", "Short", "  " + thirtyThree + "\n\n"));
    EXPECT_TRUE (exists (shaders() / "Short-id-short.fs"));
    EXPECT_FALSE (exists (shaders() / "Short-id-short.vs"));

    write (record ("long", "Long", thirtyFour));
    EXPECT_EQ (readWholeFile (shaders() / "Long-id-long.vs"), thirtyFour);
}

TEST_F (ShaderFiles, WritingAgainReplacesBothFiles)
{
    // 40 letters are enough for a vertex file, so the first write leaves one. The second record
    // has the same title and id, hence the same file names, but an empty vertex source.
    auto first = record ("abcdef123456", "Wave", std::string (40, 'v'));
    first["rawFragmentSource"] = "first";
    write (first);

    auto second = record ("abcdef123456", "Wave");
    second["rawFragmentSource"] = "second";
    write (second);

    EXPECT_EQ (readWholeFile (shaders() / "Wave-id-abcdef1.fs"), "second");
    // A vertex file left from the first version would be loaded with the second.
    EXPECT_FALSE (exists (shaders() / "Wave-id-abcdef1.vs"));
}

TEST_F (ShaderFiles, TheTemporaryFlagWritesIntoTheTemporaryFolder)
{
    const auto written = write (record ("abcdef123456", "Wave"), true);
    EXPECT_EQ (written, temporary() / "Wave-id-abcdef1.fs");
    EXPECT_FALSE (exists (shaders()));
}

TEST_F (ShaderFiles, AFragmentFileThatCannotBeWrittenGivesNoPathAndNoVertexFile)
{
    // The shader folder is a plain file, so nothing can be written inside it.
    writeFileAtomically (shaders(), "in the way");
    // The vertex source is long enough to be written, so a missing vertex file is due to the
    // fragment's failure.
    EXPECT_EQ (write (record ("abcdef123456", "Wave", std::string (40, 'v'))), std::nullopt);

    // A source beyond what any shader builds from is not written either.
    auto huge = record ("abcdef123456", "Huge", std::string (40, 'v'));
    huge["rawFragmentSource"] = std::string (maxShaderSourceLength + 1, ' ');
    // Goes to the temporary folder, because the shader folder is blocked by the plain file and
    // would fail whatever the length.
    EXPECT_EQ (write (huge, true), std::nullopt);
    EXPECT_FALSE (exists (temporary() / "Huge-id-abcdef1.fs"));
    EXPECT_FALSE (exists (temporary() / "Huge-id-abcdef1.vs"));
}

} // namespace qv::test
