#include "project/Project.h"

namespace qv {

Project::Project()
    : macros (std::make_shared<ManualModSources>())
{
}

void Project::setAudioLevels (float newLow, float newHigh) noexcept
{
    low = newLow;
    high = newHigh;
}

} // namespace qv
