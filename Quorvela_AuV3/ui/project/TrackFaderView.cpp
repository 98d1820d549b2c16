/*
 * Draws a track's card with its active chain's title, its fader and a slider for each mod in use,
 * and makes the track current when pressed. Changes of the selected index or the modules lead to
 * activeChainMayHaveChanged(), which starts a timed white flash over the fader if the active chain
 * is another one. The current track in the app state decides the selected look; mouseDown() only
 * writes it there, and the observer brings it back to updateSelection().
 */
#include "ui/project/TrackFaderView.h"

#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/Track.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/controls/Theme.h"
#include "values/FloatValue.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int faderHeight = 32;
constexpr int modHeight = 24;
constexpr float cornerRadius = 4.0f;
constexpr float flashCornerRadius = 6.0f;
constexpr float flashPeak = 0.6f;

// Seconds on a running counter; only the difference between two readings has a meaning, as in the
// flash's timing.
double now()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// A control of the track's, shared with the track that owns it.
std::shared_ptr<FloatValue> shared (const std::shared_ptr<Track>& track, FloatValue& value)
{
    // Points at the value but counts the track, so a slider holding it keeps the whole track
    // alive.
    return { track, &value };
}

} // namespace

TrackFaderView::TrackFaderView (std::shared_ptr<Track> track, ControlEnvironment controlEnvironment, bool hideModRow)
    : shownTrack (std::move (track)),
      environment (std::move (controlEnvironment)),
      hideMods (hideModRow)
{
    faderSlider = std::make_unique<FloatValueSliderView> (shared (shownTrack, shownTrack->fader()), environment,
                                                          shownTrack->color().get(), shownTrack, true, false,
                                                          shownTrack->name().get(), false, false);
    addAndMakeVisible (*faderSlider);
    // The card hears presses on its sliders too, without taking them from the sliders.
    faderSlider->addMouseListener (this, true);

    const auto active = shownTrack->activeModule();
    // Recorded before the observers are set up, so that the chain already active at the start is
    // not taken for a change and does not flash.
    seenActive = active;
    hadActive = active != nullptr;

    observer.observe (shownTrack->name(), [this] { faderSlider->setText (shownTrack->name().get()); repaint(); });
    observer.observe (shownTrack->activeMods(), [this] { rebuildMods(); });
    // The selection is announced before the track activates the chain there: look after it.
    observer.observe (shownTrack->selectedIndex(), [this]
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TrackFaderView> (this)]
        {
            if (safe != nullptr)
                safe->activeChainMayHaveChanged();
        });
    });
    modulesWatch = shownTrack->modules().subscribe ([safe = juce::Component::SafePointer<TrackFaderView> (this)] (const auto&)
    {
        if (safe != nullptr)
            safe->activeChainMayHaveChanged();
    });
    observer.observe (environment.appState->currentTrack(), [this] { updateSelection(); });
    rebuildMods();
    updateSelection();
}

TrackFaderView::~TrackFaderView()
{
    modulesWatch = {};
    stopTimer();
}

void TrackFaderView::rebuildMods()
{
    // The sliders are made anew on each change, in the order 1, 2, 3 with unused mods left out, so
    // pointers taken earlier from modSliders() do not survive it.
    mods.clear();
    if (! hideMods)
    {
        const auto& inUse = shownTrack->activeMods().get();
        const auto add = [this] (bool used, FloatValue& value, const char* text)
        {
            if (! used)
                return;
            auto slider = std::make_unique<FloatValueSliderView> (shared (shownTrack, value), environment, std::nullopt, nullptr,
                                                                  false, false, text, true, false);
            addAndMakeVisible (*slider);
            slider->addMouseListener (this, true);
            mods.push_back (std::move (slider));
        };
        add (inUse.mod1, shownTrack->mod1(), "Mod 1");
        add (inUse.mod2, shownTrack->mod2(), "Mod 2");
        add (inUse.mod3, shownTrack->mod3(), "Mod 3");
    }
    // The card's own bounds stay as they are, so the new sliders get their places only through
    // this direct call.
    resized();
}

void TrackFaderView::activeChainMayHaveChanged()
{
    // The last chain is held weakly, and a lost one reads as null just like none at all; hadActive
    // tells the two apart. None after none is no change, while none after a chain that has since
    // been destroyed is one and flashes.
    const auto active = shownTrack->activeModule();
    const auto before = seenActive.lock();
    // An absent chain equals only an absent chain.
    const bool same = (active == nullptr && ! hadActive) || (active != nullptr && before != nullptr && *active == *before);
    seenActive = active;
    hadActive = active != nullptr;
    // Done even for the same chain, since the title is read afresh when painting.
    repaint();
    if (same)
        return;
    // A change during a running flash starts it again from zero.
    flashStart = now();
    startTimerHz (60);
}

void TrackFaderView::timerCallback()
{
    // The opacity is also zero at the very start of a flash, so the elapsed time has to confirm
    // that it is over.
    if (flashOpacity() <= 0.0f && now() - flashStart > flashRise + flashFall)
    {
        flashStart = -1.0;
        stopTimer();
    }
    // Also runs after the timer has stopped, which clears the last trace of the flash.
    repaint();
}

float TrackFaderView::flashOpacity() const
{
    if (flashStart < 0.0)
        return 0.0f;
    const auto elapsed = now() - flashStart;
    // Ease in and out up over the rise, then down over the fall.
    const auto ease = [] (double t) { t = std::clamp (t, 0.0, 1.0); return t * t * (3.0 - 2.0 * t); };
    // Halfway up the rise, ease (0.5) = 0.25 * 2 = 0.5, giving an opacity of 0.5 * 0.6 = 0.3; the
    // top is 0.6. Past the fall the clamp holds the level at 0.
    const auto level = elapsed < flashRise ? ease (elapsed / flashRise) : 1.0 - ease ((elapsed - flashRise) / flashFall);
    return static_cast<float> (level) * flashPeak;
}

bool TrackFaderView::isCurrent() const
{
    const auto& current = environment.appState->currentTrack().get();
    // Tracks are matched by id and not by pointer; with no current track, no card is the current
    // one.
    return current != nullptr && current->id() == shownTrack->id();
}

void TrackFaderView::updateSelection()
{
    faderSlider->setSelected (isCurrent());
    repaint();
}

juce::String TrackFaderView::chainTitle() const
{
    const auto active = shownTrack->activeModule();
    return active != nullptr ? juce::String::fromUTF8 (active->name().get().c_str()) : juce::String ("(Empty)");
}

std::vector<FloatValueSliderView*> TrackFaderView::modSliders() const
{
    std::vector<FloatValueSliderView*> shown;
    for (const auto& slider : mods)
        shown.push_back (slider.get());
    return shown;
}

int TrackFaderView::preferredHeight() const
{
    auto height = 2 * padding + titleHeight + spacing + faderHeight;
    // The mod row's height is counted even when no mod is in use, so the card does not change
    // height as mods come and go.
    if (! hideMods)
        height += spacing + modHeight;
    return height;
}

void TrackFaderView::resized()
{
    auto area = getLocalBounds().reduced (padding);
    area.removeFromTop (titleHeight + spacing);
    faderSlider->setBounds (area.removeFromTop (faderHeight));
    if (hideMods)
        return;
    area.removeFromTop (spacing);
    auto row = area.removeFromTop (modHeight);
    const auto count = static_cast<int> (mods.size());
    // Also keeps the division below from dividing by zero.
    if (count == 0)
        return;
    // A row of 200 with a spacing of 4 and three sliders gives (200 - 8) / 3 = 64 each; a
    // remainder stays free at the right.
    const auto each = (row.getWidth() - spacing * (count - 1)) / count;
    for (auto& slider : mods)
    {
        slider->setBounds (row.removeFromLeft (each));
        row.removeFromLeft (spacing);
    }
}

void TrackFaderView::paint (juce::Graphics& g)
{
    const bool current = isCurrent();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Theme::named (NamedColour::bgSecondary).withAlpha (current ? 1.0f : 0.01f));
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (juce::Colours::white.withAlpha (current ? 0.8f : 0.3f));
    // Inset by half the line's thickness, so the whole outline falls inside the card.
    g.drawRoundedRectangle (bounds.reduced (0.25f), cornerRadius, 0.5f);

    g.setColour (Theme::named (NamedColour::foreground));
    g.setFont (Theme::font (TextStyle::caption, true));
    g.drawText (chainTitle(), getLocalBounds().reduced (padding).removeFromTop (titleHeight), juce::Justification::centredLeft, true);
}

// The flash is drawn here because the fader is a child and would cover anything drawn in paint().
void TrackFaderView::paintOverChildren (juce::Graphics& g)
{
    if (const auto flash = flashOpacity(); flash > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (flash));
        g.fillRoundedRectangle (faderSlider->getBounds().toFloat(), flashCornerRadius);
    }
}

void TrackFaderView::mouseDown (const juce::MouseEvent&)
{
    // Presses on the sliders arrive here too, so working a slider also selects its track; the
    // check avoids setting the current track again.
    if (! isCurrent())
        environment.appState->setCurrentTrack (shownTrack);
}

} // namespace qv
