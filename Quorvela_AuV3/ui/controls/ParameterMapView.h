#pragma once

#include "ui/controls/ModelObserver.h"
#include "ui/controls/WindowKeyListener.h"
#include "values/ParameterSourceData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace qv {

class FloatValue;

// The badge naming the source a parameter is mapped to, centred on the lower edge of its bounds,
// and, while the parameter is the selected one, the Control-letter shortcuts that map it to a
// source. Shows nothing and takes no keys when the parameter may not be mapped. Lets every mouse
// event through to the control beneath. Message thread.
class ParameterMapView : public juce::Component
{
public:
    // Space around the badge's text, and its corner radius.
    static constexpr float badgeMargin = 1.0f;
    static constexpr float badgeCornerRadius = 4.0f;
    // The tallest a badge on a knob may grow.
    static constexpr float knobBadgeMaxHeight = 32.0f;

    ParameterMapView (std::shared_ptr<FloatValue> parameter, bool selected, bool canMap, bool slider);
    ~ParameterMapView() override;

    // Turns the shortcuts on or off.
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    // The badge's text for a mapping: the source's display name, "SEQ" for the sequencer and
    // "Echo" for the listener; none when unmapped.
    static std::optional<std::string> badgeText (const std::optional<ParameterSourceData>& map);
    // The text the badge shows now; none when it shows nothing.
    std::optional<std::string> shownBadge() const;
    // Where the badge lies, in this view's coordinates; empty when none is shown.
    juce::Rectangle<float> badgeBounds() const;
    // The colour of the badge's text: the global accent lightened by 0.5.
    static juce::Colour badgeColour() noexcept;

    // A Control-letter press: maps the parameter to the letter's source on channel 0 and returns
    // true, when the shortcuts are on and the letter names a source; false otherwise.
    bool handleShortcut (const juce::KeyPress& key);
    // The top-level component the shortcuts listen at; none while they are off.
    const juce::Component* shortcutTarget() const noexcept { return shortcuts.target(); }

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

private:
    // Listens for the shortcuts at the top-level component while they are on.
    void updateShortcutListener();

    std::shared_ptr<FloatValue> parameter;
    bool selected;
    bool canMap;
    bool slider;
    WindowKeyListener shortcuts { *this, [this] (const juce::KeyPress& key) { return handleShortcut (key); } };
    ModelObserver observer { *this };
};

} // namespace qv
