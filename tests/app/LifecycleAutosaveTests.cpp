// One plug-in instance with no editor, on a main queue whose clock the test moves: the open
// project is connected for the instance's life, autosaves every 30 seconds, writes a last
// autosave when it goes, and its tracks take the MIDI controller smoothing of the app-wide state.
#include "platform/coding/Json.h"
#include "platform/files/AtomicFile.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"
#include "values/FloatValue.h"

#include "support/ManualClockQueue.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

// A panel nobody answers: these tests open packages by path.
struct SilentPanel final : FilePanel
{
    // The completion is dropped without a call, so anything asked through this panel gets no
    // answer, neither a file nor a cancel.
    void presentOpen (const FilePanelOptions&, Completion) override {}
    void presentSave (const FilePanelOptions&, Completion) override {}
};

// The instance is not made in the constructor: each test calls startInstance() itself, so that it
// can first put files such as globalState.json into the temporary home.
class InstanceLifeTest : public ::testing::Test
{
protected:
    // The instance goes here rather than with the members, so that the render queue is settled
    // after it has ended while the home, the clock and the panel still exist.
    ~InstanceLifeTest() override
    {
        instance.reset();
        test::settle();
    }

    // The instance gets the test's queue as its main queue, so thirty seconds pass by a call to
    // clock.advance() and not by waiting.
    void startInstance() { instance = std::make_unique<PluginInstance> (panel, hostModel, clock.queue); }

    // Gives null when the example is missing. The EXPECTs record a failure but do not stop the
    // test, so callers assert that the result is not null before using it.
    std::shared_ptr<Project> openExample()
    {
        const auto example = GlobalState::url (GlobalState::Example::base);
        EXPECT_TRUE (example.has_value()) << "the example project ships with the program";
        if (! example.has_value())
            return nullptr;
        const auto opened = instance->openPackage (*example);
        EXPECT_TRUE (opened) << opened.error().message;
        settle();
        return instance->project();
    }

    // What the instance's queue and the render queue still have for each other.
    void settle()
    {
        // One round trip: the first pump can hand work to the render queue, settling finishes it,
        // and the second pump runs what it posted back.
        clock.queue.pump();
        test::settle();
        clock.queue.pump();
    }

    // The record is the file "project" inside the package folder, so parent_path() of this is the
    // package, which the tests delete or open again.
    std::filesystem::path autosaveFile() const { return home.tree() / "projectTmp" / "Current Project.qvl" / "project"; }

    // The autosave's record once it is on disk and no write is under way; none when nothing came.
    std::optional<Json> autosaved (const std::shared_ptr<Project>& project)
    {
        // Both conditions are needed: the file can exist while a write is still going on, and no
        // write is going on before one has started. A null project skips the first check. A file
        // left by an earlier autosave ends the wait at once, so tests remove the package before
        // they wait for a new one.
        const bool written = clock.queue.pumpUntil ([&] {
            return (project == nullptr || ! project->autosaveInProgress()) && std::filesystem::exists (autosaveFile());
        }, 10s);
        if (! written)
            return std::nullopt;
        return parseJson (readWholeFile (autosaveFile()));
    }

    // Names come in the record's order, so index 1 is the second track. A record without "tracks"
    // or a track without "name" makes at() throw, which fails the test.
    static std::vector<std::string> trackNames (const Json& record)
    {
        std::vector<std::string> names;
        for (const auto& track : record.at ("tracks"))
            names.push_back (track.at ("name").get<std::string>());
        return names;
    }

    testing::TemporaryHome home;
    testing::ManualClockQueue clock;
    SilentPanel panel;
    PluginInstance::HostModel hostModel;
    // Null until startInstance(). It is declared last, so it would also be destroyed before the
    // queue and panel it was given.
    std::unique_ptr<PluginInstance> instance;
};

TEST_F (InstanceLifeTest, AnOpenProjectAutosavesEveryThirtySecondsWithNoEditor)
{
    startInstance();
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    ASSERT_EQ (project->tracks().get().size(), 2u);
    EXPECT_TRUE (project->autosaveTimerRunning());

    // One second short of the tick. Settling afterwards lets a write that started too early reach
    // the disk, where the next check would see it.
    clock.advance (29s);
    settle();
    EXPECT_FALSE (std::filesystem::exists (autosaveFile())) << "nothing before 30 seconds";

    clock.advance (1s);
    const auto first = autosaved (project);
    ASSERT_TRUE (first.has_value()) << "the 30-second tick writes the autosave";
    EXPECT_EQ (first->at ("tracks").size(), 2u);

    // The timer goes on: the next tick writes what the project holds by then.
    project->tracks().get()[0]->setName ("Renamed");
    // With the first autosave gone, a file found after the next 30 seconds must be a new one,
    // written after the renaming.
    std::filesystem::remove_all (autosaveFile().parent_path());
    clock.advance (30s);
    const auto second = autosaved (project);
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (trackNames (*second)[0], "Renamed");

    // The autosave opens again untitled, with what it saved.
    instance->fileManager().closeProject();
    // Closing writes a last autosave of its own, so the package opened here is the one
    // closeProject() left, still with the new name.
    ASSERT_TRUE (instance->fileManager().openProject (autosaveFile().parent_path()));
    settle();
    ASSERT_NE (instance->project(), nullptr);
    EXPECT_FALSE (instance->project()->saveInfo().get().has_value());
    EXPECT_EQ (instance->project()->tracks().get()[0]->name().get(), "Renamed");
}

// However the project goes, what was done since the last tick is in the autosave at once.
struct Leaving
{
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char* name;
    // Takes the owning pointer by reference, so that a way of leaving can also end the instance by
    // resetting it.
    std::function<void (std::unique_ptr<PluginInstance>&)> leave;
};

class ProjectGoing : public InstanceLifeTest, public ::testing::WithParamInterface<Leaving>
{
};

TEST_P (ProjectGoing, WritesALastAutosaveFirst)
{
    startInstance();
    // This shared pointer keeps the project object alive after the instance has ended, so that its
    // cleared tracks and stopped timer can still be checked.
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    project->tracks().get()[1]->setName ("Edited before closing");
    // Ten seconds are short of the first tick at 30, so no file exists yet and the one found later
    // can come only from leaving.
    clock.advance (10s);
    settle();
    ASSERT_FALSE (std::filesystem::exists (autosaveFile()));

    // Nothing is pumped or settled between this and the checks: the autosave must be complete on
    // disk when the call returns.
    GetParam().leave (instance);

    ASSERT_TRUE (std::filesystem::exists (autosaveFile())) << "written before the project went";
    const auto last = parseJson (readWholeFile (autosaveFile()));
    ASSERT_EQ (last.at ("tracks").size(), 2u);
    EXPECT_EQ (trackNames (last)[1], "Edited before closing");
    EXPECT_TRUE (project->tracks().get().empty()) << "the project that went is cleared";
    EXPECT_FALSE (project->autosaveTimerRunning());
}

INSTANTIATE_TEST_SUITE_P (Ways, ProjectGoing, ::testing::Values (
    Leaving { "Closed", [] (std::unique_ptr<PluginInstance>& instance) { instance->fileManager().closeProject(); } },
    Leaving { "InstanceEnds", [] (std::unique_ptr<PluginInstance>& instance) { instance.reset(); } }),
    [] (const ::testing::TestParamInfo<Leaving>& each) { return std::string (each.param.name); });

TEST_F (InstanceLifeTest, AClosedProjectWritesNoMoreAutosaves)
{
    startInstance();
    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    instance->fileManager().closeProject();
    settle();
    ASSERT_TRUE (std::filesystem::exists (autosaveFile()));

    // Removes the last autosave that closing wrote. The 90 seconds that follow would hold three
    // ticks, so a timer still running would bring the file back.
    std::filesystem::remove_all (autosaveFile().parent_path());
    clock.advance (90s);
    settle();
    EXPECT_FALSE (std::filesystem::exists (autosaveFile()));
    EXPECT_EQ (clock.queue.pendingTimers(), 0u);
}

TEST_F (InstanceLifeTest, ANewProjectInPlaceSavesTheOldOneLastAndKeepsAutosaving)
{
    startInstance();
    const auto project = openExample();
    ASSERT_NE (project, nullptr);

    instance->fileManager().newProject();
    settle();
    ASSERT_EQ (instance->project(), project) << "the same object stays open";
    // The clock has not moved since the project was opened, so this record comes from newProject()
    // and not from a tick.
    const auto last = autosaved (project);
    ASSERT_TRUE (last.has_value());
    EXPECT_EQ (last->at ("tracks").size(), 2u) << "the old tracks, written before they went";

    EXPECT_TRUE (project->autosaveTimerRunning()) << "the new project is connected again";
    // The old record has two tracks and the new project none, so after the removal an empty list
    // shows that the tick saved the new project.
    std::filesystem::remove_all (autosaveFile().parent_path());
    clock.advance (30s);
    const auto next = autosaved (project);
    ASSERT_TRUE (next.has_value()) << "the new project autosaves too";
    EXPECT_TRUE (next->at ("tracks").empty());
}

//==============================================================================
// The smoothing of MIDI-driven values, as the app-wide state keeps the MIDI module's record.

struct SmoothingCase
{
    const char* name;
    std::optional<const char*> midiModule; // the record in globalState.json; none for no file
    float expected;
};

class ControllerSmoothing : public InstanceLifeTest, public ::testing::WithParamInterface<SmoothingCase>
{
};

TEST_P (ControllerSmoothing, ReachesEveryTracksFaderAndModKnobsWhenTheProjectConnects)
{
    if (const auto record = GetParam().midiModule)
    {
        // The case's text is nested under the module's key: "SavedSmoothing" gives {"midi_module":
        // {"controller_smoothing": 0.7}} beside the other key. The file has to be there before
        // startInstance(), since the load error is checked straight after it.
        Json file = Json::object();
        file["midi_module"] = parseJson (*record);
        file["auth_a_p_i"] = parseJson (R"({"auth": null})");
        writeFileAtomically (home.applicationSupport() / "globalState.json", file.dump());
    }
    startInstance();
    // Holds for every case, even the one whose smoothing is the text "soft": such a record falls
    // back to fresh values without being reported as a load error.
    ASSERT_FALSE (instance->globalState()->loadError().has_value()) << *instance->globalState()->loadError();

    const auto expectSmoothing = [] (const Project& project)
    {
        // Without tracks the loops below would check nothing and pass. A failed ASSERT here leaves
        // the lambda, not the test.
        ASSERT_FALSE (project.tracks().get().empty());
        for (const auto& track : project.tracks().get())
            for (const auto* value : { &track->fader(), &track->mod1(), &track->mod2(), &track->mod3() })
                EXPECT_FLOAT_EQ (value->manualSmoothing(), GetParam().expected) << track->name().get();
    };

    const auto project = openExample();
    ASSERT_NE (project, nullptr);
    expectSmoothing (*project);

    // Tracks opened into the open project take it as well.
    instance->fileManager().newProject();
    // newProject() emptied the same project object, so opening the example gives two tracks again,
    // not four, and the pointer taken earlier still serves for the check.
    ASSERT_TRUE (instance->openPackage (*GlobalState::url (GlobalState::Example::base)));
    settle();
    EXPECT_EQ (project->tracks().get().size(), 2u);
    expectSmoothing (*project);
}

// A missing value and an unusable one differ: a record without the key reads as 0, while a text in
// its place gives 0.4, as when there is no file. A 3 is limited to 1.
INSTANTIATE_TEST_SUITE_P (Records, ControllerSmoothing, ::testing::Values (
    SmoothingCase { "NoStateFileGivesTheFreshModules", std::nullopt, 0.4f },
    SmoothingCase { "SavedSmoothing", R"({"controller_smoothing": 0.7})", 0.7f },
    SmoothingCase { "NoneSavedReadsAsZero", R"({"selected_name": "Pads"})", 0.0f },
    SmoothingCase { "AboveOneIsKeptAtOne", R"({"controller_smoothing": 3})", 1.0f },
    SmoothingCase { "NoNumberGivesTheFreshModules", R"({"controller_smoothing": "soft"})", 0.4f }),
    [] (const ::testing::TestParamInfo<SmoothingCase>& each) { return std::string (each.param.name); });

} // namespace
} // namespace qv
