#pragma once

#include "values/ParameterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qv {

// A thin read-only meter of one value in 0..1, coloured by the modulation source that drives it:
// the "bg" rounded background, the inset fill max(width x value - 4, 0) wide, and an accent
// outline. Redraws only when value, source or height change. Message thread.
class HorizontalValueView : public juce::Component
{
public:
    struct Look
    {
        float value = 0.0f;
        std::optional<ParameterSource> source;
        double height = 8.0;

        bool operator== (const Look&) const = default;
    };

    HorizontalValueView();
    explicit HorizontalValueView (Look look);

    // Returns whether it repainted.
    bool setLook (Look newLook);
    const Look& look() const noexcept { return current; }

    // The width of the fill for an offered width: max(width x value - 4, 0).
    static float fillWidth (float offeredWidth, float value) noexcept;

    void paint (juce::Graphics& g) override;

private:
    Look current;
};

} // namespace qv
