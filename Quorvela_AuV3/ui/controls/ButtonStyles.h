#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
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

// What a style makes of a button, as plain values the button paints from: margins around the label,
// the label colour, the background, the outline and where it sits, the clip, the press flash and
// how the button takes the space offered.
struct ButtonLook
{
    float horizontalMargin = 0.0f;
    float verticalMargin = 0.0f;
    // The label colour; absent keeps the colour the button inherits from its surroundings.
    std::optional<juce::Colour> foreground;
    // A plain fill; absent draws no fill (the add style, or the glow below instead).
    std::optional<juce::Colour> background;
    // The radial glow from the bottom trailing corner: accentDark at the corner to bg at 130 points.
    bool glow = false;
    float glowOuterOpacity = 1.0f;
    // The label and the background are drawn in grey scale.
    bool greyscale = false;
    std::optional<juce::Colour> outline;
    float outlineWidth = 0.0f;
    float outlineRadius = 0.0f;
    // The outline is stroked after the clip, so half of its line lies outside the clip shape.
    bool outlineOverClip = false;
    // Corner radius of the clip shape; absent draws unclipped.
    std::optional<float> clipRadius;
    bool pressFlash = true;
    bool fillsWidth = false;
    bool fillsHeight = false;
};

// The look of a style; the same style always gives the same look.
ButtonLook lookOf (const ButtonStyle& style);

// The opacity of the white press flash while pressed.
inline constexpr float pressFlashOpacity = 0.1f;
// How long the flash takes to follow a change of the pressed state, in seconds.
inline constexpr double pressFlashDuration = 0.1;

} // namespace qv
