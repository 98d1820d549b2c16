#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/project/EditTrackListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class Chain;
class ButtonShortcutView;
class StyledButton;
class Track;
class TrackFaderView;

// One card of the track overview: the track's chain list (a click selects a chain for editing,
// its play button makes it the playing and selected chain, a double click on the selected
// chain's name renames it, the chain menu sits beside it, rows drag onto each other's places,
// also onto another card's), "+ Add Chain" (Ctrl-Shift-C) while the track is current, and the
// track's fader card at the foot. A click on the card makes its track current. Message thread.
class TrackOverviewCard final : public juce::Component
{
public:
    static constexpr int width = 160;
    static constexpr int faderHeight = 100;
    static constexpr int rowHeight = EditTrackListView::rowHeight;

    using ChainRow = EditTrackListView::Row;

    // The cards of one overview share the dragged chain, so a chain moves between their tracks.
    TrackOverviewCard (std::shared_ptr<Track> track, ControlEnvironment environment,
                       std::shared_ptr<EditTrackListView::ChainSlot> draggedChain);
    ~TrackOverviewCard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    const std::shared_ptr<Track>& track() const noexcept { return shownTrack; }
    bool isCurrent() const;
    std::vector<ChainRow*> rows() const;
    // Null while the track is not current.
    ButtonShortcutView* addChainButton() const;
    TrackFaderView& fader() const noexcept { return *faderCard; }
    EditTrackListView& chainList() const noexcept { return *chains; }

    // What the rows do.
    void selectChain (const Chain& chain);
    void playChain (const Chain& chain);
    void addChain();

private:
    void update();

    std::shared_ptr<Track> shownTrack;
    ControlEnvironment environment;
    std::unique_ptr<EditTrackListView> chains;
    std::unique_ptr<TrackFaderView> faderCard;
    std::vector<Subscription> watches;
};

// The track manager's page over the render area: a scrolling row of one card per track and
// "+ Add Track", which opens the add browser for a new track. Deletes nothing. It carries the
// drags of the cards' chain rows. Message thread.
class TrackOverviewView final : public juce::Component, public EditorDragContainer
{
public:
    static constexpr int padding = 8;
    static constexpr int spacing = 6;
    static constexpr int addTrackWidth = 200;

    explicit TrackOverviewView (ControlEnvironment environment);
    ~TrackOverviewView() override;

    void resized() override;

    std::vector<TrackOverviewCard*> cards() const;
    StyledButton& addTrackButton() const noexcept { return *addButton; }

private:
    class Row;
    void rebuild();

    ControlEnvironment environment;
    std::unique_ptr<Row> row;
    juce::Viewport scroller;
    std::unique_ptr<StyledButton> addButton;
    std::shared_ptr<EditTrackListView::ChainSlot> draggedChain = std::make_shared<EditTrackListView::ChainSlot> (DragKind::chain);
    Subscription tracksWatch;
};

} // namespace qv
