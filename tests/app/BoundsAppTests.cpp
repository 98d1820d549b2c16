// The running instance in a temporary home, with projects at the bounds of their work and memory:
// a package with as many tracks as a project may hold opens and one with a track more is refused
// with the bound while the open project stays; shaders of every track share one GPU memory budget,
// so a second shader that would pass it is refused while the first keeps rendering, and renders
// once the first is gone.

#include "AppInstanceSupport.h"
#include "plugin/AudioUnitModel.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/Chain.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/RecordBounds.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/isf/ISFScene.h"
#include "render/loop/RenderSettings.h"
#include "render/wrapper/ISFSceneWrapper.h"

#include "../plugin/PluginTestSupport.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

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

// A chain item over an online shader of that title and fragment source.
Json shaderItem (const std::string& title, const std::string& fragment)
{
    const Json shader = { { "id", title + "-shader" }, { "title", title }, { "rawFragmentSource", fragment }, { "rawVertexSource", "" } };
    const Json scene = { { "parameters", Json::array() }, { "isf_source", { { "api", { { "_0", shader } } } } } };
    return { { "is_enabled", true }, { "renderer", { { "isf", { { "_0", scene } } } } } };
}

Json trackWith (Json items)
{
    return { { "modules", Json::array ({ Json { { "video_effects", std::move (items) }, { "name", "Chain" } } }) } };
}

// A package holding the project record.
fs::path writePackage (const fs::path& package, const Json& project)
{
    fs::create_directories (package / "shaders");
    std::ofstream (package / "project", std::ios::binary | std::ios::trunc) << project.dump();
    return package;
}


class BoundsApp : public test::SmallInstanceTest<>
{
};

TEST_F (BoundsApp, AProjectAtTheTrackBoundOpensAndOneTrackMoreIsRefusedWithTheBound)
{
    const auto full = writePackage (home / "Full.qvl", { { "tracks", Json::array_t (recordBounds::tracksPerProject, trackWith (Json::array())) } });
    const auto opened = instance->openPackage (full);
    ASSERT_TRUE (opened) << opened.error().message;
    test::settle();
    const auto project = instance->project();
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (project->tracks().get().size(), recordBounds::tracksPerProject);

    const auto over = writePackage (home / "Over.qvl", { { "tracks", Json::array_t (recordBounds::tracksPerProject + 1, trackWith (Json::array())) } });
    const auto refused = instance->openPackage (over);
    test::settle();
    ASSERT_FALSE (refused);
    EXPECT_NE (refused.error().message.find ("A project holds at most 256 tracks; this one holds 257."), std::string::npos)
        << refused.error().message;
    EXPECT_EQ (instance->project(), project) << "the open project stays open";
    EXPECT_EQ (project->tracks().get().size(), recordBounds::tracksPerProject);
}

// The budget of every scene in the process, set small for one test and restored after.
struct SmallSceneBudget
{
    explicit SmallSceneBudget (std::size_t bytes) { budget().setLimit (bytes); }
    ~SmallSceneBudget() { budget().setLimit (previous); }
    static GPUMemoryBudget& budget() { return GPUBufferPool::shared().sceneTargetBudget(); }
    const std::size_t previous = budget().limit();
};

TEST_F (BoundsApp, ShadersOfEveryTrackShareOneGPUBudget)
{
    // Each shader keeps a float buffer of 64 x 64 (64 KiB); the budget holds one of them.
    const SmallSceneBudget small (100 * 1024);
    const std::string shader = R"(/*{ "ISFVSN": "2", "PASSES": [
    { "TARGET": "kept", "FLOAT": true, "PERSISTENT": true, "WIDTH": 64, "HEIGHT": 64 }, {} ] }*/
void main() { gl_FragColor = PASSINDEX == 0 ? vec4(0.5) : vec4(IMG_NORM_PIXEL(kept, vec2(0.5)).rgb, 1.0); }
)";
    const auto package = writePackage (home / "Two.qvl", { { "tracks", Json::array ({ trackWith (Json::array ({ shaderItem ("First", shader) })),
                                                                                        trackWith (Json::array ({ shaderItem ("Second", shader) })) }) } });
    const auto opened = instance->openPackage (package);
    ASSERT_TRUE (opened) << opened.error().message;
    test::settle();
    const auto project = instance->project();
    ASSERT_NE (project, nullptr);
    auto tracks = project->tracks().get();
    ASSERT_EQ (tracks.size(), 2u);
    auto first = firstScene (*tracks[0]);
    const auto second = firstScene (*tracks[1]);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The bottom track renders first and takes its share; the second is refused.
    ASSERT_TRUE (waitUntil ([&] { return renders (first) && second->error().has_value(); }))
        << (second->error() ? second->error()->message : "the second shader rendered");
    EXPECT_NE (second->error()->message.find ("that all shaders may use together"), std::string::npos) << second->error()->message;

    // The first keeps rendering, frame after frame, beside the refused one.
    const auto framesBefore = test::onRenderQueue ([&] { return first->scene()->frameIndex(); });
    EXPECT_TRUE (waitUntil ([&] {
        return test::onRenderQueue ([&] { return first->scene()->frameIndex(); }) > framesBefore + 3 && renders (first);
    }));
    EXPECT_TRUE (second->error().has_value());

    // The person deletes the first shader from its chain: it gives its share back and the second
    // renders.
    tracks[0]->modules().get().front()->setVideoEffects ({});
    first.reset();
    tracks.clear();
    EXPECT_TRUE (waitUntil ([&] { return renders (second); }))
        << (second->error() ? second->error()->message : "the second shader has not loaded");
}

} // namespace
} // namespace qv
