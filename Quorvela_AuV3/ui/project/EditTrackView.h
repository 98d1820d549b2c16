#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/project/EditTrackSourceView.h"
#include "ui/project/EditorDrag.h"
#include "ui/project/StripLayout.h"
#include "ui/project/VideoEffectListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qv {

class Chain;
class SelectedParameter;
class Track;
class TrackChainView;

// The parts a track editor is built from, given by the program (defaults stand in where a part
// of the program is missing).
struct EditTrackParts
{
    EffectCardMaker makeCard = VideoEffectListView::plainCardMaker();
    EditTrackSourceView::MixerStripFactory makeMixerStrip;
    // The inspector of a picked parameter; none shows nothing.
    std::function<std::unique_ptr<juce::Component> (const std::shared_ptr<const SelectedParameter>&)> makeInspector;
};

// The track editor of the current track, as one row 132 high that scrolls sideways: the track
// source panel, a short divider, then the editing row of the chain shown for editing (the chain
// at the track's selectedChainIndex, re-read at every change; none when the index lies outside
// the list). When the current track changes, the selected parameter is let go (background clicks
// wait half a second) and the new track opens on its playing chain; leaving the screen lets the
// parameter go too. The picked parameter's inspector floats 140 above the bottom-left corner, at
// the place it was picked. It carries the drags of its lists. Message thread.
class EditTrackView final : public juce::Component, public EditorDragContainer, public StripLayout
{
public:
    static constexpr int height = 132;
    static constexpr int dividerHeight = 48;
    static constexpr int gap = 4;
    static constexpr int inspectorRise = 140;

    using Parts = EditTrackParts;

    EditTrackView (std::shared_ptr<Track> item, ControlEnvironment environment, Parts parts = {});
    ~EditTrackView() override;

    const std::shared_ptr<Track>& track() const noexcept { return item; }
    EditTrackSourceView& sourcePanel() const noexcept { return *source; }
    // Null while no chain is shown.
    TrackChainView* chainRow() const noexcept { return row.get(); }
    juce::Component* inspector() const noexcept { return inspectorView.get(); }
    juce::Viewport& scroller() noexcept { return scroll; }

    // The track-switch steps, as a change of the current track runs them.
    void currentTrackChanged (const std::shared_ptr<Track>& current);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void stripChanged() override;

private:
    class Content;
    void showTrack (std::shared_ptr<Track> track);
    void updateChainRow();
    void updateInspector();
    void letParameterGo();

    std::shared_ptr<Track> item;
    ControlEnvironment environment;
    Parts parts;
    std::unique_ptr<Content> content;
    std::unique_ptr<EditTrackSourceView> source;
    std::unique_ptr<TrackChainView> row;
    std::unique_ptr<juce::Component> inspectorView;
    juce::Viewport scroll;
    std::vector<Subscription> trackWatches;
    std::vector<Subscription> watches;
};

} // namespace qv
