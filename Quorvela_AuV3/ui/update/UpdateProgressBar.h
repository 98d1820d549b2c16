#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// A linear bar showing a fraction from 0 to 1: a rounded track filled from the leading edge in
// the accent colour. Message thread.
class UpdateProgressBar final : public juce::Component
{
public:
    static constexpr int barHeight = 6;

    UpdateProgressBar();

    // Clamped to 0 to 1.
    void setProgress (double fraction);
    double progress() const noexcept { return value; }

    void paint (juce::Graphics& g) override;

private:
    double value = 0.0;
};

} // namespace qv
