#pragma once

#include "render/mix/BlendMode.h"
#include "ui/controls/DropDownMenu.h"

#include <array>
#include <string_view>
#include <vector>

namespace qv {

class ISFMixer;

// The two blend-mode menus of the mixer strip, one table each: the list a menu offers and the
// name it shows for a mode (the display name for chain items, the raw value for layers).
struct BlendModeMenu
{
    std::string_view label;
    const std::array<BlendMode, 13>& modes;
    std::string_view (*nameOf) (BlendMode) noexcept;

    // One item per mode, in list order, ticked at the mixer's mode; choosing one sets it.
    std::vector<DropDownMenu::Item> items (const std::shared_ptr<ISFMixer>& mixer) const;
};

// Chain items: "Blend" over the black-out forms, by display name.
inline const BlendModeMenu effectBlendMenu { "Blend", fxBlendModes, displayName };
// Tracks and the add browser: "Blend Mode" over the layer modes, by raw value.
inline const BlendModeMenu layerBlendMenu { "Blend Mode", layerBlendModes, rawValue };

} // namespace qv
