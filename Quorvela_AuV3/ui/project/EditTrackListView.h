#pragma once

#include "platform/dispatch/Signal.h"
#include "project/DragSlot.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/project/EditorDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class ButtonShortcutView;
class Chain;
class ChainEditButton;
class RenamableTextView;
class Track;

// The chain list of one track: a row per chain and, when asked for, "+ Add Chain" (Ctrl-Shift-C),
// which opens the add browser for a new chain of the track. A click on a row shows its chain for
// editing; a row's play button makes its chain the playing and the shown one; the shown chain's
// name renames on a double click, with the chain menu beside it. A row dragged onto another row
// moves its chain there, also into this list from another list that shares the dragged slot.
// Message thread.
class EditTrackListView final : public juce::Component
{
public:
    using ChainSlot = DragSlot<Chain>;

    static constexpr int rowWidth = 150;
    static constexpr int rowHeight = 22;
    static constexpr int rowPadding = 2;
    static constexpr int padding = 4;
    static constexpr int spacing = 2;

    class Row;

    // Lists that share a slot take each other's chains.
    EditTrackListView (std::shared_ptr<Track> track, ControlEnvironment environment, bool canAdd,
                       std::shared_ptr<ChainSlot> draggedChain = std::make_shared<ChainSlot> (DragKind::chain));
    ~EditTrackListView() override;

    void setCanAdd (bool canAdd);

    const std::shared_ptr<Track>& track() const noexcept { return shownTrack; }
    std::vector<Row*> rows() const;
    // Null while the list does not show it.
    ButtonShortcutView* addChainButton() const;
    const std::shared_ptr<ChainSlot>& draggedChain() const noexcept { return slot; }
    // The height the rows and the add button take.
    int preferredHeight() const;

    // What the rows and the add button do.
    void selectChain (const Chain& chain);
    void playChain (const Chain& chain);
    void addChain();

    void resized() override;

private:
    void rebuildRows();
    void update();
    void updateLater (bool rebuild);

    std::shared_ptr<Track> shownTrack;
    ControlEnvironment environment;
    bool adding;
    std::shared_ptr<ChainSlot> slot;
    std::vector<std::unique_ptr<Row>> chainRows;
    std::unique_ptr<ButtonShortcutView> addButton;
    std::vector<Subscription> watches;
};

// A chain row: the play button ("play.fill" while the chain plays, "stop" otherwise) and the
// chain's name, lit while the chain is the one shown for editing, which alone renames and has
// the chain menu. Drags its chain and takes dropped chains. Message thread.
class EditTrackListView::Row final : public juce::Component, public juce::DragAndDropTarget
{
public:
    Row (EditTrackListView& owner, std::shared_ptr<Chain> chain);
    ~Row() override;

    void setState (bool isSelected, bool isPlaying);

    const std::shared_ptr<Chain>& rowChain() const noexcept { return chain; }
    bool isSelected() const noexcept { return selected; }
    bool isPlaying() const noexcept { return playing; }
    ButtonImage& playButton() noexcept { return play; }
    juce::Label& nameLabel() noexcept;
    // Null while the row is not the shown chain's.
    ChainEditButton* chainMenuButton() const noexcept { return menuButton.get(); }

    // The drag gesture's start, as a mouse drag past the start distance gives it: the slot takes
    // the chain and the toolkit carries its transfer text. Returns the text, or none when no
    // container carries drags here.
    std::optional<std::string> beginDrag();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    EditTrackListView& list;
    std::shared_ptr<Chain> chain;
    ButtonImage play;
    std::unique_ptr<RenamableTextView> name;
    std::unique_ptr<ChainEditButton> menuButton;
    bool selected = false;
    bool playing = false;
    bool dragging = false;
};

} // namespace qv
