#pragma once

#include "ui/controls/QuorvelaCardView.h"

namespace qv {

// The narrow marker of a chain's feedback stage inside a strip: a folded middle card labelled
// "Feedback" under a top bar with a hand pointing left. Message thread.
class QuorvelaCardFeedbackStopView : public QuorvelaCardView
{
public:
    // The top bar's text: backhand index pointing left.
    static inline const juce::String pointerText = juce::String::charToString (static_cast<juce::juce_wchar> (0x1F448));

    QuorvelaCardFeedbackStopView();

    // Whether the font draws the character with a glyph of its own (not its missing-glyph box).
    static bool fontHasGlyph (const juce::Font& font, juce::juce_wchar character);
};

} // namespace qv
