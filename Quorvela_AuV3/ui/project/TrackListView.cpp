/*
 * Keeps a column of cards in step with the project's track list and lays it out inside a viewport,
 * with the add button fixed below it. A change of the list reaches rebuild through the
 * subscription; rebuild matches cards to tracks, then resized sizes the column and the scroller.
 * The column owns the cards and draws the chevrons itself, from the bounds that layout gave the
 * cards.
 */
#include "ui/project/TrackListView.h"

#include "plugin/appstate/AppState.h"
#include "project/Project.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/Theme.h"
#include "ui/project/TrackFaderView.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int chevronWidth = 12;
constexpr int chevronHeight = 5;
constexpr int chevronGap = 4;
constexpr float chevronOpacity = 0.5f;

} // namespace

// The scrolled content: the cards with a chevron under each.
class TrackListView::Column final : public juce::Component
{
public:
    // Stacks the cards at full width by their own heights and sets the column's height to match.
    // With a first card 100 high, its chevron spans 104 to 109 and the next card starts at 121;
    // alone, it leaves the column 109 high, as the last gap is taken off. Without cards the max
    // keeps the height at 0 instead of -12.
    void layout (int width)
    {
        int y = 0;
        for (auto& card : cards)
        {
            card->setBounds (0, y, width, card->preferredHeight());
            y = card->getBottom() + chevronGap + chevronHeight + spacing;
        }
        setSize (width, std::max (0, y - spacing));
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (Theme::named (NamedColour::foreground).withAlpha (chevronOpacity));
        for (auto& card : cards)
        {
            const juce::Rectangle<float> arrow (static_cast<float> ((getWidth() - chevronWidth) / 2),
                                                static_cast<float> (card->getBottom() + chevronGap), chevronWidth, chevronHeight);
            juce::Path path;
            path.startNewSubPath (arrow.getTopLeft());
            path.lineTo (arrow.getCentreX(), arrow.getBottom());
            path.lineTo (arrow.getTopRight());
            g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    std::vector<std::unique_ptr<TrackFaderView>> cards;
};

TrackListView::TrackListView (ControlEnvironment controlEnvironment)
    : environment (std::move (controlEnvironment)),
      column (std::make_unique<Column>())
{
    // false leaves ownership with the unique_ptr, so the viewport never deletes the column.
    scroller.setViewedComponent (column.get(), false);
    // No bars are drawn, but the third flag still allows vertical scrolling, so the cards can use
    // the whole width.
    scroller.setScrollBarsShown (false, false, true, false);
    addAndMakeVisible (scroller);

    addButton = std::make_unique<ButtonShortcutView> ("Add Track", 't', true, false, [this] { addTrack(); });
    addAndMakeVisible (*addButton);

    tracksWatch = environment.project->tracks().subscribe ([safe = juce::Component::SafePointer<TrackListView> (this)] (const auto&)
    {
        if (safe != nullptr)
            safe->rebuild();
    });
    rebuild();
}

TrackListView::~TrackListView()
{
    tracksWatch = {};
    scroller.setViewedComponent (nullptr, false);
}

void TrackListView::rebuild()
{
    const auto& tracks = environment.project->tracks().get();
    // Cards of tracks still in the list are kept, so their sliders keep a drag under way.
    std::vector<std::unique_ptr<TrackFaderView>> kept;
    for (const auto& track : tracks)
    {
        // Cards already moved into kept leave null entries behind, so the null check must come
        // before track() is called.
        auto found = std::find_if (column->cards.begin(), column->cards.end(),
                                   [&track] (const auto& card) { return card != nullptr && card->track() == track; });
        if (found != column->cards.end())
            kept.push_back (std::move (*found));
        else
        {
            kept.push_back (std::make_unique<TrackFaderView> (track, environment, false));
            column->addAndMakeVisible (*kept.back());
        }
    }
    // Cards still in the old vector belong to tracks that have gone; this assignment destroys
    // them.
    column->cards = std::move (kept);
    resized();
    // The bar behind the button changes colour when the list becomes empty or gets its first
    // track, and a new layout alone need not redraw it.
    repaint();
}

void TrackListView::addTrack()
{
    environment.appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
}

std::vector<TrackFaderView*> TrackListView::cards() const
{
    std::vector<TrackFaderView*> shown;
    for (const auto& card : column->cards)
        shown.push_back (card.get());
    return shown;
}

void TrackListView::paint (juce::Graphics& g)
{
    g.fillAll (Theme::named (NamedColour::bg));
    // The bar look of "Add Track": tinted while the project has no tracks.
    const bool empty = environment.project->tracks().get().empty();
    g.setColour (empty ? Theme::accent().withAlpha (0.6f) : Theme::named (NamedColour::grayDark));
    g.fillRoundedRectangle (addButton->getBounds().toFloat(), 4.0f);
}

void TrackListView::resized()
{
    auto area = getLocalBounds().reduced (horizontalPadding, horizontalPadding);
    const auto buttonHeight = addButton->getIdealHeight() + 8;
    addButton->setBounds (area.removeFromBottom (buttonHeight));
    area.removeFromBottom (spacing);
    column->layout (area.getWidth());
    scroller.setBounds (area);
}

} // namespace qv
