/*
 * Translates a style value into a ButtonLook, the plain numbers and colours a button paints from.
 * lookOf visits the variant, and overload resolution picks the look function for the type it
 * holds. Each function starts from a default ButtonLook, so a field it does not set keeps its
 * default. Theme colours are fetched on each call, not stored.
 */
#include "ui/controls/ButtonStyles.h"

#include "ui/controls/Theme.h"

namespace qv {
namespace {

juce::Colour idleColour() { return Theme::named (NamedColour::bgSecondary); }
juce::Colour activeIconColour() { return Theme::globalAccent(); }
juce::Colour activeToggleColour() { return Theme::darker (Theme::globalAccent(), 0.5f); }
juce::Colour secondaryIconColour() { return Theme::system (SystemColour::gray).withAlpha (0.5f); }

ButtonLook look (const ButtonBaseStyle& s)
{
    ButtonLook l;
    l.horizontalMargin = 12.0f;
    l.verticalMargin = 8.0f;
    l.foreground = s.color;
    l.background = idleColour();
    // Scales the colour's own alpha: a colour at 0.8 gets an outline at 0.4.
    l.outline = s.color.withMultipliedAlpha (0.5f);
    l.outlineWidth = 0.5f;
    l.outlineRadius = 8.0f;
    l.outlineOverClip = true;
    l.clipRadius = 8.0f;
    l.fillsWidth = s.block;
    return l;
}

ButtonLook look (const ButtonBaseStyleFilled& s)
{
    ButtonLook l;
    l.horizontalMargin = 12.0f;
    l.verticalMargin = 6.0f;
    l.foreground = s.foreground;
    l.background = Theme::darker (s.color, 0.3f);
    l.outline = s.color;
    l.outlineWidth = 1.0f;
    l.outlineRadius = 6.0f;
    l.clipRadius = 6.0f;
    l.fillsWidth = s.block;
    return l;
}

ButtonLook look (const ButtonIconStyle& s)
{
    ButtonLook l;
    l.horizontalMargin = l.verticalMargin = s.small ? 4.0f : 6.0f;
    // Left absent when inactive, so the icon inherits its colour.
    if (s.active)
        l.foreground = juce::Colours::white;
    // Active wins over secondary when both are set.
    const auto fill = s.active ? activeIconColour() : s.secondary ? secondaryIconColour() : idleColour();
    // A hidden background is still present, as the same fill at alpha 0, and the margins and clip
    // do not change.
    l.background = s.hiddenBg ? fill.withAlpha (0.0f) : fill;
    l.clipRadius = s.small ? 4.0f : 8.0f;
    return l;
}

ButtonLook look (const ToggleButtonStyle& s)
{
    ButtonLook l;
    l.horizontalMargin = l.verticalMargin = 4.0f;
    // The state changes only the colours, not margins or radii, so toggling does not alter the
    // chip's size.
    l.background = s.active ? activeToggleColour() : idleColour();
    l.foreground = juce::Colours::white.withAlpha (s.active ? 1.0f : 0.5f);
    l.outline = s.active ? Theme::accent() : juce::Colours::white.withAlpha (0.5f);
    l.outlineWidth = 0.5f;
    l.outlineRadius = 4.0f;
    l.clipRadius = 4.0f;
    l.fillsWidth = s.block;
    return l;
}

ButtonLook look (const HorizontalBlockButtonStyle& s)
{
    ButtonLook l;
    l.horizontalMargin = l.verticalMargin = 12.0f;
    l.glow = true;
    l.glowOuterOpacity = s.solid ? 1.0f : 0.5f;
    l.greyscale = s.secondary;
    l.outline = Theme::accent();
    l.outlineWidth = 0.5f;
    l.outlineRadius = 8.0f;
    l.clipRadius = 8.0f;
    // The spacers either side of the label take all the width offered; a solid block holds only
    // its label.
    l.fillsWidth = ! s.solid;
    return l;
}

ButtonLook look (const ButtonBarStyle& s)
{
    ButtonLook l;
    l.horizontalMargin = l.verticalMargin = 8.0f;
    const auto gray = Theme::system (SystemColour::gray);
    // The state picks only the tint: accent at 0.2 with an outline at 0.5 while active, gray at
    // 0.1 and 0.3 otherwise.
    l.background = s.isActive ? Theme::accent().withAlpha (0.2f) : gray.withAlpha (0.1f);
    l.outline = s.isActive ? Theme::accent().withAlpha (0.5f) : gray.withAlpha (0.3f);
    l.outlineWidth = 1.0f;
    l.outlineRadius = 8.0f;
    l.clipRadius = 8.0f;
    l.fillsWidth = true;
    return l;
}

ButtonLook look (const AddButtonStyle&)
{
    ButtonLook l;
    // Background, outline and clip radius stay absent here, which leaves the label bare and
    // unclipped.
    l.horizontalMargin = l.verticalMargin = 4.0f;
    l.foreground = juce::Colours::white;
    l.pressFlash = false;
    l.fillsHeight = true;
    return l;
}

} // namespace

ButtonLook lookOf (const ButtonStyle& style)
{
    // A type added to the ButtonStyle variant needs its own look overload above, or this visit
    // does not compile.
    return std::visit ([] (const auto& s) { return look (s); }, style);
}

} // namespace qv
