#pragma once

#include <juce_graphics/juce_graphics.h>

#include <variant>

namespace qv {

// The seven looks of the program's buttons, plain values a button is given and repainted with.

// Outlined in its colour over the idle background; as wide as the label plus 24, or full width.
struct ButtonBaseStyle
{
    juce::Colour color;
    bool block = false;
};

// Filled with its colour darkened, outlined in it, with a label colour of its own.
struct ButtonBaseStyleFilled
{
    juce::Colour color;
    juce::Colour foreground;
    bool block = false;
};

// Behind an icon: the padded, clipped background of the active, secondary or idle colour.
struct ButtonIconStyle
{
    bool active = false;
    bool small = false;
    bool secondary = false;
    bool hiddenBg = false;
};

// An on/off chip: the dark accent when active, the idle colour otherwise.
struct ToggleButtonStyle
{
    bool active = false;
    bool block = false;
};

// A wide block with a radial accent glow from its bottom trailing corner.
struct HorizontalBlockButtonStyle
{
    bool solid = false;
    bool secondary = false;
};

// A full-width bar, tinted while active.
struct ButtonBarStyle
{
    bool isActive = false;
};

// A bare white label filling its height; no background and no press feedback.
struct AddButtonStyle
{
    bool isActive = false;
};

using ButtonStyle = std::variant<ButtonBaseStyle, ButtonBaseStyleFilled, ButtonIconStyle, ToggleButtonStyle,
                                 HorizontalBlockButtonStyle, ButtonBarStyle, AddButtonStyle>;

} // namespace qv
