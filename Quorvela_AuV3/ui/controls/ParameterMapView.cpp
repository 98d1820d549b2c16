/*
 * Draws a small source badge over a control and turns Control-letter presses into new mappings.
 * The badge is worked out afresh from the parameter's current mapping at each paint, so a change
 * in the parameter needs only a repaint. The key listener depends on two flags, selected and
 * mappable, and on the view's place in the component tree, so both a selection change and a move
 * in the tree refresh it.
 */
#include "ui/controls/ParameterMapView.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"
#include "values/FloatValue.h"

#include <array>
#include <cctype>

namespace qv {
namespace {

// Sources whose badge does not show their display name.
struct BadgeName
{
    ParameterSource source;
    const char* text;
};

constexpr std::array<BadgeName, 2> badgeNames { {
    { ParameterSource::sequencer, "SEQ" },
    { ParameterSource::quorvelaListener, "Echo" },
} };

juce::Font badgeFont()
{
    return Theme::font (TextStyle::caption, true);
}

} // namespace

ParameterMapView::ParameterMapView (std::shared_ptr<FloatValue> value, bool isSelected, bool mappable, bool onSlider)
    : parameter (std::move (value)), selected (isSelected), canMap (mappable), slider (onSlider)
{
    jassert (parameter != nullptr);
    setInterceptsMouseClicks (false, false);
    observer.repaintOn (*parameter);
}

ParameterMapView::~ParameterMapView() = default;

void ParameterMapView::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;
    selected = shouldBeSelected;
    updateShortcutListener();
}

// Also the moment a view built as selected gets its listener: the constructor leaves the shortcuts
// alone, and joining a parent brings the view here.
void ParameterMapView::parentHierarchyChanged()
{
    updateShortcutListener();
}

void ParameterMapView::updateShortcutListener()
{
    shortcuts.update (selected && canMap);
}

std::optional<std::string> ParameterMapView::badgeText (const std::optional<ParameterSourceData>& map)
{
    if (! map.has_value())
        return std::nullopt;
    for (const auto& named : badgeNames)
        if (named.source == map->source)
            return named.text;
    return std::string (displayName (map->source));
}

std::optional<std::string> ParameterMapView::shownBadge() const
{
    if (! canMap)
        return std::nullopt;
    return badgeText (parameter->map());
}

juce::Colour ParameterMapView::badgeColour() noexcept
{
    return Theme::lighter (Theme::globalAccent(), 0.5f);
}

juce::Rectangle<float> ParameterMapView::badgeBounds() const
{
    const auto text = shownBadge();
    if (! text.has_value())
        return {};
    const auto font = badgeFont();
    auto width = font.getStringWidthFloat (juce::String::fromUTF8 (text->c_str())) + 2.0f * badgeMargin;
    auto height = font.getHeight() + 2.0f * badgeMargin;
    // A knob's badge stops at 32 + 2 * 1 = 34 high; a slider's is bounded only by the view itself.
    if (! slider)
        height = std::min (height, knobBadgeMaxHeight + 2.0f * badgeMargin);
    const auto bounds = getLocalBounds().toFloat();
    width = std::min (width, bounds.getWidth());
    height = std::min (height, bounds.getHeight());
    return { bounds.getCentreX() - width * 0.5f, bounds.getBottom() - height, width, height };
}

bool ParameterMapView::handleShortcut (const juce::KeyPress& key)
{
    if (! selected || ! canMap || ! key.getModifiers().isCtrlDown())
        return false;
    const auto code = key.getKeyCode();
    // Keeps tolower and the cast to char within ASCII; keys with larger codes end here.
    if (code < 0 || code > 127)
        return false;
    const auto letter = static_cast<char> (std::tolower (code));
    for (const auto& row : parameterSourceTable)
    {
        // A row whose key is '\0' has no shortcut; without the first test a key code of 0 would
        // match it.
        if (row.menuKey == '\0' || row.menuKey != letter)
            continue;
        // The value makes the LFO or sequencer the new source needs.
        parameter->setMap (ParameterSourceData (row.source, 0));
        return true;
    }
    return false;
}

void ParameterMapView::paint (juce::Graphics& g)
{
    const auto text = shownBadge();
    if (! text.has_value())
        return;
    const auto area = badgeBounds();
    g.saveState();
    // The clip gives the black fill its rounded corners, and restoreState lifts it again.
    g.reduceClipRegion (layout::roundedRectangle (area, badgeCornerRadius));
    if (slider)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (area);
    }
    g.setColour (badgeColour());
    g.setFont (badgeFont());
    g.drawText (juce::String::fromUTF8 (text->c_str()), area.reduced (badgeMargin), juce::Justification::centred, false);
    g.restoreState();
}

} // namespace qv
