/*
 * Shows a track's chains as rows and turns clicks and drags on them into changes of the track's
 * indices or of a shared drag slot. The rows do not update themselves on a click: the track
 * announces the change, updateLater() posts a later look, and rebuildRows() or update() then reads
 * the track afresh and passes each row its state through setState(). Two indices are kept apart,
 * one for the chain shown for editing and one for the chain that plays.
 */
#include "ui/project/EditTrackListView.h"

#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/DragChainDelegate.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/Theme.h"
#include "ui/project/ChainEditButton.h"
#include "ui/project/KeptViews.h"
#include "ui/project/RenamableTextView.h"

#include <algorithm>

namespace qv {

namespace {

constexpr float rowCornerRadius = 4.0f;
constexpr int rowGap = 4;

// Rows are matched to the track's chains by hash, as the selected and playing chains are.
bool sameChain (const std::shared_ptr<Chain>& chain, const Chain& other)
{
    // A null chain, as when nothing is selected or active, matches no row.
    return chain != nullptr && chain->hashValue() == other.hashValue();
}

} // namespace

//==============================================================================
EditTrackListView::Row::Row (EditTrackListView& owner, std::shared_ptr<Chain> shown)
    : list (owner),
      chain (std::move (shown)),
      play ("stop", ButtonIconStyle { false, true, false, false }, [this] { list.playChain (*chain); })
{
    addAndMakeVisible (play);
    name = std::make_unique<RenamableTextView> (bindPublished (chain, &Chain::name, &Chain::setName), 2, true);
    name->setFont (Theme::font (TextStyle::caption, true));
    name->setColour (juce::Label::textColourId, Theme::named (NamedColour::foreground));
    // Only the shown chain's name renames.
    name->setEditable (false, false, false);
    // A click on the name is a click on the row; a double click renames the shown chain.
    name->addMouseListener (this, false);
    addAndMakeVisible (*name);
}

EditTrackListView::Row::~Row()
{
    name->removeMouseListener (this);
}

juce::Label& EditTrackListView::Row::nameLabel() noexcept
{
    return *name;
}

void EditTrackListView::Row::setState (bool isSelected, bool isPlaying)
{
    playing = isPlaying;
    play.setLabel ({ {}, playing ? "play.fill" : "stop" });
    play.setStyle (ButtonIconStyle { playing, true, false, false });
    // The name and the menu button change only when the selection flips, so a refresh with the
    // same state leaves an open rename and the existing button alone.
    if (isSelected != selected)
    {
        selected = isSelected;
        // Leaving the shown state ends a rename under way.
        if (! selected)
            name->setRenaming (false);
        name->setEditable (false, selected, false);
        if (selected)
        {
            menuButton = std::make_unique<ChainEditButton> (chain, list.track(), list.environment);
            addAndMakeVisible (*menuButton);
        }
        else
        {
            menuButton.reset();
        }
        // The row's own size has not changed, so the layout is run by hand to make or reclaim room
        // for the menu button.
        resized();
    }
    repaint();
}

void EditTrackListView::Row::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::grey.withAlpha (selected ? 0.2f : 0.001f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), rowCornerRadius);
}

void EditTrackListView::Row::resized()
{
    // A row of 150 by 22 leaves 146 by 18 inside the padding: 18 for the play button, 4 for the
    // gap, and 124 for the name, or 106 once the 18 wide menu button takes the right end.
    auto area = getLocalBounds().reduced (rowPadding);
    play.setBounds (area.removeFromLeft (area.getHeight()));
    area.removeFromLeft (rowGap);
    if (menuButton != nullptr)
        menuButton->setBounds (area.removeFromRight (area.getHeight()));
    name->setBounds (area);
}

void EditTrackListView::Row::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    // The second press of a double click does not select again; it is left to the name's rename.
    if (event.getNumberOfClicks() == 1)
        list.selectChain (*chain);
}

void EditTrackListView::Row::mouseDrag (const juce::MouseEvent& event)
{
    // One press starts at most one drag, since the flag holds until the next mouseDown(); a drag
    // during a rename starts none.
    if (dragging || event.getDistanceFromDragStart() < EditorDrag::startDistance || name->isRenaming())
        return;
    dragging = true;
    beginDrag();
}

std::optional<std::string> EditTrackListView::Row::beginDrag()
{
    return EditorDrag::startFromSlot (*this, list.slot, chain);
}

bool EditTrackListView::Row::isInterestedInDragSource (const SourceDetails& details)
{
    return EditorDrag::offersText (details);
}

void EditTrackListView::Row::itemDragEnter (const SourceDetails& details)
{
    // A fresh delegate serves each event, so what must last from entering to dropping cannot live
    // in the delegate itself.
    DragChainDelegate (chain, list.slot, list.environment.project).dropEntered (EditorDrag::ticketOf (details));
}

void EditTrackListView::Row::itemDropped (const SourceDetails&)
{
    DragChainDelegate (chain, list.slot, list.environment.project).performDrop();
}

//==============================================================================
EditTrackListView::EditTrackListView (std::shared_ptr<Track> track, ControlEnvironment controlEnvironment, bool canAdd,
                                      std::shared_ptr<ChainSlot> draggedChain)
    : shownTrack (std::move (track)),
      environment (std::move (controlEnvironment)),
      adding (canAdd),
      slot (std::move (draggedChain))
{
    addButton = std::make_unique<ButtonShortcutView> ("+ Add Chain", 'c', true, true, [this] { addChain(); });
    addChildComponent (*addButton);

    // A changed chain list may need other rows, while a changed index only needs new row states.
    watches.push_back (shownTrack->modules().subscribe ([this] (const auto&) { updateLater (true); }));
    watches.push_back (shownTrack->selectedIndex().subscribe ([this] (const int&) { updateLater (false); }));
    watches.push_back (shownTrack->selectedChainIndex().subscribe ([this] (const int&) { updateLater (false); }));
    rebuildRows();
}

EditTrackListView::~EditTrackListView()
{
    // The callbacks capture this list, so the subscriptions go first; looks already posted are
    // covered by their SafePointer.
    watches.clear();
}

void EditTrackListView::updateLater (bool rebuild)
{
    // The track activates a chain after it announces the index, and a row may be running the
    // click that changed the list: look once that is over.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<EditTrackListView> (this), rebuild]
    {
        if (safe == nullptr)
            return;
        if (rebuild)
            safe->rebuildRows();
        else
            safe->update();
    });
}

void EditTrackListView::setCanAdd (bool canAdd)
{
    if (canAdd == adding)
        return;
    adding = canAdd;
    update();
}

void EditTrackListView::rebuildRows()
{
    // Rows of chains still in the list stay, so a drag under way keeps its source row.
    keepViews (chainRows, shownTrack->modules().get(), [this] (const std::shared_ptr<Chain>& chain)
    {
        auto row = std::make_unique<Row> (*this, chain);
        addAndMakeVisible (*row);
        return row;
    }, [] (const Row& row) { return row.rowChain(); });
    update();
}

void EditTrackListView::update()
{
    const auto selected = shownTrack->selectedChain();
    const auto active = shownTrack->activeModule();
    for (auto& row : chainRows)
        row->setState (sameChain (selected, *row->rowChain()), sameChain (active, *row->rowChain()));
    addButton->setVisible (adding);
    // Rows and the button may have changed without a new size for the list, so the layout is run
    // here directly.
    resized();
    repaint();
}

std::vector<EditTrackListView::Row*> EditTrackListView::rows() const
{
    std::vector<Row*> shown;
    for (const auto& row : chainRows)
        shown.push_back (row.get());
    return shown;
}

ButtonShortcutView* EditTrackListView::addChainButton() const
{
    return addButton->isVisible() ? addButton.get() : nullptr;
}

int EditTrackListView::preferredHeight() const
{
    // Three rows take 2 * 4 + 3 * 22 + 2 * 2 = 78, plus 2 and the button's height when adding is
    // on. Counting in int lets an empty list give -1 gaps, which the maximum turns into 0.
    const auto count = static_cast<int> (chainRows.size());
    return 2 * padding + count * rowHeight + std::max (0, count - 1) * spacing
         + (adding ? spacing + addButton->getIdealHeight() : 0);
}

void EditTrackListView::selectChain (const Chain& chain)
{
    const auto& chains = shownTrack->modules().get();
    const auto found = std::find_if (chains.begin(), chains.end(), [&chain] (const auto& each) { return each->id() == chain.id(); });
    // A chain that is no longer in the list falls back to index 0.
    shownTrack->setSelectedChainIndex (found == chains.end() ? 0 : static_cast<int> (found - chains.begin()));
}

void EditTrackListView::playChain (const Chain& chain)
{
    const auto& chains = shownTrack->modules().get();
    const auto found = std::find_if (chains.begin(), chains.end(), [&chain] (const auto& each) { return each->hashValue() == chain.hashValue(); });
    // Unlike selectChain(), which matches by id, this matches by hash and leaves both indices
    // alone when the chain is gone.
    if (found == chains.end())
        return;
    const auto index = static_cast<int> (found - chains.begin());
    shownTrack->setSelectedIndex (index);
    shownTrack->setSelectedChainIndex (index);
}

void EditTrackListView::addChain()
{
    environment.appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewChain { shownTrack } }));
}

void EditTrackListView::resized()
{
    auto area = getLocalBounds().reduced (padding);
    for (auto& row : chainRows)
    {
        // In a list 160 wide the padding leaves 152, so a 150 wide row sits one pixel further in;
        // a narrower list shrinks the row.
        row->setBounds (area.removeFromTop (rowHeight).withSizeKeepingCentre (std::min (rowWidth, area.getWidth()), rowHeight));
        area.removeFromTop (spacing);
    }
    if (addButton->isVisible())
        addButton->setBounds (area.removeFromTop (addButton->getIdealHeight()));
}

} // namespace qv
