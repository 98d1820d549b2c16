// The running instance with a project open in a temporary home: a shader whose imported image is
// hostile (a format nobody should decode, damaged tables, a tiny file that claims a huge picture,
// a path out of the shader's folder) fails that shader with the reason, while the instance goes on
// rendering the rest of the project.

#include "AppInstanceSupport.h"
#include "plugin/AudioUnitModel.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "platform/coding/Json.h"
#include "platform/image/PNGEncoder.h"
#include "project/Chain.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "render/isf/ISFScene.h"
#include "render/loop/RenderSettings.h"
#include "render/wrapper/ISFSceneWrapper.h"

#include "../plugin/PluginTestSupport.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::SilentPanel;
using test::firstScene;
using test::renders;
using test::waitUntil;

struct HostileCase
{
    const char* label;
    // The IMPORTED image's PATH, relative to the shader's folder.
    const char* path;
    // The file put there (relative to the shader folder's parent for a path that leaves it).
    const char* fixture;
    const char* error;
};

class HostileImages : public test::SmallInstanceTest<::testing::TestWithParam<HostileCase>>
{
protected:
    // A copy of the shipped example whose first track's shader imports an image from the path.
    fs::path exampleImporting (const std::string& path)
    {
        const auto package = exampleCopy ("Hostile");

        Json project;
        std::ifstream (package / "project") >> project;
        auto& record = project["tracks"][0]["modules"][0]["video_effects"][0]["renderer"]["isf"]["_0"]["isf_source"]["api"]["_0"];
        record["title"] = "Picture";
        record["rawFragmentSource"] = "/*{ \"ISFVSN\": \"2\", \"IMPORTED\": { \"picture\": { \"PATH\": \"" + path + "\" } } }*/\n"
                                      "void main() { gl_FragColor = IMG_NORM_PIXEL(picture, vec2(0.5)); }\n";
        std::ofstream (package / "project", std::ios::trunc) << project.dump();
        return package;
    }


};

TEST_P (HostileImages, FailTheirShaderWithTheReasonWhileTheInstanceRendersOn)
{
    const auto& each = GetParam();
    const auto target = (shaderFolder() / each.path).lexically_normal();
    fs::create_directories (target.parent_path());
    if (std::string (each.fixture).empty())
    {
        // A good picture: what gives it away is where it is.
        const std::uint8_t pixel[] = { 1, 2, 3, 255 };
        ASSERT_TRUE (writePNGFile (target, { pixel, 1, 1, 0 }));
    }
    else
        fs::copy_file (test::sourcePath ("tests/platform/image/hostile") / each.fixture, target);

    const auto opened = instance->openPackage (exampleImporting (each.path));
    ASSERT_TRUE (opened) << opened.error().message;
    const auto project = instance->project();
    ASSERT_NE (project, nullptr);
    const auto tracks = project->tracks().get();
    ASSERT_GE (tracks.size(), 2u);
    const auto hostile = firstScene (*tracks[0]);
    const auto other = firstScene (*tracks[1]);
    ASSERT_NE (hostile, nullptr);
    ASSERT_NE (other, nullptr);

    ASSERT_TRUE (waitUntil ([&] { return hostile->error().has_value(); })) << "the shader never failed";
    const auto message = hostile->error()->message;
    EXPECT_EQ (message.rfind ("Imported image \"picture\": ", 0), 0u) << message;
    EXPECT_NE (message.find (each.error), std::string::npos) << message;
    EXPECT_FALSE (test::onRenderQueue ([&] { return hostile->scene() != nullptr && hostile->scene()->isLoaded(); }));

    // The rest of the project renders, frame after frame.
    EXPECT_TRUE (waitUntil ([&] { return renders (other); }));
    const auto framesBefore = test::onRenderQueue ([&] { return other->scene()->frameIndex(); });
    EXPECT_TRUE (waitUntil ([&] { return test::onRenderQueue ([&] { return other->scene()->frameIndex(); }) > framesBefore + 2; }));
    EXPECT_EQ (instance->project(), project);
}

INSTANTIATE_TEST_SUITE_P (
    Files, HostileImages,
    ::testing::Values (
        HostileCase { "a 16-bit PGM", "picture.pgm", "pgm-16-bit.pgm", "neither a PNG nor a JPEG" },
        HostileCase { "JPEG Huffman counts over 256", "picture.jpg", "jpeg-huffman-counts.jpg", "The JPEG image cannot be decoded" },
        HostileCase { "a progressive JPEG with an undefined table", "picture.jpg", "jpeg-progressive-undefined-table.jpg",
                      "The JPEG image cannot be decoded" },
        HostileCase { "49 bytes claiming 4112 x 4112", "picture.png", "png-claims-4112-square.png", "The image is 4112x4112 pixels" },
        HostileCase { "a PNG claiming 8192 x 8192", "images/picture.png", "png-claims-8192-square.png", "The image is 8192x8192 pixels" },
        HostileCase { "a good picture outside the folder", "../outside.png", "", "lies outside the shader's folder" }),
    [] (const auto& info) {
        std::string name;
        for (const char c : std::string (info.param.label))
            if (std::isalnum (static_cast<unsigned char> (c)))
                name += c;
        return name;
    });

} // namespace
} // namespace qv
