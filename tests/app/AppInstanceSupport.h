#pragma once

// What the end-to-end tests of an instance that opens packages by path share.

#include "platform/dispatch/MainQueue.h"
#include "project/Chain.h"
#include "project/FilePanel.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "render/isf/ISFScene.h"
#include "render/wrapper/ISFSceneWrapper.h"

#include "support/RenderQueue.h"

#include <chrono>
#include <functional>
#include <memory>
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

} // namespace qv::test
