#include "project/Project.h"

#include "project/Track.h"
#include "render/ISFRenderKit.h"
#include "render/mix/ISFMixer.h"

namespace qv {

Project::Project()
    : macros (std::make_shared<ManualModSources>())
{
}

Project::~Project() = default;

const ISFRenderKit& Project::renderKit() const
{
    static const ISFRenderKit kitOfTheProcess;
    return kitOfTheProcess;
}

void Project::setAudioLevels (float newLow, float newHigh) noexcept
{
    low.store (newLow, std::memory_order_relaxed);
    high.store (newHigh, std::memory_order_relaxed);
}

} // namespace qv
