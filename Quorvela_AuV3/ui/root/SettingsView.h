#pragma once

#include "platform/Result.h"
#include "platform/dispatch/Signal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {

class LinkManager;
class LinkSettingsView;
class RenderManager;
class RenderSettings;

// The content of a settings window: the render settings. A size and an aspect picker, the "FPS"
// picker (each change asks the render manager to restart, so the new rate holds at once), the
// lo-fi switch and the frame output switch, with the reason shown when output could not start;
// below them, given a Link session, the Ableton Link switch.
// Every change the person makes is stored at once through the save function, and a line says so
// when it could not be. The controls follow the settings, whoever changes them. Message thread;
// the settings must outlive the view.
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
    static constexpr const char* saveErrorID = "saveError";
    static constexpr const char* linkSettingsID = "linkSettings";

    static constexpr int preferredWidth = 420;
    static constexpr int preferredHeight = 320;

    // Stores the settings as they are now; the reason to show when they were not written.
    using SaveSettings = std::function<Result<void, std::string>()>;

    // Without a save function the changes are not stored; without a Link session there is no
    // Link section.
    SettingsView (RenderSettings& settings, std::shared_ptr<RenderManager> renderManager, SaveSettings saveSettings = {},
                  std::shared_ptr<LinkManager> link = nullptr);
    ~SettingsView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void sizeChosen();
    void aspectChosen();
    void fpsChosen();
    void lofiToggled();
    void outputToggled();
    // After each change the person made: stores it, and says so when it could not be.
    void changedByUser();

    // Shows the settings' current values in the controls, without running their handlers.
    void showSettings();

    RenderSettings& renderSettings;
    std::shared_ptr<RenderManager> manager;
    SaveSettings save;

    juce::Label sizeLabel { {}, "Render Size" };
    juce::Label aspectLabel { {}, "Aspect Ratio" };
    juce::Label fpsLabel { {}, "FPS" };
    juce::ComboBox sizePicker;
    juce::ComboBox aspectPicker;
    juce::ComboBox fpsPicker;
    juce::ToggleButton lofiSwitch { "Lo-Fi Upscale" };
    juce::ToggleButton outputSwitch { "Syphon Output" };
    juce::Label outputError;
    juce::Label saveError;
    std::unique_ptr<LinkSettingsView> linkSettings;

    Subscription sizeChanged;
    Subscription fpsChanged;
    Subscription lofiChanged;
    Subscription outputChanged;
    Subscription errorChanged;
};

} // namespace qv
