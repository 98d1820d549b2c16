/*
 * Builds a chain preset holding a single effect once, at construction, and hands that same shared
 * preset to each preview it is shown in.
 */
#include "ScreensPreviewPreset.h"

#include "render/renderer/RendererTestSupport.h"

#include "project/ChainPreset.h"
#include "render/renderer/ChainPreview.h"

namespace qv::test {

struct ScreensPreviewPreset::Parts
{
    // Must stay declared before the preset, whose initialiser already asks it for the shader item.
    ShaderLibrary shaders;
    std::shared_ptr<ChainPreset> preset = std::make_shared<ChainPreset> (
        std::make_shared<Chain> (Chain::EffectList { shaders.item ("Quadrants") }), false, std::nullopt, false);
};

ScreensPreviewPreset::ScreensPreviewPreset()
    : parts (std::make_unique<Parts>())
{
}

ScreensPreviewPreset::~ScreensPreviewPreset() = default;

void ScreensPreviewPreset::showIn (ChainPreview& preview) const
{
    preview.setPreset (parts->preset);
}

} // namespace qv::test
