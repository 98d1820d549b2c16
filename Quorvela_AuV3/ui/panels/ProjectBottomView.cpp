/*
 * Hosts one editor component for the current track, or paints an empty strip when there is none.
 * Changes of the current track or of the factory go through rebuild(), which swaps the editor,
 * sets its opacity and resizes the panel. Height flows both ways: the panel takes its height from
 * the editor, and an editor that later changes its own height makes the panel follow.
 */
#include "ui/panels/ProjectBottomView.h"

#include "plugin/appstate/AppState.h"
#include "ui/controls/Theme.h"

namespace qv {

ProjectBottomView::ProjectBottomView (std::shared_ptr<AppState> state) : appState (std::move (state))
{
    // Clicks on the bare strip fall through to what lies behind; the editor still receives its
    // own.
    setInterceptsMouseClicks (false, true);
    observer.observe (appState->currentTrack(), [this] { rebuild(); });
    observer.observe (appState->isFullscreen(), [this] { updateAlpha(); });
    rebuild();
}

ProjectBottomView::~ProjectBottomView() = default;

void ProjectBottomView::setEditorFactory (EditorFactory editorFactory)
{
    factory = std::move (editorFactory);
    // Forgetting the track defeats the early return in rebuild(), so the same track gets an editor
    // from the new factory.
    track = nullptr;
    rebuild();
}

void ProjectBottomView::rebuild()
{
    const auto& current = appState->currentTrack().get();
    // An unchanged track is skipped only if an editor exists exactly when one is due.
    if (current == track && (hosted != nullptr) == (current != nullptr && factory != nullptr))
        return;
    hosted.reset();
    track = current;
    if (track != nullptr && factory != nullptr)
        hosted = factory (track);
    if (hosted != nullptr)
        addAndMakeVisible (*hosted);
    updateAlpha();
    setSize (getWidth(), preferredHeight());
    // setSize() calls resized() only when the size changes, so a new editor of the same height
    // would otherwise stay unplaced.
    resized();
    repaint();
}

void ProjectBottomView::updateAlpha()
{
    // Full screen fades the editor only; the empty strip stays as it is.
    if (hosted != nullptr)
        hosted->setAlpha (appState->isFullscreen().get() ? 0.0f : 1.0f);
}

int ProjectBottomView::preferredHeight() const
{
    // An editor 200 high gives 216, and resized() takes the 8 off each side again; the empty strip
    // gives 148.
    return hosted != nullptr ? hosted->getHeight() + 2 * padding : emptyHeight + padding;
}

void ProjectBottomView::paint (juce::Graphics& g)
{
    if (hosted != nullptr)
        return;
    g.setColour (Theme::named (NamedColour::bgSecondary));
    g.fillRect (getLocalBounds().withTrimmedTop (padding));
}

void ProjectBottomView::resized()
{
    if (hosted != nullptr)
    {
        // As wide as offered, at its own height, centred across.
        const auto area = getLocalBounds().reduced (padding);
        hosted->setBounds (area.withHeight (hosted->getHeight()));
    }
}

// Placing the editor in resized() also lands here, but keeps its height, so the comparison ends
// the exchange.
void ProjectBottomView::childBoundsChanged (juce::Component* child)
{
    // The editor asked for another height: the panel asks its owner for the same.
    if (child == hosted.get() && getHeight() != preferredHeight())
        setSize (getWidth(), preferredHeight());
}

} // namespace qv
