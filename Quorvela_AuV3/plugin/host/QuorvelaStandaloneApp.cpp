// The standalone app: the plug-in in a window of its own, on the computer's audio and MIDI
// devices, as JUCE's standalone window runs it. The input always reaches the processor, so the
// pictures follow it; JUCE's "Mute audio input" switch (on by default, against feedback) decides
// only whether the input is heard on the output. Closing that window ends the app and with it the
// open project, so it asks first, as New and Open do, when the project holds unsaved work.
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "ui/root/QuorvelaRootView.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace qv {

namespace {

// JUCE's standalone window, whose close goes through the editor's unsaved-changes question.
class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override { quitWhenConfirmed(); }

    // Quits once the editor lets the open project go: at once when nothing is unsaved, after the
    // person's answer otherwise, and not at all when they cancel or the save does not happen.
    void quitWhenConfirmed()
    {
        auto* processor = getAudioProcessor();
        auto* editor = processor != nullptr ? dynamic_cast<QuorvelaEditor*> (processor->getActiveEditor()) : nullptr;
        if (editor == nullptr)
        {
            quitNow();
            return;
        }
        juce::Component::SafePointer<StandaloneWindow> safeThis (this);
        editor->rootView().askBeforeClosing ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->quitNow();
        });
    }

private:
    // Stores the device choice and the host state, then ends the app.
    void quitNow() { juce::StandaloneFilterWindow::closeButtonPressed(); }
};

// Keeps JUCE's feedback guard to the output: the holder's muted input becomes an unmonitored one.
class MonitorSwitch final : private juce::Value::Listener
{
public:
    explicit MonitorSwitch (juce::StandalonePluginHolder& holderToFollow) : holder (holderToFollow)
    {
        muted.referTo (holder.getMuteInputValue());
        muted.addListener (this);
        apply();
    }

    ~MonitorSwitch() override { muted.removeListener (this); }

    MonitorSwitch (const MonitorSwitch&) = delete;
    MonitorSwitch& operator= (const MonitorSwitch&) = delete;

private:
    void valueChanged (juce::Value&) override
    {
        // The holder mutes its input in its own handler of the same change, which may run after
        // this one: the input is let through again once the change has been handled.
        juce::MessageManager::callAsync ([safe = juce::WeakReference<MonitorSwitch> (this)]
        {
            if (safe != nullptr)
                safe->apply();
        });
        apply();
    }

    void apply()
    {
        holder.muteInput = false;
        if (auto* processor = dynamic_cast<QuorvelaAudioProcessor*> (holder.processor.get()))
            processor->setMonitorsInput (! static_cast<bool> (muted.getValue()));
    }

    juce::StandalonePluginHolder& holder;
    juce::Value muted;
    JUCE_DECLARE_WEAK_REFERENCEABLE (MonitorSwitch)
};

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // The audio and MIDI device choice, in ~/.config/Quorvela.settings.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        deviceSettings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<StandaloneWindow> (getApplicationName(), background, deviceSettings.getUserSettings(), false);
        if (auto* holder = window->getPluginHolder())
            monitor = std::make_unique<MonitorSwitch> (*holder);
        window->setVisible (true);
    }

    void shutdown() override
    {
        monitor.reset();
        window.reset();
        deviceSettings.saveIfNeeded();
    }

    // The desktop asks the app to end: the same question as closing its window.
    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->quitWhenConfirmed();
        else
            quit();
    }

private:
    juce::ApplicationProperties deviceSettings;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<MonitorSwitch> monitor;
};

} // namespace

} // namespace qv

// The app that JUCE's standalone entry point runs; JUCE owns what it returns.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return std::make_unique<qv::StandaloneApp>().release();
}
