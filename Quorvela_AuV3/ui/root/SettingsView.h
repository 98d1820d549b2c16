#pragma once

#include "platform/dispatch/Signal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class RenderManager;
class RenderSettings;

// The content of a settings window: the render settings. A size and an aspect picker, the "FPS"
// picker (each change asks the render manager to restart, so the new rate holds at once), the
// lo-fi switch and the frame output switch, with the reason shown when output could not start.
// The controls follow the settings, whoever changes them. Message thread; the settings must
// outlive the view.
class SettingsView final : public juce::Component
{
public:
    // Component ids of the controls, for layouts and checks that look them up.
    static constexpr const char* sizeID = "renderSize";
    static constexpr const char* aspectID = "aspectRatio";
    static constexpr const char* fpsID = "fps";
    static constexpr const char* lofiID = "lofiUpscale";
    static constexpr const char* outputID = "syphonOutput";
    static constexpr const char* outputErrorID = "syphonError";

    static constexpr int preferredWidth = 420;
    static constexpr int preferredHeight = 260;

    SettingsView (RenderSettings& settings, std::shared_ptr<RenderManager> renderManager);
    ~SettingsView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void sizeChosen();
    void aspectChosen();
    void fpsChosen();
    void lofiToggled();
    void outputToggled();

    // Shows the settings' current values in the controls, without running their handlers.
    void showSettings();

    RenderSettings& renderSettings;
    std::shared_ptr<RenderManager> manager;

    juce::Label sizeLabel { {}, "Render Size" };
    juce::Label aspectLabel { {}, "Aspect Ratio" };
    juce::Label fpsLabel { {}, "FPS" };
    juce::ComboBox sizePicker;
    juce::ComboBox aspectPicker;
    juce::ComboBox fpsPicker;
    juce::ToggleButton lofiSwitch { "Lo-Fi Upscale" };
    juce::ToggleButton outputSwitch { "Syphon Output" };
    juce::Label outputError;

    Subscription sizeChanged;
    Subscription fpsChanged;
    Subscription lofiChanged;
    Subscription outputChanged;
    Subscription errorChanged;
};

} // namespace qv
