/*
 * Shows the project's tracks as cards side by side, each joining a chain list to a fader, in a row
 * that scrolls sideways and ends with the add button. The view follows the track list and rebuilds
 * its row from it, while each card follows the current track and adapts its background and its add
 * button. Clicks in a card go the other way: they set the current track in the app state, whose
 * signal then updates the cards. The cards share one slot for the dragged chain, handed to each on
 * creation.
 */
#include "ui/project/TrackOverviewView.h"

#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/project/TrackFaderView.h"

#include <algorithm>

namespace qv {

namespace {

constexpr float cornerRadius = 8.0f;

} // namespace

//==============================================================================

TrackOverviewCard::TrackOverviewCard (std::shared_ptr<Track> track, ControlEnvironment controlEnvironment,
                                      std::shared_ptr<EditTrackListView::ChainSlot> draggedChain)
    : shownTrack (std::move (track)),
      environment (std::move (controlEnvironment))
{
    chains = std::make_unique<EditTrackListView> (shownTrack, environment, false, std::move (draggedChain));
    addAndMakeVisible (*chains);
    // A click anywhere on the card, its rows included, makes the track current.
    chains->addMouseListener (this, true);
    faderCard = std::make_unique<TrackFaderView> (shownTrack, environment, false);
    addAndMakeVisible (*faderCard);

    watches.push_back (environment.appState->currentTrack().subscribe ([safe = juce::Component::SafePointer<TrackOverviewCard> (this)] (const auto&)
    {
        if (safe != nullptr)
            safe->update();
    }));
    update();
}

TrackOverviewCard::~TrackOverviewCard()
{
    watches.clear();
    // The chain list holds a plain pointer to this card as its mouse listener, so it is removed
    // while both still exist.
    chains->removeMouseListener (this);
}

void TrackOverviewCard::update()
{
    // Only the current track's card offers adding a chain. The repaint is needed because the
    // background colour depends on isCurrent too.
    chains->setCanAdd (isCurrent());
    repaint();
}

bool TrackOverviewCard::isCurrent() const
{
    // Compares ids, not pointers, and gives false while no track is current.
    const auto& current = environment.appState->currentTrack().get();
    return current != nullptr && current->id() == shownTrack->id();
}

std::vector<TrackOverviewCard::ChainRow*> TrackOverviewCard::rows() const
{
    return chains->rows();
}

ButtonShortcutView* TrackOverviewCard::addChainButton() const
{
    return chains->addChainButton();
}

void TrackOverviewCard::selectChain (const Chain& chain)
{
    chains->selectChain (chain);
    if (! isCurrent())
        environment.appState->setCurrentTrack (shownTrack);
}

// Unlike selectChain, this does not itself set the current track.
void TrackOverviewCard::playChain (const Chain& chain)
{
    chains->playChain (chain);
}

void TrackOverviewCard::addChain()
{
    chains->addChain();
}

void TrackOverviewCard::paint (juce::Graphics& g)
{
    const bool current = isCurrent();
    g.setColour (current ? Theme::named (NamedColour::bgSecondary).withAlpha (0.8f) : Theme::named (NamedColour::bg).withAlpha (0.6f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}

void TrackOverviewCard::resized()
{
    auto area = getLocalBounds();
    // The fader has a band of 100 at the foot and sits centred in it: a preferred height of 60
    // leaves 20 above and below. A higher one is cut to 100, and the chain list gets what remains.
    faderCard->setBounds (area.removeFromBottom (faderHeight).withSizeKeepingCentre (TrackFaderView::width, std::min (faderHeight, faderCard->preferredHeight())));
    chains->setBounds (area);
}

// Runs for presses on the card itself and, through the listener set in the constructor, on
// components inside the chain list. The check avoids setting a track that is current already.
void TrackOverviewCard::mouseDown (const juce::MouseEvent&)
{
    if (! isCurrent())
        environment.appState->setCurrentTrack (shownTrack);
}

//==============================================================================

class TrackOverviewView::Row final : public juce::Component
{
public:
    std::vector<std::unique_ptr<TrackOverviewCard>> cards;
};

TrackOverviewView::TrackOverviewView (ControlEnvironment controlEnvironment)
    : environment (std::move (controlEnvironment)),
      row (std::make_unique<Row>())
{
    scroller.setViewedComponent (row.get(), false);
    // Only the last flag is set: the row scrolls horizontally without a visible bar, so the cards
    // keep the full height.
    scroller.setScrollBarsShown (false, false, false, true);
    addAndMakeVisible (scroller);
    addButton = std::make_unique<StyledButton> (ButtonLabel { "+ Add Track", {} }, ButtonBarStyle { false }, [this]
    {
        environment.appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
    });
    row->addAndMakeVisible (*addButton);

    tracksWatch = environment.project->tracks().subscribe ([safe = juce::Component::SafePointer<TrackOverviewView> (this)] (const auto&)
    {
        if (safe != nullptr)
            safe->rebuild();
    });
    rebuild();
}

TrackOverviewView::~TrackOverviewView()
{
    tracksWatch = {};
    // The viewport does not own the row, so it lets go of it before either is destroyed.
    scroller.setViewedComponent (nullptr, false);
}

void TrackOverviewView::rebuild()
{
    std::vector<std::unique_ptr<TrackOverviewCard>> kept;
    for (const auto& track : environment.project->tracks().get())
    {
        // Matches by track pointer, so a track that only moved in the list keeps its card. Entries
        // already taken are null and must be skipped.
        auto found = std::find_if (row->cards.begin(), row->cards.end(),
                                   [&track] (const auto& card) { return card != nullptr && card->track() == track; });
        if (found != row->cards.end())
            kept.push_back (std::move (*found));
        else
        {
            kept.push_back (std::make_unique<TrackOverviewCard> (track, environment, draggedChain));
            row->addAndMakeVisible (*kept.back());
        }
    }
    row->cards = std::move (kept);
    resized();
}

std::vector<TrackOverviewCard*> TrackOverviewView::cards() const
{
    std::vector<TrackOverviewCard*> shown;
    for (const auto& card : row->cards)
        shown.push_back (card.get());
    return shown;
}

// Places the cards from the left and the add button after the last one. With two tracks the cards
// start at 0 and 166, the button at 332, and the row is 532 wide; with none the button starts at 0
// and the row is 200 wide.
void TrackOverviewView::resized()
{
    const auto area = getLocalBounds().reduced (padding);
    scroller.setBounds (area);
    const auto height = std::max (0, area.getHeight());
    int x = 0;
    for (auto& card : row->cards)
    {
        card->setBounds (x, 0, TrackOverviewCard::width, height);
        x = card->getRight() + spacing;
    }
    addButton->setBounds (x, 0, addTrackWidth, addButton->getIdealHeight());
    row->setSize (addButton->getRight(), height);
}

} // namespace qv
