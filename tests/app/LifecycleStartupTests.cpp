// The processor in a temporary home, as a build step or a host's scan meets it: constructing and
// destroying it leaves no file or folder behind, and the instance comes up at the first real use
// (prepare, the editor placed in a window, a state call), still writing nothing the user did not change.
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"

#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Everything under the folder, relative to it.
std::vector<std::string> entriesIn (const std::filesystem::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
        entries.push_back (std::filesystem::relative (entry.path(), folder).string());
    return entries;
}

class ProcessorStartTest : public ::testing::Test
{
protected:
    // A session's runtime folder, as a desktop has one: without it the system's settings client,
    // which JUCE asks for the display scale, keeps its cache in the home instead.
    ProcessorStartTest() { home.environment.set ("XDG_RUNTIME_DIR", runtime.path.string()); }

    std::vector<std::string> homeEntries() const { return entriesIn (home.folder.path); }

    testing::TemporaryFolder runtime;
    testing::TemporaryHome home;
};

TEST_F (ProcessorStartTest, ConstructingAndDestroyingAProcessorTouchesNoFile)
{
    {
        QuorvelaAudioProcessor processor;
        // Its timer runs as in a host that has loaded it and not used it yet.
        testing::runMessagesFor (200ms);
        EXPECT_FALSE (processor.hasInstance());
    }
    testing::runMessagesFor (50ms);
    EXPECT_EQ (homeEntries(), std::vector<std::string> {});
}

class ProcessorFirstUse;

struct FirstUse
{
    const char* name;
    std::function<void (QuorvelaAudioProcessor&, ProcessorFirstUse&)> use;
};

class ProcessorFirstUse : public ProcessorStartTest, public ::testing::WithParamInterface<FirstUse>
{
public:
    // The instance renders once it is up: the GL driver's shader cache goes with the session's
    // runtime files, so that the home shows only what the program itself writes.
    ProcessorFirstUse() { home.environment.set ("MESA_SHADER_CACHE_DIR", (runtime.path / "mesa").string()); }

    juce::Component hostWindow;
    std::unique_ptr<QuorvelaEditor> editor;
};

TEST_P (ProcessorFirstUse, BringsTheInstanceUpWithAFreshStateAndWritesNothing)
{
    {
        QuorvelaAudioProcessor processor;
        testing::runMessagesFor (50ms);
        ASSERT_FALSE (processor.hasInstance());

        ::testing::internal::CaptureStderr();
        GetParam().use (processor, *this);
        const bool cameUp = testing::runMessagesUntil ([&] { return processor.hasInstance(); }, 10s);
        const auto printed = ::testing::internal::GetCapturedStderr();

        ASSERT_TRUE (cameUp);
        EXPECT_NE (printed.find ("DID INIT GLOBALSTATE"), std::string::npos) << printed;
        EXPECT_EQ (printed.find ("Globalstate loaded from saved"), std::string::npos) << printed;
        EXPECT_EQ (processor.instance().project(), nullptr);
        EXPECT_FALSE (processor.instance().globalState()->loadError().has_value());

        testing::runMessagesFor (200ms);
        editor.reset();
    }
    testing::runMessagesFor (50ms);
    EXPECT_EQ (homeEntries(), std::vector<std::string> {}) << "nothing the user changed, so nothing is written";
}

INSTANTIATE_TEST_SUITE_P (Uses, ProcessorFirstUse, ::testing::Values (
    FirstUse { "Prepare", [] (QuorvelaAudioProcessor& processor, auto&) { processor.prepareToPlay (48000.0, 512); } },
    FirstUse { "PrepareOnAHostThread", [] (QuorvelaAudioProcessor& processor, auto&)
    {
        std::thread host ([&] { processor.prepareToPlay (44100.0, 256); });
        host.join();
    } },
    FirstUse { "EditorPlacedInAWindow", [] (QuorvelaAudioProcessor& processor, ProcessorFirstUse& test)
    {
        test.editor.reset (dynamic_cast<QuorvelaEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (test.editor, nullptr);
        EXPECT_FALSE (processor.hasInstance()) << "an editor only asked for its size needs no instance";
        test.hostWindow.addAndMakeVisible (*test.editor);
    } },
    FirstUse { "StateSaved", [] (QuorvelaAudioProcessor& processor, auto&)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
    } },
    FirstUse { "StateRestored", [] (QuorvelaAudioProcessor& processor, auto&)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    } }),
    [] (const ::testing::TestParamInfo<FirstUse>& each) { return std::string (each.param.name); });

#if defined (QV_LV2_PLUGIN) && defined (QV_LV2_HELPER)

// The build's own step: JUCE's helper loads the plug-in (processor and editor) to describe it.
TEST_F (ProcessorStartTest, DescribingTheLV2BundleLeavesTheHomeAsItWas)
{
    testing::TemporaryFolder bundle;
    const auto library = bundle / "Quorvela.so";
    std::filesystem::copy_file (test::buildPath (QV_LV2_PLUGIN), library);

    const auto run = test::runTool (test::buildPath (QV_LV2_HELPER).string(), { library.string() }, bundle);

    EXPECT_EQ (run.exitCode, 0) << run.errors;
    EXPECT_TRUE (std::filesystem::exists (bundle / "manifest.ttl")) << "the helper wrote the bundle's description";
    EXPECT_EQ (homeEntries(), std::vector<std::string> {});
}

#endif

} // namespace
} // namespace qv
