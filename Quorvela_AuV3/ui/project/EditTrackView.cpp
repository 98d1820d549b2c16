/*
 * Keeps the source panel, the chain row and the inspector in step with the UI state and the shown
 * track. Two subscriptions live as long as the view and watch the current track and the selected
 * parameter; two more, in trackWatches, belong to the shown track and are replaced by showTrack. A
 * new track rebuilds the panel at once, while a change of its chains reaches updateChainRow
 * through the message queue. Both paths end in Content's layout, which takes the scrolled width
 * from the ideal widths of the parts.
 */
#include "ui/project/EditTrackView.h"

#include "plugin/appstate/AppState.h"
#include "plugin/appstate/SelectedParameter.h"
#include "project/Chain.h"
#include "project/Track.h"
#include "ui/project/TrackChainView.h"

namespace qv {

// The scrolled row: the source panel, the divider, the chain row.
class EditTrackView::Content final : public juce::Component
{
public:
    explicit Content (EditTrackView& owner) : editor (owner) {}

    // Reads source without a check, so callers test it first. With a source 200 wide the divider
    // stands at x = 204 and the row starts at 209: a gap of 4 on each side and 1 for the line.
    // Without a row the content ends at 209.
    void layOut()
    {
        auto x = 0;
        editor.source->setBounds (x, 0, editor.source->idealWidth(), height);
        x = editor.source->getRight() + 2 * gap + 1;
        dividerX = editor.source->getRight() + gap;
        if (editor.row != nullptr)
        {
            editor.row->setBounds (x, 0, editor.row->idealWidth(), height);
            x = editor.row->getRight();
        }
        setSize (x, height);
    }

    void paint (juce::Graphics& g) override
    {
        const auto middle = static_cast<float> (height) * 0.5f;
        g.setColour (juce::Colour (48, 48, 48));
        g.drawLine (static_cast<float> (dividerX), middle - dividerHeight * 0.5f, static_cast<float> (dividerX), middle + dividerHeight * 0.5f);
    }

private:
    EditTrackView& editor;
    int dividerX = 0;
};

EditTrackView::EditTrackView (std::shared_ptr<Track> shown, ControlEnvironment controlEnvironment, Parts editorParts)
    : environment (std::move (controlEnvironment)), parts (std::move (editorParts))
{
    content = std::make_unique<Content> (*this);
    // The false leaves ownership with the content pointer, so the viewport never deletes it.
    scroll.setViewedComponent (content.get(), false);
    scroll.setScrollBarsShown (false, false, false, true);
    addAndMakeVisible (scroll);

    if (environment.appState != nullptr)
    {
        watches.push_back (environment.appState->currentTrack().subscribe ([safe = juce::Component::SafePointer<EditTrackView> (this)] (const auto& current)
        {
            if (safe != nullptr)
                safe->currentTrackChanged (current);
        }));
        watches.push_back (environment.appState->selectedParameter().subscribe ([safe = juce::Component::SafePointer<EditTrackView> (this)] (const auto&)
        {
            if (safe != nullptr)
                safe->updateInspector();
        }));
    }
    showTrack (std::move (shown));
    updateInspector();
    setSize (getWidth(), height);
}

EditTrackView::~EditTrackView()
{
    // The subscriptions go first; otherwise letting the parameter go could call updateInspector on
    // a view being torn down.
    watches.clear();
    trackWatches.clear();
    letParameterGo();
    scroll.setViewedComponent (nullptr, false);
}

void EditTrackView::letParameterGo()
{
    if (environment.appState != nullptr && environment.appState->selectedParameter().get() != nullptr)
        environment.appState->selectParameter (nullptr);
}

void EditTrackView::currentTrackChanged (const std::shared_ptr<Track>& current)
{
    // Clearing goes through the UI state, which guards background clicks for half a second.
    if (environment.appState != nullptr)
        environment.appState->selectParameter (nullptr);
    if (current == nullptr)
        return;
    // Set before showTrack, so that the first row built is already that of the playing chain. For
    // the track already on show, its own watch brings the row up to date.
    current->setSelectedChainIndex (current->selectedIndex().get());
    if (current != item)
        showTrack (current);
}

void EditTrackView::showTrack (std::shared_ptr<Track> track)
{
    // An update the old track has already queued still runs, but it reads item afresh and so acts
    // on the new track, or on none.
    trackWatches.clear();
    row.reset();
    source.reset();
    item = std::move (track);
    if (item == nullptr)
        return;
    source = std::make_unique<EditTrackSourceView> (item, environment, parts.makeMixerStrip);
    content->addAndMakeVisible (*source);

    const auto later = [safe = juce::Component::SafePointer<EditTrackView> (this)] (auto&&...)
    {
        // A chain row may be running the click that changed the list: look once it is over.
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->updateChainRow();
        });
    };
    trackWatches.push_back (item->selectedChainIndex().subscribe (later));
    trackWatches.push_back (item->modules().subscribe (later));
    updateChainRow();
}

void EditTrackView::updateChainRow()
{
    // A row already showing this chain is kept, so a change elsewhere in the list does not rebuild
    // it.
    const auto shown = item != nullptr ? item->selectedChain() : nullptr;
    if (shown == nullptr)
        row.reset();
    else if (row == nullptr || row->chain() != shown)
    {
        row = std::make_unique<TrackChainView> (shown, item, environment, parts.makeCard);
        content->addAndMakeVisible (*row);
    }
    stripChanged();
}

void EditTrackView::updateInspector()
{
    inspectorView.reset();
    const auto selected = environment.appState != nullptr ? environment.appState->selectedParameter().get() : nullptr;
    if (selected != nullptr && parts.makeInspector)
    {
        inspectorView = parts.makeInspector (selected);
        if (inspectorView != nullptr)
            addAndMakeVisible (*inspectorView);
    }
    resized();
}

void EditTrackView::stripChanged()
{
    if (source != nullptr)
        content->layOut();
    content->repaint();
}

void EditTrackView::paint (juce::Graphics&)
{
}

void EditTrackView::resized()
{
    scroll.setBounds (getLocalBounds().withSizeKeepingCentre (getWidth(), std::min (getHeight(), height)));
    if (source != nullptr)
        content->layOut();
    // An inspector is only made when appState exists, so appState needs no check here. Its bottom
    // edge lands 140 above the view's: in a view 132 high, an inspector 100 high gets y = -108.
    if (inspectorView != nullptr)
        if (const auto selected = environment.appState->selectedParameter().get())
            inspectorView->setTopLeftPosition (juce::roundToInt (selected->pos().x),
                                               getHeight() - inspectorRise - inspectorView->getHeight());
}

void EditTrackView::visibilityChanged()
{
    if (! isVisible())
        letParameterGo();
}

} // namespace qv
