/*
 * Shows the session tempo on a slider and lets a drag change it. Tempo changes arrive through the
 * subscription in sessionTempoChanged, which updates label, position and highlight; drags arrive
 * through the slider's binding in dragged, which stores the position and sends the tempo. A drag
 * does not touch the label itself: that waits for the session to report the tempo.
 */
#include "ui/control/LinkBPMView.h"

#include "control/LinkManager.h"

#include <cstdio>
#include <utility>

namespace qv {

namespace {

constexpr double tempoSpan = LinkManager::maximumTempo - LinkManager::minimumTempo;

} // namespace

// The link is moved into linkKit, which must stay the first member, since the starting position
// and label are read through it.
LinkBPMView::LinkBPMView (std::shared_ptr<LinkManager> link, const ControlEnvironment& environment)
    : linkKit (std::move (link)),
      sliderPosition (positionFor (linkKit->tempoValue().get())),
      bpmString (labelFor (linkKit->tempoValue().get())),
      // Only a drag writes through the binding: the session's own moves set the position directly.
      bar (bpmString,
           Binding<float> { [this] { return sliderPosition.get(); },
                            [this] (float next) { dragged (next); },
                            [this] (std::function<void()> slot)
                            { return sliderPosition.subscribe ([slot = std::move (slot)] (const float&) { slot(); }); } },
           true, environment, false)
{
    addAndMakeVisible (bar);
    tempoWatch = linkKit->tempoValue().subscribe ([this] (const double& bpm) { sessionTempoChanged (bpm); });
    setSize (preferredWidth, bar.getHeight());
}

LinkBPMView::~LinkBPMView()
{
    highlightReset.cancel ("bpm-parameter");
}

float LinkBPMView::positionFor (double bpm) noexcept
{
    // 120 BPM gives 100 / 280, about 0.357, and position 0.5 gives 160 BPM in tempoFor. Neither
    // direction clamps, so 10 BPM gives a negative position.
    return static_cast<float> (bpm - LinkManager::minimumTempo) / static_cast<float> (tempoSpan);
}

double LinkBPMView::tempoFor (float position) noexcept
{
    return static_cast<double> (position) * tempoSpan + LinkManager::minimumTempo;
}

std::string LinkBPMView::labelFor (double bpm)
{
    // snprintf cuts a longer text to 31 characters and always ends it.
    char text[32];
    std::snprintf (text, sizeof text, "BPM (%.2f)", bpm);
    return text;
}

void LinkBPMView::sessionTempoChanged (double bpm)
{
    bpmString = labelFor (bpm);
    bar.setText (bpmString);
    sliderPosition.setIfChanged (positionFor (bpm));
    didChange = true;
    bar.setActive (true);
    // Each change under the same key restarts the wait: changes at 0 and 100 ms end the highlight
    // at 250 ms, not at 150.
    highlightReset.debounce ("bpm-parameter", highlightTime, [safe = juce::Component::SafePointer<LinkBPMView> (this)]
    {
        if (safe == nullptr)
            return;
        safe->didChange = false;
        safe->bar.setActive (false);
    });
}

void LinkBPMView::dragged (float position)
{
    sliderPosition.setIfChanged (position);
    linkKit->setTempo (tempoFor (position));
}

void LinkBPMView::resized()
{
    bar.setBounds (getLocalBounds());
}

} // namespace qv
