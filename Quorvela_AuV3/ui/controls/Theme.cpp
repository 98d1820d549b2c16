/*
 * Resolves the interface's colour names and text styles to JUCE colours and fonts. The fixed
 * colours and point sizes sit in constant tables that are searched row by row, while the accent is
 * read from GlobalState on each call. The track and source functions only choose a name and pass
 * it to system() or fall back to an accent, so editing a palette row changes their results too.
 * Nothing is cached here, so the functions can be called in any order.
 */
#include "ui/controls/Theme.h"

#include "plugin/state/GlobalState.h"

#include <algorithm>
#include <array>

namespace qv {
namespace {

// The key is called name here and in SystemEntry because entryOf() compares row.name. argb is
// packed alpha first: 0xff161618 is opaque, with red 0x16, green 0x16 and blue 0x18.
struct NamedEntry
{
    NamedColour name;
    juce::uint32 argb;
};

// The named colours of the dark appearance.
constexpr std::array<NamedEntry, 6> namedColours { {
    { NamedColour::accentDark,     0xff5c1a06 },
    { NamedColour::bg,             0xff161618 },
    { NamedColour::bgSecondary,    0xff2a2a2e },
    { NamedColour::foreground,     0xffe8e8ec },
    { NamedColour::foregroundDark, 0xff9a9aa2 },
    { NamedColour::grayDark,       0xff3a3a3e },
} };

struct SystemEntry
{
    SystemColour name;
    juce::uint32 argb;
};

// The system palette of a dark appearance; the accent follows the global accent.
constexpr std::array<SystemEntry, 10> systemColours { {
    { SystemColour::gray,   0xff98989d },
    { SystemColour::red,    0xffff453a },
    { SystemColour::orange, 0xffff9f0a },
    { SystemColour::yellow, 0xffffd60a },
    { SystemColour::green,  0xff32d74b },
    { SystemColour::blue,   0xff0a84ff },
    { SystemColour::indigo, 0xff5e5ce6 },
    { SystemColour::purple, 0xffbf5af2 },
    { SystemColour::brown,  0xffac8e68 },
    { SystemColour::pink,   0xffff375f },
} };

struct TextStyleEntry
{
    TextStyle style;
    float points;
};

// Headline and body share 13 points; font() tells them apart by weight.
constexpr std::array<TextStyleEntry, 11> textStyles { {
    { TextStyle::largeTitle,  26.0f },
    { TextStyle::title,       22.0f },
    { TextStyle::title2,      17.0f },
    { TextStyle::title3,      15.0f },
    { TextStyle::headline,    13.0f },
    { TextStyle::body,        13.0f },
    { TextStyle::callout,     12.0f },
    { TextStyle::subheadline, 11.0f },
    { TextStyle::footnote,    10.0f },
    { TextStyle::caption,     10.0f },
    { TextStyle::caption2,    10.0f },
} };

// The key must have a row, because the search result is dereferenced without comparing it with
// end(). A new enumerator therefore needs a row in its table as well, or a branch before the
// lookup as the accent has in system().
template <class Table, class Key>
const auto& entryOf (const Table& table, Key key) noexcept
{
    const auto* entry = std::find_if (table.begin(), table.end(), [key] (const auto& row) { return row.name == key; });
    return *entry;
}

} // namespace

juce::Colour Theme::named (NamedColour colour) noexcept
{
    return juce::Colour (entryOf (namedColours, colour).argb);
}

juce::Colour Theme::system (SystemColour colour) noexcept
{
    // The accent has no row in systemColours, so it has to be answered before the lookup.
    if (colour == SystemColour::accent)
        return accent();
    return juce::Colour (entryOf (systemColours, colour).argb);
}

juce::Colour Theme::globalAccent() noexcept
{
    const auto& c = GlobalState::accentColor;
    // fromFloatRGBA takes components from 0 to 1, not 0 to 255.
    return juce::Colour::fromFloatRGBA (static_cast<float> (c.red), static_cast<float> (c.green),
                                        static_cast<float> (c.blue), static_cast<float> (c.opacity));
}

juce::Colour Theme::accent() noexcept
{
    return globalAccent();
}

juce::Colour Theme::trackColour (TrackColor tag) noexcept
{
    switch (tag)
    {
        case TrackColor::red:    return globalAccent();
        case TrackColor::orange: return system (SystemColour::orange);
        case TrackColor::yellow: return system (SystemColour::yellow);
        case TrackColor::green:  return system (SystemColour::green);
        case TrackColor::blue:   return system (SystemColour::blue);
        case TrackColor::indigo: return system (SystemColour::indigo);
        case TrackColor::violet: return system (SystemColour::purple);
        case TrackColor::brown:  return system (SystemColour::brown);
        case TrackColor::gray:   return system (SystemColour::gray);
        case TrackColor::pink:   return system (SystemColour::pink);
    }
    // Reached only by a tag value outside the cases above. With no default in the switch,
    // compilers can warn when a new tag is left out.
    return globalAccent();
}

juce::Colour Theme::sourceColour (std::optional<ParameterSource> source) noexcept
{
    return sourceColour (source, accent());
}

juce::Colour Theme::sourceColour (std::optional<ParameterSource> source, juce::Colour accentColour) noexcept
{
    if (! source.has_value())
        return accentColour;
    switch (*source)
    {
        case ParameterSource::audioUnit:
        case ParameterSource::fader:     return system (SystemColour::orange);
        case ParameterSource::time:      return system (SystemColour::purple);
        case ParameterSource::audioLow:  return system (SystemColour::red);
        case ParameterSource::audioHigh: return system (SystemColour::yellow);
        default:                         return accentColour;
    }
}

// The amount is effectively limited to 0..1: 0.25 takes a brightness of 0.8 to 0.6, anything above
// 1 gives black, and a negative amount leaves the brightness as it is.
juce::Colour Theme::darker (juce::Colour colour, float amount) noexcept
{
    const auto scale = std::clamp (1.0f - amount, 0.0f, 1.0f);
    return colour.withBrightness (colour.getBrightness() * scale);
}

// For example, amount 0.5 takes brightness 0.6 to 0.8 and saturation 0.8 to 0.6. Saturation is at
// most halved, so a full amount still leaves a tint of the hue.
juce::Colour Theme::lighter (juce::Colour colour, float amount) noexcept
{
    const auto share = std::clamp (amount, 0.0f, 1.0f);
    const auto brightness = colour.getBrightness();
    return colour.withBrightness (brightness + (1.0f - brightness) * share)
                 .withSaturation (colour.getSaturation() * (1.0f - 0.5f * share));
}

float Theme::pointSize (TextStyle style) noexcept
{
    return std::find_if (textStyles.begin(), textStyles.end(), [style] (const auto& row) { return row.style == style; })->points;
}

juce::Font Theme::font (TextStyle style, bool bold)
{
    const auto isBold = bold || style == TextStyle::headline;
    // The 12.0f is only a starting height; withPointHeight replaces it with the style's size in
    // points, which JUCE measures differently from its own font height.
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, isBold ? juce::Font::bold : juce::Font::plain)
        .withPointHeight (pointSize (style));
}

juce::Colour Theme::windowBackground() noexcept
{
    return juce::Colour (0xff0e0e10);
}

} // namespace qv
