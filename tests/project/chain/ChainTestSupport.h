#pragma once

#include "project/Chain.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/KeptSourcePayload.h"
#include "render/chain/TextureRenderer.h"
#include "render/chain/VideoEffect.h"
#include "values/TextureValue.h"

#include <memory>
#include <vector>

namespace qv::test {

// An item whose renderer is only a kept record of the kind (a GIF, a camera ...).
inline std::shared_ptr<VideoEffect> keptItem (RendererKind kind, Json record = Json::object())
{
    return std::make_shared<VideoEffect> (
        ISFRenderWrapper::keptSource (std::make_shared<KeptSourcePayload> (kind, std::move (record))));
}

// An item that samples the chain's input, or with a track id that track's last stored frame.
inline std::shared_ptr<VideoEffect> samplerItem (TextureValue::TextureSource source = TextureValue::InputTexture {})
{
    auto sampler = std::make_shared<TextureRenderer> (std::make_shared<TextureValue> (std::move (source)));
    return std::make_shared<VideoEffect> (ISFRenderWrapper::textureSampler (std::move (sampler)));
}

inline std::shared_ptr<Chain> chainOf (Chain::EffectList items)
{
    return std::make_shared<Chain> (std::move (items));
}

} // namespace qv::test
