#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class AppState;
class ButtonImage;
class MaskRenderer;
class ParameterWithLabel;

// The "Edit Mask" cell of a mask layer's card: a brush button that opens the mask's drawing editor
// (the UI state's mask being edited). Message thread.
class MaskRendererView final : public juce::Component
{
public:
    MaskRendererView (std::shared_ptr<MaskRenderer> mask, std::shared_ptr<AppState> appState);
    ~MaskRendererView() override;

    ButtonImage& editButton() const noexcept { return *button; }

    void resized() override;

private:
    std::shared_ptr<MaskRenderer> mask;
    std::shared_ptr<AppState> appState;
    ButtonImage* button = nullptr;
    std::unique_ptr<ParameterWithLabel> cell;
};

} // namespace qv
