/*
 * Checks the saved form of a shader wrapper: its parameters and its source, which is either a
 * bundled shader's name or an online shader's whole record. Tests write a wrapper to JSON, read it
 * back and compare, or hand the reader a damaged record and look at the error. Reading an online
 * shader also writes its files into the test home's shader folder, so a disk failure makes the
 * read fail. Parameters that come from a record are kept, and are not rebuilt when the scene
 * loads.
 */
#include "render/wrapper/ISFSceneWrapper.h"

#include "WrapperTestSupport.h"

#include "render/wrapper/ShaderFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {

namespace {

class WrapperRecord : public ::testing::Test
{
protected:
    // Online shaders write their files into the test home's shader folder.
    std::shared_ptr<ISFSceneWrapper> read (const Json& record) const
    {
        return fromJson<std::shared_ptr<ISFSceneWrapper>> (record);
    }

    // Sets up the test home before anything is read, so the files that read() causes to be written
    // land there.
    TestShaderFolder folder;
    TestProject project;
};

// A writer that can write nothing, like a full disk.
struct FailingWriter final : ShaderFileWriter
{
    // Returning no path is how a writer reports failure; the wrapper's constructor has to turn
    // that into an error.
    std::optional<std::filesystem::path> writeShaderFiles (const ISFShaderResponse&, bool) const override { return std::nullopt; }
};

} // namespace

TEST_F (WrapperRecord, IsTheParametersThenTheSource)
{
    const auto wrapper = std::make_shared<ISFSceneWrapper> ("Transform");
    wrapper->setParameters ({ Parameter::boolParameter ("lockedScale", false) });

    const auto record = toJson (*wrapper);
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "parameters", "isf_source" }));
    EXPECT_EQ (record["parameters"].size(), 1u);
    // A source is an object with a single key that names its kind, here "bundled", with the
    // content under "_0".
    EXPECT_EQ (record["isf_source"], Json::parse (R"({ "bundled": { "_0": "Transform" } })"));
}

TEST_F (WrapperRecord, ReadingGivesANewWrapperThatKeepsTheRecordsParameters)
{
    const auto original = folder.wrapperOver ("Level");
    onRenderThread ([&] { original->loadScene (project); return 0; });
    settle();
    // A value other than the shader's default, so that a rebuilt parameter could not pass for the
    // saved one.
    std::get<std::shared_ptr<FloatValue>> (parameterNamed (*original, "level")->value())->setValueFromControl (0.75f);
    const auto record = toJson (*original);

    const auto wrapper = read (record);
    // Reading makes a wrapper with an identity of its own, unequal to the original although both
    // give the same record.
    EXPECT_NE (*wrapper, *original);
    EXPECT_FALSE (wrapper->shouldInflateParams());
    EXPECT_EQ (wrapper->name(), "Level");
    EXPECT_EQ (toJson (*wrapper), record);

    // Loading the scene does not rebuild them from the shader's inputs.
    const auto level = parameterNamed (*wrapper, "level");
    ASSERT_NE (level, nullptr);
    // Rendering loads the scene, and settle() then gives a rebuild the chance to happen. The
    // pointer comparison below would catch it.
    const auto frame = onRenderThread ([&] { return wrapper->render (project, nullptr, nullptr, std::nullopt, pixelSize (2, 2)); });
    settle();
    EXPECT_EQ (parameterNamed (*wrapper, "level"), level);
    EXPECT_TRUE (near (firstPixelOf (frame), { 0.75f, 0.75f, 0.75f, 1.0f }));
}

TEST_F (WrapperRecord, AnOnlineShaderKeepsItsWholeRecordAndWritesItsFilesAgain)
{
    const auto shaderJson = shaderRecordJson ("Level", wrapperTestShader ("Level"));
    Json record = Json::object();
    record["parameters"] = Json::array();
    record["isf_source"]["api"]["_0"] = shaderJson;

    const auto wrapper = read (record);
    EXPECT_EQ (wrapper->name(), "Level");
    // No frame has been rendered: reading the record alone is enough to write the file.
    EXPECT_TRUE (std::filesystem::exists (wrapper->filename())) << wrapper->filename();
    EXPECT_EQ (std::filesystem::path (wrapper->filename()).parent_path(), folder.home.tree() / "shaders");
    // Members the engine does not read ("createdAt", "description" ...) are written back too.
    EXPECT_EQ (toJson (*wrapper), record);
}

TEST_F (WrapperRecord, ABadRecordFailsAsAWholeAndSaysWhy)
{
    struct Case
    {
        std::string what;
        std::string record;
        std::string underlying;
    };
    // Each record has one fault. The last field is text that must appear in the full description
    // of the error, so the cause inside stays visible under the wrapper's general message.
    const std::vector<Case> cases {
        { "a source with two cases",
          R"({ "parameters": [], "isf_source": { "bundled": { "_0": "Transform" },
                                                 "api": { "_0": { "id": "x", "title": "x", "rawFragmentSource": "", "rawVertexSource": "" } } } })",
          "Invalid number of keys found, expected one." },
        { "a source with no case", R"({ "parameters": [], "isf_source": {} })", "Invalid number of keys found, expected one." },
        { "no source", R"({ "parameters": [] })", "isf_source" },
        { "no parameters", R"({ "isf_source": { "bundled": { "_0": "Transform" } } })", "parameters" },
        { "a bad parameter",
          R"({ "parameters": [ { "name": "x", "type": 9, "value": {} } ], "isf_source": { "bundled": { "_0": "Transform" } } })",
          "Wrong type for Param" },
        { "an online shader without its source", R"({ "parameters": [], "isf_source": { "api": { "_0": { "id": "x", "title": "x" } } } })",
          "rawFragmentSource" },
    };
    for (const auto& each : cases)
    {
        ::testing::internal::CaptureStderr();
        try
        {
            read (Json::parse (each.record));
            // Reached only when read() did not throw, so a record that is wrongly accepted fails
            // the test by name.
            ADD_FAILURE() << each.what << " was read";
        }
        catch (const DecodingError& error)
        {
            // Whatever the cause, the outer error has the same kind and description; the cause is
            // found through describe().
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch) << each.what;
            EXPECT_EQ (error.description(), "Wrong type for ISFSceneWrapper") << each.what;
            EXPECT_NE (error.describe().find (each.underlying), std::string::npos) << each.what << ": " << error.describe();
        }
        // One line: the wrapper's, or that of the parameter whose read failed inside it.
        const auto console = ::testing::internal::GetCapturedStderr();
        // Taking the captured text also ends the capture, which has to happen before the next
        // round starts a new one.
        EXPECT_EQ (std::count (console.begin(), console.end(), '\n'), 1) << each.what << ": " << console;
        // The second prefix is spelled with three r's because that is what the parameter's reader
        // prints.
        EXPECT_TRUE (console.starts_with ("ISF Scene Decode Error") || console.starts_with ("Errror"))
            << each.what << ": " << console;
    }
}

TEST_F (WrapperRecord, AnOnlineShaderWhoseFilesCannotBeWrittenGivesNoWrapper)
{
    const auto shader = shaderRecord ("Level", wrapperTestShader ("Level"));
    const FailingWriter failing;
    try
    {
        ISFSceneWrapper wrapper (shader, failing);
        ADD_FAILURE() << "a wrapper without a file";
    }
    catch (const DecodingError& error)
    {
        // Thrown straight from the constructor, the error is a bare one, with neither a path nor a
        // description.
        EXPECT_EQ (error.kind(), DecodingError::Kind::valueNotFound);
        EXPECT_TRUE (error.codingPath().empty());
        EXPECT_EQ (error.description(), "");
    }

    // Read from a record, the same failure fails the record: here a file stands where the user's
    // shader folder belongs. Once the folder can be made, the record reads and writes its file.
    Json record = Json::object();
    record["parameters"] = Json::array();
    // The source "x" is no valid shader, but reading a record only writes the source and does not
    // build it.
    record["isf_source"]["api"]["_0"] = shaderRecordJson ("Level", "x");
    const auto shaders = folder.home.tree() / "shaders";
    // The home's tree has to exist before a plain file can be put where the shader folder belongs.
    std::filesystem::create_directories (folder.home.tree());
    writeFileAtomically (shaders, "not a folder");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW (read (record), DecodingError);
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("ERROR WRITING TO FILE"), std::string::npos);

    // With the file gone, the same record reads without a change, so the failure left nothing
    // behind that blocks a second try.
    std::filesystem::remove (shaders);
    const auto wrapper = read (record);
    // The test id depends on the title's length: "Level" has 5 letters, so it begins "c0ffee5" and
    // the file is "Level-id-c0ffee5.fs".
    EXPECT_EQ (wrapper->filename(), (shaders / ShaderFolderWriter::baseName ("Level", shaderRecord ("Level", "x").id())).string() + ".fs");
    EXPECT_TRUE (std::filesystem::is_regular_file (wrapper->filename()));
}

} // namespace qv::test
