/*
 * Turns typed text into a bound value between 0 and 1. Typing reaches setValueText through the
 * editor's callback, which parses the text and hands the result to the debouncer; the clamped
 * write happens when that runs. Text set by the code itself is sent without notification, so it
 * does not loop back as an edit.
 */
#include "ui/controls/RangeAdjustValuePopover.h"

#include "ui/controls/Theme.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace qv {

namespace {

constexpr int padding = 8;
constexpr int fieldWidth = 96;
constexpr int fieldHeight = 24;

// The C locale, made once; never changed after.
locale_t cLocale()
{
    static const locale_t locale = newlocale (LC_ALL_MASK, "C", locale_t {});
    return locale;
}

} // namespace

RangeAdjustValuePopover::RangeAdjustValuePopover (Binding<float> boundValue, std::string handleName, Debouncer& debounce)
    : value (std::move (boundValue)), name (std::move (handleName)), debouncer (debounce)
{
    title.setText (juce::String (name), juce::dontSendNotification);
    title.setFont (Theme::font (TextStyle::caption, true));
    title.setJustificationType (juce::Justification::centred);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    editor.setTextToShowWhenEmpty ("Value", Theme::named (NamedColour::foreground).withAlpha (0.5f));
    editor.setJustification (juce::Justification::centred);
    editor.setMultiLine (false);
    editor.onTextChange = [this] { setValueText (editor.getText().toStdString()); };
    addAndMakeVisible (editor);

    // Comes to 112 by 60, with 20 left for the title above the field.
    setSize (fieldWidth + 2 * padding, 2 * padding + fieldHeight + 20);
}

void RangeAdjustValuePopover::popoverShown()
{
    text = shortestText (value());
    editor.setText (juce::String (text), juce::dontSendNotification);
    // JUCE expects a component to be on screen before it takes the focus.
    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

void RangeAdjustValuePopover::setValueText (std::string newText)
{
    text = std::move (newText);
    // While typing the two already match, and the editor is left alone.
    if (editor.getText().toStdString() != text)
        editor.setText (juce::String (text), juce::dontSendNotification);

    const auto parsed = parse (text);
    if (! parsed.has_value())
        return;
    // The callback holds copies of the binding and the number instead of this, so it does not
    // reach into the popover when it runs later.
    debouncer.debounce (debounceKey(), debounceDelay, [binding = value, v = *parsed] { binding.set (clampToRange (v)); });
}

std::optional<float> RangeAdjustValuePopover::parse (std::string_view candidate)
{
    // strtof_l would skip leading white space, so it is refused here.
    if (candidate.empty() || std::isspace (static_cast<unsigned char> (candidate.front())) != 0)
        return std::nullopt;
    const std::string copy (candidate);
    char* end = nullptr;
    errno = 0;
    const float parsed = strtof_l (copy.c_str(), &end, cLocale());
    // Parsing must stop exactly at the end: "0.5x" stops at the x and gives none.
    if (end != copy.c_str() + copy.size() || end == copy.c_str())
        return std::nullopt;
    return parsed;
}

std::string RangeAdjustValuePopover::shortestText (float v)
{
    std::array<char, 64> buffer {};
    const auto result = std::to_chars (buffer.data(), buffer.data() + buffer.size(), v);
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    std::string shortest (buffer.data(), result.ptr);
    // 1 becomes "1.0", while "0.5", infinities and not-a-number stay as they are.
    if (std::isfinite (v) && shortest.find_first_of (".e") == std::string::npos)
        shortest += ".0";
    return shortest;
}

float RangeAdjustValuePopover::clampToRange (float v) noexcept
{
    // Tested first because std::clamp would hand a NaN straight back.
    if (std::isnan (v))
        return 0.0f;
    return std::clamp (v, 0.0f, 1.0f);
}

void RangeAdjustValuePopover::resized()
{
    auto area = getLocalBounds().reduced (padding);
    editor.setBounds (area.removeFromBottom (fieldHeight));
    title.setBounds (area);
}

} // namespace qv
