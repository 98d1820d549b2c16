/*
 * Follows a plugin instance from opening a package to host values arriving in the project. Results
 * of openPackage() and closeProject() are looked at after test::settle(), which lets outstanding
 * work finish. A host value goes from the unit's tree to the model held in hostModel and on to the
 * open project, where 0 to 100 becomes 0 to 1. Closing the project or setting another model has to
 * cut the old path.
 */
#include "plugin/AudioUnitModel.h"
#include "plugin/appstate/AppState.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"
#include "render/loop/RenderManager.h"

#include "../PluginTestSupport.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A panel nobody answers: these tests open packages by path.
struct SilentPanel final : FilePanel
{
    void presentOpen (const FilePanelOptions&, Completion) override {}
    void presentSave (const FilePanelOptions&, Completion) override {}
};

// The host side of an instance: a unit with its tree and the observable model over it.
struct Host
{
    std::shared_ptr<Quorvela_AuV3AudioUnit> unit = testing::makeAllocatedUnit();
    // Built over the tree of the unit above, so unit must stay declared first.
    std::shared_ptr<AudioUnitModel> model = std::make_shared<AudioUnitModel> (
        ObservableAUParameterGroup::create (unit->sharedParameterTree(), MainQueue::shared()));

    // A value from the host's automation, as it reaches the model on the main thread.
    void automate (const std::string& identifier, AUValue value)
    {
        // The order matters: the tree takes the value, the delivery passes it on, and the pump
        // runs what is waiting on the main queue. Callers can then read the result without
        // settling.
        unit->parameterTree()->parameterWithIdentifier (identifier)->hostSetValue (value);
        unit->parameterTree()->deliverHostChanges();
        MainQueue::shared().pump();
    }
};

class PluginInstanceTest : public ::testing::Test
{
protected:
    // Runs after all members are built, so the instance starts on a hostModel with nothing set and
    // must pick up a model that arrives later.
    PluginInstanceTest() { hostModel.set (host.model); }

    ~PluginInstanceTest() override
    {
        // The instance goes first and the queue settles after it, so work it leaves behind runs
        // while the home, panel and host still exist.
        instance.reset();
        test::settle();
    }

    std::shared_ptr<Project> openExample()
    {
        // GoogleTest's ASSERT macros need a void function, so a missing example is recorded as a
        // failure and returned as null, which the callers assert on.
        const auto example = GlobalState::url (GlobalState::Example::base);
        EXPECT_TRUE (example.has_value()) << "the example project ships with the program";
        if (! example.has_value())
            return nullptr;
        const auto result = instance->openPackage (*example);
        // The message is evaluated only when the check fails, so error() is not read from a
        // successful result.
        EXPECT_TRUE (result) << result.error().message;
        test::settle();
        return instance->project();
    }

    bool renderLoopRuns() const { return ! instance->globalState()->renderManager()->isStopped(); }

    testing::TemporaryHome home;
    SilentPanel panel;
    Host host;
    PluginInstance::HostModel hostModel;
    // Declared last because it is constructed with the panel and hostModel, which have to exist
    // before it and outlive it.
    std::unique_ptr<PluginInstance> instance = std::make_unique<PluginInstance> (panel, hostModel);
};

TEST_F (PluginInstanceTest, TheInstanceStartsWithNoProjectAndAStoppedRenderer)
{
    EXPECT_EQ (instance->project(), nullptr);
    EXPECT_FALSE (renderLoopRuns());
    EXPECT_EQ (instance->appState()->globalState(), instance->globalState());
}

TEST_F (PluginInstanceTest, OpeningAProjectStartsTheMainRendererOnItAndClosingStopsIt)
{
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (project->tracks().get().size(), 2u);
    EXPECT_TRUE (renderLoopRuns());

    instance->fileManager().closeProject();
    test::settle();
    EXPECT_EQ (instance->project(), nullptr);
    EXPECT_FALSE (renderLoopRuns());
}

TEST_F (PluginInstanceTest, AnExampleOpensUntitledSoItsFirstSaveNeverWritesTheShippedPackage)
{
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    EXPECT_FALSE (project->saveInfo().get().has_value());

    // Into an open project the example's tracks arrive later, with its location: still untitled.
    instance->fileManager().newProject();
    // Kept from before the package is opened, to show that the tracks arrive in this project and
    // not in a new one.
    const auto open = instance->project();
    ASSERT_TRUE (instance->openPackage (*GlobalState::url (GlobalState::Example::base)).has_value());
    test::settle();
    EXPECT_EQ (open->tracks().get().size(), 2u);
    EXPECT_FALSE (open->saveInfo().get().has_value());
}

TEST_F (PluginInstanceTest, AUserPackageKeepsItsSaveLocation)
{
    const auto example = GlobalState::url (GlobalState::Example::base);
    ASSERT_TRUE (example.has_value());
    // Same content in another place: what makes a package an example is its location, not what it
    // contains.
    const auto copy = home / "Mine.qvl";
    std::filesystem::copy (*example, copy, std::filesystem::copy_options::recursive);
    EXPECT_FALSE (PluginInstance::isShippedExample (copy));

    ASSERT_TRUE (instance->openPackage (copy).has_value());
    test::settle();
    ASSERT_NE (instance->project(), nullptr);
    EXPECT_TRUE (instance->project()->saveInfo().get().has_value());
}

TEST_F (PluginInstanceTest, TheOpenProjectsTracksAreBoundToTheHostFadersWithNoEditor)
{
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    const auto& tracks = project->tracks().get();
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (tracks[0]->auFader(), host.model->globalParameter ("fader_1"));
    EXPECT_EQ (tracks[1]->auFader(), host.model->globalParameter ("fader_2"));

    // A model built anew (the host's tree rebuilt) takes the bindings over.
    Host replacement;
    // Setting the model is all it takes; the project stays open and nothing is settled before the
    // check.
    hostModel.set (replacement.model);
    EXPECT_EQ (tracks[1]->auFader(), replacement.model->globalParameter ("fader_2"));
}

struct HookCase
{
    const char* parameter;
    AUValue hostValue;
    float expected;
    // A plain function pointer, so the lambdas in the table below cannot capture anything.
    float (*read) (Project&);
};

class GlobalHookTest : public PluginInstanceTest, public ::testing::WithParamInterface<HookCase>
{
};

TEST_P (GlobalHookTest, AHostChangeReachesTheProjectDividedBy100)
{
    const auto& hookCase = GetParam();
    const auto project = openExample();
    ASSERT_NE (project, nullptr);

    // For speed, 50 on the host's scale has to read as 0.5 in the project.
    host.automate (hookCase.parameter, hookCase.hostValue);
    EXPECT_FLOAT_EQ (hookCase.read (*project), hookCase.expected);
}

INSTANTIATE_TEST_SUITE_P (Parameters, GlobalHookTest, ::testing::Values (
    HookCase { "speed", 50.0f, 0.5f, [] (Project& p) { return p.clock().speed().get(); } },
    HookCase { "color", 30.0f, 0.3f, [] (Project& p) { return p.modSources().color().value(); } },
    // The render thread's copy changes in the same step.
    HookCase { "color", 65.0f, 0.65f, [] (Project& p) { return p.modSources().color().renderedValue(); } },
    HookCase { "master", 40.0f, 0.4f, [] (Project& p) { return p.masterOutput().get(); } }));

TEST_F (PluginInstanceTest, TheValueAtBindingTimeIsNotAppliedUntilItChanges)
{
    // Sent before a project exists, so these become the host's values at the moment of binding.
    host.automate ("speed", 20.0f);
    host.automate ("master", 10.0f);
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    const auto speedAtStart = project->clock().speed().get();
    const auto masterAtStart = project->masterOutput().get();
    EXPECT_NE (speedAtStart, 0.2f);
    EXPECT_NE (masterAtStart, 0.1f);

    // Only speed changes, so only speed is applied, as 30 / 100. The master output keeps the
    // project's own value although the host stands at 10.
    host.automate ("speed", 30.0f);
    EXPECT_FLOAT_EQ (project->clock().speed().get(), 0.3f);
    EXPECT_EQ (project->masterOutput().get(), masterAtStart);
}

TEST_F (PluginInstanceTest, AClosedProjectNoLongerFollowsTheHook)
{
    // This pointer keeps the project alive after it is closed, so its speed can still be read.
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    instance->fileManager().closeProject();
    test::settle();

    host.automate ("speed", 10.0f);
    EXPECT_NE (project->clock().speed().get(), 0.1f);
}

TEST_F (PluginInstanceTest, ANewHostModelRebindsTheHook)
{
    const auto project = openExample();
    ASSERT_NE (project, nullptr);

    // The first host stays alive and goes on sending, so the check below shows that the instance
    // stopped listening, not that the old model was gone.
    Host replacement;
    hostModel.set (replacement.model);

    host.automate ("speed", 10.0f);
    EXPECT_NE (project->clock().speed().get(), 0.1f) << "the old model is let go";
    replacement.automate ("speed", 60.0f);
    EXPECT_FLOAT_EQ (project->clock().speed().get(), 0.6f);
}

} // namespace
} // namespace qv
