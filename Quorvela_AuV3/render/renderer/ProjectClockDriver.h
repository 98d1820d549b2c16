#pragma once

#include "render/renderer/FreeRunningBeat.h"

#include <atomic>
#include <memory>

namespace qv {

class BeatSource;
class Project;

// What moves a renderer's project clock once per frame: the beat of the given source at the
// current host time with quantum 4, together with the project's audio levels. Until a source is
// given (the session clock of the plug-in, a scripted one in tools and tests) a free-running
// beat at 120 BPM stands in. The source is set from any thread and read on the render queue.
class ProjectClockDriver
{
public:
    // Null returns to the free-running beat.
    void setBeatSource (std::shared_ptr<const BeatSource> source) { beatSource.store (std::move (source)); }
    // The source set last; null while the free-running beat stands in.
    std::shared_ptr<const BeatSource> source() const { return beatSource.load(); }

    // Render queue: the project clock's advance for this frame.
    void advance (Project& project) const;

private:
    std::atomic<std::shared_ptr<const BeatSource>> beatSource;
    const FreeRunningBeat freeRunningBeat;
};

} // namespace qv
