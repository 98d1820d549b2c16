#pragma once

// What the end-to-end tests of an instance that opens packages by path share.

#include "platform/dispatch/MainQueue.h"
#include "plugin/AudioUnitModel.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/Chain.h"
#include "project/FilePanel.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "render/isf/ISFScene.h"
#include "render/loop/RenderSettings.h"
#include "render/wrapper/ISFSceneWrapper.h"

#include "../plugin/PluginTestSupport.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv::test {

// A panel nobody answers: these tests open and save packages by path.
struct SilentPanel final : FilePanel
{
    void presentOpen (const FilePanelOptions&, Completion) override {}
    void presentSave (const FilePanelOptions&, Completion) override {}
};

// Pumps the main queue until the condition holds or a generous time is up.
inline bool waitUntil (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    for (;;)
    {
        MainQueue::shared().pump();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

// The shader scene of a chain's first item, or null.
inline std::shared_ptr<ISFSceneWrapper> firstScene (const Chain& chain)
{
    const auto& items = chain.videoEffects().get();
    return items.empty() ? nullptr : items.front()->renderer().get().sceneWrapper();
}

// The shader scene of a track's first chain's first item, or null.
inline std::shared_ptr<ISFSceneWrapper> firstScene (const Track& track)
{
    return firstScene (*track.modules().get().front());
}

// Whether the render thread has loaded the scene and it renders without error.
inline bool renders (const std::shared_ptr<ISFSceneWrapper>& scene)
{
    const bool loaded = onRenderQueue ([&] { return scene->scene() != nullptr && scene->scene()->isLoaded(); });
    return loaded && ! scene->error().has_value();
}

// A plug-in instance in a temporary home, with the host's parameter model and small frames, so
// the engine renders every track of a test project quickly. Base is the gtest fixture kind
// (::testing::Test, or ::testing::TestWithParam<...> for a table of cases).
template <class Base = ::testing::Test>
class SmallInstanceTest : public Base
{
protected:
    SmallInstanceTest()
    {
        hostModel.set (host.model);
        instance = std::make_unique<PluginInstance> (panel, hostModel);
        instance->globalState()->renderSettings().setRenderSize (
            RenderSize (RenderSize::Size::p80x45, RenderSize::AspectRatio::r16x9));
    }

    ~SmallInstanceTest() override
    {
        instance.reset();
        settle();
    }

    // A copy of the shipped example (two tracks, each over an online shader) as the user's own
    // package of that name in the home.
    std::filesystem::path exampleCopy (const std::string& name)
    {
        const auto example = GlobalState::url (GlobalState::Example::base);
        EXPECT_TRUE (example.has_value());
        const auto copy = home / (name + ".qvl");
        if (example.has_value())
            std::filesystem::copy (*example, copy, std::filesystem::copy_options::recursive);
        return copy;
    }

    std::filesystem::path shaderFolder() const { return home.tree() / "shaders"; }

    testing::TemporaryHome home;
    SilentPanel panel;
    struct Host
    {
        std::shared_ptr<Quorvela_AuV3AudioUnit> unit = testing::makeAllocatedUnit();
        std::shared_ptr<AudioUnitModel> model = std::make_shared<AudioUnitModel> (
            ObservableAUParameterGroup::create (unit->sharedParameterTree(), MainQueue::shared()));
    } host;
    PluginInstance::HostModel hostModel;
    std::unique_ptr<PluginInstance> instance;
};

} // namespace qv::test
