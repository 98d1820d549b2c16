#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qv {

class AppState;
class Track;

// The strip along the foot of the project editor. With a current track it hosts that track's
// editor, made by the editor factory its owner hands it, 8 in from every side, at the editor's own
// height (transparent, in its place, while full screen is on). Without a current track, or until a
// factory is set, it is an empty strip of the secondary background, 140 high below 8 of space.
// A new current track gets a new editor in the same place. Its height follows what it shows; its
// owner lays it out again when that changes (childBoundsChanged). Message thread.
class ProjectBottomView final : public juce::Component
{
public:
    static constexpr int emptyHeight = 140;
    static constexpr int padding = 8;

    // The editor of a track: its height is the one it asks for with its size.
    using EditorFactory = std::function<std::unique_ptr<juce::Component> (const std::shared_ptr<Track>&)>;

    explicit ProjectBottomView (std::shared_ptr<AppState> appState);
    ~ProjectBottomView() override;

    // Builds the current track's editor with the factory from now on (none: the empty strip).
    void setEditorFactory (EditorFactory factory);

    // The hosted editor; null while the empty strip shows.
    juce::Component* editor() const noexcept { return hosted.get(); }
    // The track the editor was made for.
    const std::shared_ptr<Track>& editedTrack() const noexcept { return track; }
    // The height the panel asks for: the editor's with its padding, or the empty strip's with the
    // space above it.
    int preferredHeight() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    void rebuild();
    void updateAlpha();

    std::shared_ptr<AppState> appState;
    EditorFactory factory;
    std::shared_ptr<Track> track;
    std::unique_ptr<juce::Component> hosted;
    ModelObserver observer { *this };
};

} // namespace qv
