#pragma once

#include <memory>

namespace qv {

class PreviewedEffect;
class Track;

// What a project and its renderers use of the UI state that shows them: the current track, the
// right-hand pane and the previewed item. The UI state implements it; setters run on the main
// thread, previewedFX is read on the render thread and must hand out a consistent value.
class ProjectAppState
{
public:
    virtual ~ProjectAppState() = default;

    virtual void setCurrentTrack (std::shared_ptr<Track> track) = 0;
    // Closing the pane also ends the preview.
    virtual void closeRightPane() = 0;
    // A track left the project: a state that shows it as current moves to the replacement (none
    // when the project has no tracks left) and lets go of selections inside it. Nothing by default.
    virtual void trackRemoved (const Track& removed, const std::shared_ptr<Track>& replacement)
    {
        (void) removed;
        (void) replacement;
    }
    virtual std::shared_ptr<const PreviewedEffect> previewedFX() const = 0;
};

} // namespace qv
