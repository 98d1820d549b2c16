#pragma once

#include "platform/dispatch/Signal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class DropDownMenu;
class ISFMixer;

// The "Blend Mode" menu of a layer's mixer: the thirteen layer modes by raw value, showing the
// mixer's mode by its raw value (a black-out form too, which it does not offer); choosing one
// sets the mixer's blend mode. Follows the mixer. Message thread.
class MixerBlendModeView final : public juce::Component
{
public:
    explicit MixerBlendModeView (std::shared_ptr<ISFMixer> mixer);
    ~MixerBlendModeView() override;

    DropDownMenu& menu() const noexcept { return *dropDown; }

    void resized() override;

private:
    void update();

    std::shared_ptr<ISFMixer> mixer;
    std::unique_ptr<DropDownMenu> dropDown;
    Subscription mixerWatch;
};

} // namespace qv
