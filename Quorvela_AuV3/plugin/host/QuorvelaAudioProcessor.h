#pragma once

#include "platform/juce/MainQueueBridge.h"
#include "plugin/AudioUnitViewController.h"
#include "plugin/HostBlockRenderer.h"
#include "plugin/host/JuceHostParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv {

class JuceFilePanel;
class PluginInstance;
class SettingsWindows;
class WindowManager;

// The project the standalone app opens at start: the first argument naming a ".qvl" package
// (relative to the working folder), else the shipped example; none when neither exists.
std::optional<std::filesystem::path> startupProject (const juce::StringArray& arguments);

// One plug-in instance as a JUCE processor: it owns the view controller, the unit, the instance's
// global state and open project, the external screens and the settings windows for its whole
// life (editors come and go) and drives the unit from the host's callbacks. Constructing it
// touches no file: the instance (the app-wide state, the open project) comes up when a host
// first uses it (the first prepare, editor or state call). The audio callbacks run on the
// host's audio thread without allocating, locking or dispatching; everything else on the
// message thread.
class QuorvelaAudioProcessor final : public juce::AudioProcessor, private juce::Timer
{
public:
    QuorvelaAudioProcessor();
    ~QuorvelaAudioProcessor() override;

    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // The host bypasses the effect: the audio passes through unchanged and still reaches the analyser.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // The one program, which LV2 hosts list by this name as the bundle's preset; choosing it
    // leaves every value as it is.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    AudioUnitViewController& viewController() noexcept { return *controller; }
    Quorvela_AuV3AudioUnit& audioUnit() noexcept { return *unit; }
    // The instance, brought up now when nothing has needed it yet.
    PluginInstance& instance();
    // Whether the instance is up. Message thread.
    bool hasInstance() const noexcept { return pluginInstance != nullptr; }
    // Whether the input is heard on the output. A plug-in passes its input through (on by default);
    // the standalone app turns it off unless the person asks to monitor, to avoid feedback. The
    // analyser hears the input either way. Any thread.
    void setMonitorsInput (bool monitors) noexcept { inputMonitored.store (monitors, std::memory_order_relaxed); }
    bool monitorsInput() const noexcept { return inputMonitored.load (std::memory_order_relaxed); }

    // The external output windows; they outlive the editor.
    WindowManager& windowManager() noexcept { return *screens; }
    SettingsWindows& settingsWindows() noexcept { return *settings; }

private:
    void timerCallback() override;
    void bringUpInstance();
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, bool bypassed);
    void sendToHost (const AUParameter& parameter, AUValue value, AUParameterAutomationEventType eventType);
    void announceValuesToLv2Host();

    static constexpr std::size_t maxMidiEventsPerBlock = 512;

    juce::SharedResourcePointer<MainQueueBridge> mainQueueBridge;
    std::shared_ptr<AudioUnitViewController> controller;
    std::shared_ptr<Quorvela_AuV3AudioUnit> unit;
    std::unique_ptr<HostBlockRenderer> blockRenderer;
    std::vector<JuceHostParameter*> hostParameters;
    std::array<HostMidiEvent, maxMidiEventsPerBlock> midiEvents {};
    std::atomic<bool> inputMonitored { true };

    // Message thread. Declared after the controller, whose published model the instance follows.
    std::unique_ptr<JuceFilePanel> filePanel;
    std::unique_ptr<PluginInstance> pluginInstance;
    std::once_flag instanceMade;
    std::unique_ptr<WindowManager> screens;
    std::unique_ptr<SettingsWindows> settings;
};

} // namespace qv
