#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

// Darkens what lies beneath, keeps clicks from it and shows one panel centred over it. Owns the
// panel; message thread.
class ModalCover : public juce::Component
{
public:
    // How much the cover darkens the window behind the panel.
    static constexpr float coverOpacity = 0.35f;

    explicit ModalCover (std::unique_ptr<juce::Component> panel);

    juce::Component& panel() noexcept { return *shown; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::Component> shown;
};

} // namespace qv
