#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class AppState;
class ButtonImage;
class MaskRenderer;

// The mask button of a mixer that has a mask: lit while the mask holds a shape; pressing it opens
// the mask's drawing editor (the UI state's mask being edited). Follows the mask. Message thread.
class MixerMaskButtonView final : public juce::Component
{
public:
    static constexpr const char* symbol = "circle.lefthalf.filled";

    MixerMaskButtonView (std::shared_ptr<MaskRenderer> mask, std::shared_ptr<AppState> appState);
    ~MixerMaskButtonView() override;

    ButtonImage& button() const noexcept { return *maskButton; }
    const std::shared_ptr<MaskRenderer>& mask() const noexcept { return shownMask; }
    bool isLit() const;

    void resized() override;

private:
    void update();

    std::shared_ptr<MaskRenderer> shownMask;
    std::shared_ptr<AppState> appState;
    std::unique_ptr<ButtonImage> maskButton;
    ModelObserver observer { *this };
};

} // namespace qv
