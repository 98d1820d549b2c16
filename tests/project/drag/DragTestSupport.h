#pragma once

#include "support/ItemLetters.h"
#include "support/RenderQueue.h"

#include "project/Chain.h"
#include "project/Track.h"
#include "render/chain/LayerSource.h"
#include "render/chain/VideoEffect.h"

#include <atomic>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

using Letters = ItemLetters;

// A live source (a camera, say) that counts being started and stopped.
class CountingSource final : public LayerSource
{
public:
    RendererKind kind() const noexcept override { return RendererKind::camera; }
    std::string name() const override { return "Counting"; }
    // The hash and the identity check both use the address, so they agree, and two sources are
    // never taken for the same one.
    std::size_t hashValue() const noexcept override { return reinterpret_cast<std::size_t> (this); }
    bool sameIdentity (const LayerSource& other) const noexcept override { return &other == this; }
    Json encode() const override { return Json::object(); }
    std::shared_ptr<ISFLayerTransform> layerTransform() const override { return nullptr; }
    std::shared_ptr<FrameBuffer> render (const TrackModulation*, const RenderProject&, const RenderSize&) override { return nullptr; }
    void resume() override { running = true; }
    void sleep() override { running = false; }

    // A flag and not a tally: two resumes followed by one sleep leave it false. Being atomic, it
    // can be read while another thread starts or stops the source.
    std::atomic<bool> running { false };
};

// An item over a counting source.
inline std::pair<std::shared_ptr<VideoEffect>, std::shared_ptr<CountingSource>> liveItem()
{
    auto source = std::make_shared<CountingSource>();
    return { std::make_shared<VideoEffect> (ISFRenderWrapper::source (source)), source };
}

// A chain without items under the given name.
inline std::shared_ptr<Chain> namedChain (const std::string& name)
{
    auto chain = std::make_shared<Chain> (Chain::EffectList {});
    chain->setName (name);
    return chain;
}

} // namespace qv::test
