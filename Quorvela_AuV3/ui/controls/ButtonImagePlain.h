#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace qv {

// A bare symbol, 12 x 12, in the foreground it inherits, with no background or press look;
// clicking runs the action. Message thread.
class ButtonImagePlain : public juce::Button
{
public:
    static constexpr int symbolSize = 12;

    ButtonImagePlain (std::string image, std::function<void()> fn);

    const std::string& image() const noexcept { return symbol; }
    // Shows another symbol (a switch between its two states).
    void setImage (std::string image);

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void clicked() override;

private:
    std::string symbol;
    std::function<void()> action;
};

} // namespace qv
