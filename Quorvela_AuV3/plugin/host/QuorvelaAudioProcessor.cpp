#include "plugin/host/QuorvelaAudioProcessor.h"

#include "library/LocalSourceManager.h"
#include "online/UpdateManager.h"
#include "platform/Console.h"
#include "plugin/HostState.h"
#include "plugin/ParameterSpecs.h"
#include "plugin/appstate/AppState.h"
#include "plugin/host/JuceFilePanel.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"

#include "ui/renderview/WindowedGL.h"
#include "ui/root/SettingsWindow.h"
#include "ui/screens/WindowManager.h"

#include <cstdlib>

namespace qv {

namespace {

// How often host parameter changes and tapped audio are handed to the visual side.
constexpr int hostDeliveryHz = 60;

// The unit allocates for at least this many frames, as the unit expects by default.
constexpr int minimumFramesToRender = 1024;

// Names a project package for a plug-in (not the standalone app) to open when it comes up.
constexpr const char* testProjectVariable = "QUORVELA_TEST_PROJECT";

} // namespace

std::optional<std::filesystem::path> startupProject (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
    {
        const auto trimmed = argument.trim().unquoted();
        if (! trimmed.endsWithIgnoreCase (".qvl"))
            continue;
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (trimmed);
        return std::filesystem::path (file.getFullPathName().toStdString());
    }
    return GlobalState::url (GlobalState::Example::base);
}

QuorvelaAudioProcessor::QuorvelaAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      controller (std::make_shared<AudioUnitViewController>())
{
    unit = controller->createAudioUnit (Quorvela_AuV3AudioUnit::ownDescription);
    blockRenderer = std::make_unique<HostBlockRenderer> (*unit);

    // The host's parameter list mirrors the unit's tree: the group "global" and its 35 parameters.
    const auto& tree = unit->sharedParameterTree();
    auto global = std::make_unique<juce::AudioProcessorParameterGroup> (
        std::string (hostParameterGroupIdentifier), std::string (hostParameterGroupName), "|");
    for (auto* parameter : tree->parameters())
    {
        auto hosted = std::make_unique<JuceHostParameter> (std::shared_ptr<AUParameter> (tree, parameter));
        hostParameters.push_back (hosted.get());
        global->addChild (std::move (hosted));
    }
    juce::AudioProcessorParameterGroup root;
    root.addChild (std::move (global));
    setParameterTree (std::move (root));

    tree->setHostAutomationSink ([this] (const AUParameter& parameter, AUValue value, AUParameterAutomationEventType type)
    {
        sendToHost (parameter, value, type);
    });

    filePanel = std::make_unique<JuceFilePanel>();
    screens = std::make_unique<WindowManager>();
    settings = std::make_unique<SettingsWindows>();

    // The instance comes up when a host first uses the processor, not here: a build step or a
    // host's scan that only constructs it must leave the user's files alone.
    startTimerHz (hostDeliveryHz);
}

PluginInstance& QuorvelaAudioProcessor::instance()
{
    // Once, on the thread of the first call: the thread a host prepares the processor or asks
    // for its state on, as it would have been the thread that constructed it.
    std::call_once (instanceMade, [this] { bringUpInstance(); });
    return *pluginInstance;
}

void QuorvelaAudioProcessor::bringUpInstance()
{
    // Before the instance's state and projects first use OpenGL, so that the render views can
    // share the engine's textures.
    installWindowedGLIfPossible();

    pluginInstance = std::make_unique<PluginInstance> (*filePanel, controller->hostedModel());
    controller->setRecordingReceiver (pluginInstance->recordingAudioInput());
    // "Browse File(s)" of the add browser's local files picks through the desktop's chooser.
    pluginInstance->globalState()->localManager()->setFilePicker (
        [this] (std::vector<std::string> extensions, std::function<void (std::vector<std::filesystem::path>)> chosen)
        {
            filePanel->presentOpenFiles ("Browse File(s)", extensions, std::move (chosen));
        });
    pluginInstance->appState()->setSettingsOpener (
        [this, weakAppState = std::weak_ptr<AppState> (pluginInstance->appState())] (const std::shared_ptr<GlobalState>& state)
        {
            if (state != nullptr)
                settings->open (state, weakAppState);
        });

    if (wrapperType == wrapperType_Standalone)
    {
        // The app installs its own updates: its folder is the one its executable lives in, and
        // after an update it quits the way its window's close does (asking about unsaved work).
        // A plug-in only tells of a new version: it never replaces or ends its host.
        pluginInstance->globalState()->updateManager()->setInstallation (UpdateInstallation::runningExecutable ([]
        {
            juce::MessageManager::callAsync ([]
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }));

        // The app opens the package named on its command line, or the shipped example.
        if (const auto project = startupProject (juce::JUCEApplicationBase::getCommandLineParameterArray()))
        {
            const auto opened = pluginInstance->openPackage (*project);
            if (! opened)
                consoleLine (opened.error().message);
        }
    }
    else if (const auto* package = std::getenv (testProjectVariable); package != nullptr && *package != '\0')
    {
        // A test hook: a plug-in picks its project in the editor, which a host test driving the
        // built binary cannot reach, so such a test names the package in the environment.
        const auto opened = pluginInstance->openPackage (package);
        if (! opened)
            consoleLine (opened.error().message);
    }
}

QuorvelaAudioProcessor::~QuorvelaAudioProcessor()
{
    stopTimer();
    unit->sharedParameterTree()->setHostAutomationSink ({});
    // The windows go before the state they show.
    settings.reset();
    screens.reset();
    controller->setRecordingReceiver ({});
    pluginInstance.reset();
}

const juce::String QuorvelaAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

const juce::String QuorvelaAudioProcessor::getProgramName (int)
{
    return JucePlugin_Name;
}

bool QuorvelaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Two input channels to two output channels.
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void QuorvelaAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    instance();
    const AudioFormat format { sampleRate, 2 };
    unit->inputBusses()[0].setFormat (format);
    unit->outputBusses()[0].setFormat (format);
    unit->setMaximumFramesToRender (static_cast<AUAudioFrameCount> (std::max (minimumFramesToRender, maximumExpectedSamplesPerBlock)));

    if (const auto error = unit->allocateRenderResources())
        consoleLine ("[AUDIO UNIT] Could not allocate render resources: " + std::string (error->what()));
    blockRenderer->prepare();
    // JUCE's LV2 wrapper prepares the processor once, as the host instantiates it.
    announceValuesToLv2Host();
}

void QuorvelaAudioProcessor::releaseResources()
{
    unit->deallocateRenderResources();
}

void QuorvelaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    render (buffer, midi, false);
}

void QuorvelaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    render (buffer, midi, true);
}

void QuorvelaAudioProcessor::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, bool bypassed)
{
    unit->setShouldBypassEffect (bypassed);

    std::size_t eventCount = 0;
    for (const auto metadata : midi)
    {
        if (eventCount == midiEvents.size())
            break;
        midiEvents[eventCount++] = { metadata.samplePosition,
                                     { metadata.data, static_cast<std::size_t> (metadata.numBytes) } };
    }

    const auto channels = std::min (buffer.getNumChannels(), getTotalNumInputChannels());
    // A failed cycle leaves its part of the buffer as it came in: the audio passes through.
    blockRenderer->process ({ buffer.getArrayOfWritePointers(), static_cast<std::size_t> (channels) },
                            static_cast<std::uint32_t> (buffer.getNumSamples()), { midiEvents.data(), eventCount });

    // The analyser has its copy of the input by now: an unmonitored input leaves the output silent.
    if (! inputMonitored.load (std::memory_order_relaxed))
        buffer.clear();
    for (auto channel = channels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void QuorvelaAudioProcessor::sendToHost (const AUParameter& parameter, AUValue value, AUParameterAutomationEventType eventType)
{
    for (auto* hosted : hostParameters)
        if (hosted->address() == parameter.address())
            hosted->sendToHost (value, eventType);
}

void QuorvelaAudioProcessor::timerCallback()
{
    controller->deliverHostChanges();
}

void QuorvelaAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    instance();
    const auto state = saveHostState (*unit);
    destination.replaceAll (state.data(), state.size());
}

void QuorvelaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    instance();
    try
    {
        restoreHostState (*unit, { static_cast<const char*> (data), static_cast<std::size_t> (std::max (0, sizeInBytes)) });
    }
    catch (const std::exception& error)
    {
        consoleLine ("[AUDIO UNIT] The host's saved state could not be restored, the current values stay: "
                     + std::string (error.what()));
    }
    announceValuesToLv2Host();
}

void QuorvelaAudioProcessor::announceValuesToLv2Host()
{
    // JUCE's LV2 wrapper tells the host a parameter's value only when the parameter reports a
    // change, so an LV2 host shows every value at 0 until it moves. Reporting each current value
    // through the parameter's own notification makes the wrapper send it in its next cycle,
    // without setting it again or opening a gesture. The VST3 wrapper would pass the same
    // notification back to the host as an edit of the plug-in's own, which then puts these values
    // over the ones the host is setting; VST3 hosts read the values themselves.
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* hosted : hostParameters)
        hosted->sendValueChangedMessageToListeners (hosted->getValue());
}

juce::AudioProcessorEditor* QuorvelaAudioProcessor::createEditor()
{
    return std::make_unique<QuorvelaEditor> (*this).release();
}

} // namespace qv

// The entry point of JUCE's plug-in wrappers: the host owns the instance it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return std::make_unique<qv::QuorvelaAudioProcessor>().release();
}
