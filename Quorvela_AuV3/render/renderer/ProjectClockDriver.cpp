/*
 * Moves a project's clock with one update per call.
 */
#include "render/renderer/ProjectClockDriver.h"

#include "project/Project.h"
#include "values/GlobalTime.h"

namespace qv {

void ProjectClockDriver::advance (Project& project) const
{
    // This copy keeps the source alive if another thread replaces it meanwhile.
    const auto source = beatSource.load();
    const BeatSource& beats = source != nullptr ? *source : freeRunningBeat;
    project.clock().update (beats, hostTimeNow(), project.audioLow(), project.audioHigh());
}

} // namespace qv
