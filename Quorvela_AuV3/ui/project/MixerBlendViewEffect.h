#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class ButtonImage;
class DropDownMenu;
class FloatValueSliderView;
class ISFMixer;
class MixerMaskButtonView;

// The mixer strip at the foot of a chain item's card, left to right: the "Mix" slider of the dry/wet
// amount (100 wide, lit while it is the selected parameter), the "Blend" menu of the thirteen
// effect modes by display name, and the mask button: without a mask it gives the mixer a new empty
// one and opens its drawing editor, with one it opens that mask's editor and is lit while the mask
// holds a shape. Follows the mixer. The environment must carry the UI state. Message thread.
class MixerBlendViewEffect final : public juce::Component
{
public:
    static constexpr int sliderWidth = 100;
    static constexpr int spacing = 8;
    static constexpr int height = 24;
    static constexpr const char* maskSymbol = "circle.lefthalf.filled";

    MixerBlendViewEffect (std::shared_ptr<ISFMixer> mixer, ControlEnvironment environment);
    ~MixerBlendViewEffect() override;

    FloatValueSliderView& mixSlider() const noexcept { return *slider; }
    DropDownMenu& blendMenu() const noexcept { return *menu; }
    // The button that shows without a mask, and the mask's own button view once the mixer has one.
    ButtonImage& newMaskButton() const noexcept { return *addMask; }
    MixerMaskButtonView* maskButton() const noexcept { return maskView.get(); }
    // Presses whichever of the two shows.
    void pressMask();

    int idealWidth() const;
    void resized() override;

private:
    void update();
    void updateSelection();
    void createMask();

    std::shared_ptr<ISFMixer> mixer;
    ControlEnvironment environment;
    std::unique_ptr<FloatValueSliderView> slider;
    std::unique_ptr<DropDownMenu> menu;
    std::unique_ptr<ButtonImage> addMask;
    std::unique_ptr<MixerMaskButtonView> maskView;
    Subscription mixerWatch;
    ModelObserver observer { *this };
};

} // namespace qv
