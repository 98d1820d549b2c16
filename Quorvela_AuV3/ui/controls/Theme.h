#pragma once

#include "project/Track.h"
#include "values/ParameterSource.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace qv {

// The program's named colours: a dark background tone, a lighter one, the dark accent, the text
// colours and a dark grey. One set, for the dark appearance the program always uses.
enum class NamedColour
{
    accentDark,
    bg,
    bgSecondary,
    foreground,
    foregroundDark,
    grayDark
};

// The platform colours the views name: the accent and the system palette of the dark appearance.
enum class SystemColour
{
    accent,
    gray,
    red,
    orange,
    yellow,
    green,
    blue,
    indigo,
    purple,
    brown,
    pink
};

// The text styles the views name, largest first.
enum class TextStyle
{
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

// The look of the whole interface in one table: colours, text styles and the colour functions the
// controls shade with. Stateless; any thread (fonts are made on the message thread).
namespace Theme {

juce::Colour named (NamedColour colour) noexcept;
juce::Colour system (SystemColour colour) noexcept;

// The platform accent colour. The program's platform accent is the accent of the global state,
// so the two accents the views name look alike.
juce::Colour accent() noexcept;
// The global state's accent colour (sRGB 202, 54, 5).
juce::Colour globalAccent() noexcept;

// The colour of a track colour tag: red is the global accent, violet the system purple, every
// other tag the system colour of its name.
juce::Colour trackColour (TrackColor tag) noexcept;

// The colour a modulation source tints meters and knobs with: orange for host automation and
// the fader, purple for the clock, red for the bass band, yellow for the highs, the accent for
// every other source and for an unmapped value.
juce::Colour sourceColour (std::optional<ParameterSource> source) noexcept;
// The same with another colour in the accent's place (the accent of a control's surroundings).
juce::Colour sourceColour (std::optional<ParameterSource> source, juce::Colour accent) noexcept;

// The same hue and saturation with the brightness scaled by 1 - amount (0 keeps the colour).
juce::Colour darker (juce::Colour colour, float amount) noexcept;
// The same hue with the brightness moved towards full by the amount (1 gives full brightness),
// and the saturation eased by the same share, so a lightened colour reads as a paler tint.
juce::Colour lighter (juce::Colour colour, float amount) noexcept;

// Point size of a text style.
float pointSize (TextStyle style) noexcept;
// The program's sans-serif face at the style's size; headline is always bold.
juce::Font font (TextStyle style, bool bold = false);

// The window background behind every view.
juce::Colour windowBackground() noexcept;

} // namespace Theme

} // namespace qv
