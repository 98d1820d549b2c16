#pragma once

#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/TextureRenderer.h"
#include "render/chain/VideoEffect.h"
#include "support/TemporaryHome.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace qv::test {

// A 2 x 1 RGBA PNG: an opaque red pixel, then a half-transparent blue one.
inline const std::string twoPixelPNG =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=";

// The same picture data under a header that claims 100000 x 100000 pixels.
inline const std::string hugeClaimPNG =
    "iVBORw0KGgoAAAANSUhEUgABhqAAAYagCAYAAACoUgvIAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=";

inline std::shared_ptr<VideoEffect> samplerItem()
{
    return std::make_shared<VideoEffect> (ISFRenderWrapper::textureSampler (std::make_shared<TextureRenderer>()));
}

inline std::shared_ptr<Chain> namedChain (const std::string& name, std::size_t items = 1)
{
    Chain::EffectList list;
    for (std::size_t i = 0; i < items; ++i)
        list.push_back (samplerItem());
    auto chain = std::make_shared<Chain> (std::move (list));
    chain->setName (name);
    return chain;
}

// A temporary home whose Documents folder is where the tree goes.
struct TemporaryDocuments : qv::testing::TemporaryHome
{
    std::filesystem::path chains() const { return tree() / "chains"; }
};

} // namespace qv::test
