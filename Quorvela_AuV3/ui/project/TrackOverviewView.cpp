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

constexpr int rowWidth = 150;
constexpr int rowPadding = 2;
constexpr int listPadding = 4;
constexpr int rowSpacing = 2;
constexpr float cornerRadius = 8.0f;

bool sameChain (const std::shared_ptr<Chain>& chain, const Chain& other)
{
    return chain != nullptr && chain->hashValue() == other.hashValue();
}

} // namespace

//==============================================================================

TrackOverviewCard::ChainRow::ChainRow (TrackOverviewCard& owner, std::shared_ptr<Chain> shown)
    : card (owner),
      chain (std::move (shown)),
      play ("stop", ButtonIconStyle { false, true, false, false }, [this] { card.playChain (*chain); })
{
    addAndMakeVisible (play);
    name.setFont (Theme::font (TextStyle::caption, true));
    name.setColour (juce::Label::textColourId, Theme::named (NamedColour::foreground));
    // A click on the name is a click on the row; a double click renames the selected chain.
    name.addMouseListener (this, false);
    name.onTextChange = [this] { chain->setName (name.getText().toStdString()); };
    addAndMakeVisible (name);
    nameWatch = chain->name().subscribe ([this] (const std::string& text)
    {
        name.setText (juce::String::fromUTF8 (text.c_str()), juce::dontSendNotification);
    });
    name.setText (juce::String::fromUTF8 (chain->name().get().c_str()), juce::dontSendNotification);
}

TrackOverviewCard::ChainRow::~ChainRow()
{
    name.removeMouseListener (this);
}

void TrackOverviewCard::ChainRow::setState (bool isSelected, bool isPlaying)
{
    selected = isSelected;
    playing = isPlaying;
    play.setLabel ({ {}, playing ? "play.fill" : "stop" });
    play.setStyle (ButtonIconStyle { playing, true, false, false });
    // Leaving the selected state ends a rename under way.
    if (! selected && name.isBeingEdited())
        name.hideEditor (false);
    name.setEditable (false, selected, false);
    repaint();
}

void TrackOverviewCard::ChainRow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::grey.withAlpha (selected ? 0.2f : 0.001f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

void TrackOverviewCard::ChainRow::resized()
{
    auto area = getLocalBounds().reduced (rowPadding);
    play.setBounds (area.removeFromLeft (area.getHeight()));
    area.removeFromLeft (4);
    name.setBounds (area);
}

void TrackOverviewCard::ChainRow::mouseDown (const juce::MouseEvent& event)
{
    if (event.getNumberOfClicks() == 1)
        card.selectChain (*chain);
}

//==============================================================================

TrackOverviewCard::TrackOverviewCard (std::shared_ptr<Track> track, ControlEnvironment controlEnvironment)
    : shownTrack (std::move (track)),
      environment (std::move (controlEnvironment))
{
    addButton = std::make_unique<ButtonShortcutView> ("+ Add Chain", 'c', true, true, [this] { addChain(); });
    addChildComponent (*addButton);
    faderCard = std::make_unique<TrackFaderView> (shownTrack, environment, false);
    addAndMakeVisible (*faderCard);

    const auto later = [safe = juce::Component::SafePointer<TrackOverviewCard> (this)] (bool rebuild)
    {
        // The track activates a chain after it announces the index: look once it has.
        juce::MessageManager::callAsync ([safe, rebuild]
        {
            if (safe == nullptr)
                return;
            if (rebuild)
                safe->rebuildRows();
            else
                safe->update();
        });
    };
    watches.push_back (shownTrack->modules().subscribe ([later] (const auto&) { later (true); }));
    watches.push_back (shownTrack->selectedIndex().subscribe ([later] (const int&) { later (false); }));
    watches.push_back (shownTrack->selectedChainIndex().subscribe ([later] (const int&) { later (false); }));
    watches.push_back (environment.appState->currentTrack().subscribe ([later] (const auto&) { later (false); }));
    rebuildRows();
}

TrackOverviewCard::~TrackOverviewCard()
{
    watches.clear();
}

void TrackOverviewCard::rebuildRows()
{
    chainRows.clear();
    for (const auto& chain : shownTrack->modules().get())
    {
        auto row = std::make_unique<ChainRow> (*this, chain);
        addAndMakeVisible (*row);
        chainRows.push_back (std::move (row));
    }
    update();
}

void TrackOverviewCard::update()
{
    const auto selected = shownTrack->selectedChain();
    const auto active = shownTrack->activeModule();
    for (auto& row : chainRows)
        row->setState (selected != nullptr && sameChain (selected, *row->rowChain()),
                       active != nullptr && sameChain (active, *row->rowChain()));
    addButton->setVisible (isCurrent());
    resized();
    repaint();
}

bool TrackOverviewCard::isCurrent() const
{
    const auto& current = environment.appState->currentTrack().get();
    return current != nullptr && current->id() == shownTrack->id();
}

std::vector<TrackOverviewCard::ChainRow*> TrackOverviewCard::rows() const
{
    std::vector<ChainRow*> shown;
    for (const auto& row : chainRows)
        shown.push_back (row.get());
    return shown;
}

ButtonShortcutView* TrackOverviewCard::addChainButton() const
{
    return addButton->isVisible() ? addButton.get() : nullptr;
}

void TrackOverviewCard::selectChain (const Chain& chain)
{
    const auto& chains = shownTrack->modules().get();
    const auto found = std::find_if (chains.begin(), chains.end(), [&chain] (const auto& each) { return each->id() == chain.id(); });
    shownTrack->setSelectedChainIndex (found == chains.end() ? 0 : static_cast<int> (found - chains.begin()));
    if (! isCurrent())
        environment.appState->setCurrentTrack (shownTrack);
}

void TrackOverviewCard::playChain (const Chain& chain)
{
    const auto& chains = shownTrack->modules().get();
    const auto found = std::find_if (chains.begin(), chains.end(), [&chain] (const auto& each) { return each->hashValue() == chain.hashValue(); });
    if (found == chains.end())
        return;
    const auto index = static_cast<int> (found - chains.begin());
    shownTrack->setSelectedIndex (index);
    shownTrack->setSelectedChainIndex (index);
}

void TrackOverviewCard::addChain()
{
    environment.appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewChain { shownTrack } }));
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
    faderCard->setBounds (area.removeFromBottom (faderHeight).withSizeKeepingCentre (TrackFaderView::width, std::min (faderHeight, faderCard->preferredHeight())));
    area.reduce (listPadding, listPadding);
    for (auto& row : chainRows)
    {
        row->setBounds (area.removeFromTop (rowHeight).withSizeKeepingCentre (rowWidth, rowHeight));
        area.removeFromTop (rowSpacing);
    }
    if (addButton->isVisible())
        addButton->setBounds (area.removeFromTop (addButton->getIdealHeight()));
}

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
    scroller.setViewedComponent (nullptr, false);
}

void TrackOverviewView::rebuild()
{
    std::vector<std::unique_ptr<TrackOverviewCard>> kept;
    for (const auto& track : environment.project->tracks().get())
    {
        auto found = std::find_if (row->cards.begin(), row->cards.end(),
                                   [&track] (const auto& card) { return card != nullptr && card->track() == track; });
        if (found != row->cards.end())
            kept.push_back (std::move (*found));
        else
        {
            kept.push_back (std::make_unique<TrackOverviewCard> (track, environment));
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
