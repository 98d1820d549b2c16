#pragma once

#include <juce_graphics/juce_graphics.h>

#include <span>
#include <string_view>

namespace qv {

// The program's own vector icons, one for every symbol name the views use ("xmark",
// "checkmark.circle.fill", "command", ...), drawn as paths. Stateless; message thread.
namespace Icons {

// Whether an icon of that symbol name exists.
bool has (std::string_view symbolName) noexcept;

// Every symbol name the set draws, in alphabetical order.
std::span<const std::string_view> names() noexcept;

// The icon's outline in a 1 x 1 box, its longer side spanning the box and centred in it (filled
// with the non-zero rule); an empty path for an unknown name.
juce::Path path (std::string_view symbolName);

// Draws the icon filled with the colour, scaled to fit the bounds and centred, keeping its aspect
// ratio. An unknown name draws a small question mark box, so a missing icon shows.
void draw (juce::Graphics& g, std::string_view symbolName, juce::Rectangle<float> bounds, juce::Colour colour);

} // namespace Icons

} // namespace qv
