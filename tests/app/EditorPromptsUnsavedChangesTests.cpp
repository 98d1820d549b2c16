// The unsaved-changes prompt, driven through the running program: the processor with its editor
// on the desktop, and an instance with its editor content whose file panel the test answers.
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"
#include "ui/screens/WindowManager.h"

#include "EditorPromptsSupport.h"

#include <stdexcept>

namespace qv {
namespace {

using namespace test::prompts;
using Choice = UnsavedChangesPrompt::Choice;

// The first track's name in the shipped example. Finding it in a package afterwards is how the
// tests tell that nothing was written, so it has to follow the example if that changes.
constexpr const char* exampleFirstTrack = "Plasma";
// Must differ from the example's name, or a saved package could not be told from an untouched one.
constexpr const char* editedName = "Edited";

// The result also goes into package names, and so into the prompt text a test expects:
// Choice::save gives "Save Set" and "Project Save Set contains unsaved changes".
const char* nameOf (Choice choice)
{
    switch (choice)
    {
        case Choice::cancel: return "Cancel";
        case Choice::discard: return "Discard";
        // Leaves the switch for the return below, so that the function returns a name on every
        // path, even for a value outside the enum.
        case Choice::save: break;
    }
    return "Save";
}

// What a person edits: the name of the first track.
void editTheWork (Project& project)
{
    // A fatal assertion returns from this helper only. The calling test carries on with the work
    // unedited, so later checks may fail as a consequence.
    ASSERT_FALSE (project.tracks().get().empty());
    // Changes the project object directly, without any control of the editor. That is enough to
    // make the work count as unsaved.
    project.tracks().get().front()->setName (editedName);
}

// A missing project does not count as new. The save location matters as well as the tracks: an
// empty project that has been saved somewhere is not a new one.
bool isNewAndEmpty (const std::shared_ptr<Project>& project)
{
    return project != nullptr && project->tracks().get().empty() && ! project->saveInfo().get().has_value();
}

//==============================================================================
// The processor with its editor shown on the desktop, as a host shows it.
struct EditorSession
{
    EditorSession()
    {
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        // Gives the window time to show, since findButton accepts only buttons that are showing.
        runFor (std::chrono::milliseconds (100));
    }

    ~EditorSession()
    {
        // The editor goes before the processor it refers to. Resetting it again does no harm in
        // the test that has already closed it.
        editor.reset();
        processor.reset();
        runFor (std::chrono::milliseconds (50));
    }

    QuorvelaRootView& root() { return editor->rootView(); }
    PluginInstance& instance() { return processor->instance(); }

    void open (const std::filesystem::path& package)
    {
        // Opens through the instance, not through the root view's "Open..." button, so no prompt
        // and no file panel come into it.
        const auto opened = instance().openPackage (package);
        ASSERT_TRUE (opened) << opened.error().message;
        runFor (std::chrono::milliseconds (50));
    }

    std::unique_ptr<QuorvelaAudioProcessor> processor = std::make_unique<QuorvelaAudioProcessor>();
    std::unique_ptr<QuorvelaEditor> editor;
};

// Holds just the home folder. Sessions are local to the tests, so they end before the folder does.
class EditorPromptTest : public ::testing::Test
{
protected:
    testing::TemporaryHome home;
};

TEST_F (EditorPromptTest, NewWithUnsavedWorkAsksAndGoesOnOnlyAsAnswered)
{
    struct Case
    {
        Choice answer;
        bool goesOn;           // a new, empty project replaces the work
        const char* storedName; // the first track's name in the package afterwards
    };
    // Two columns are needed to tell the answers apart: cancel and discard both leave "Plasma" on
    // disk, while discard and save both go on to a new project.
    const Case cases[] = {
        { Choice::cancel, false, exampleFirstTrack },
        { Choice::discard, true, exampleFirstTrack },
        { Choice::save, true, editedName },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.answer));
        // The home folder is shared by the cases, and copying onto an existing package fails, so
        // every answer needs a name of its own.
        const auto package = ownCopyOfTheExample (home, std::string (nameOf (c.answer)) + " Set");
        EditorSession session;
        session.open (package);
        // Holding the shared pointer keeps the old project alive after New replaces it, so the
        // comparisons below cannot be fooled by a new project at the same address.
        const auto project = session.instance().project();
        ASSERT_NE (project, nullptr);
        editTheWork (*project);

        clickButton (session.root(), "New");
        auto* prompt = session.root().unsavedChangesPrompt();
        ASSERT_NE (prompt, nullptr) << "unsaved work asks first";
        EXPECT_EQ (prompt->messageText().toStdString(), "Project " + std::string (nameOf (c.answer)) + " Set contains unsaved changes");
        EXPECT_EQ (prompt->getBounds(), session.root().getLocalBounds()) << "the prompt covers the editor";
        EXPECT_EQ (session.instance().project(), project) << "nothing closes while it asks";

        answer (*prompt, c.answer);
        // Asks the root view again instead of using the earlier pointer, because the prompt may be
        // gone once it is answered.
        EXPECT_TRUE (runUntil ([&] { return session.root().unsavedChangesPrompt() == nullptr; })) << "every answer closes the prompt";
        const auto open = session.instance().project();
        if (c.goesOn)
        {
            EXPECT_TRUE (isNewAndEmpty (open)) << "New goes on";
        }
        else
        {
            EXPECT_EQ (open, project) << "the work stays open";
            ASSERT_NE (open, nullptr);
            EXPECT_EQ (open->tracks().get().front()->name().get(), editedName);
            // The open work must also keep its save location; losing it would turn the project
            // into an untitled one.
            ASSERT_TRUE (open->saveInfo().get().has_value());
        }
        EXPECT_EQ (storedFirstTrackName (package), c.storedName);
        // An answer that was carried out, cancel included, leaves no error message in the editor.
        EXPECT_TRUE (session.root().message().isEmpty()) << session.root().message();
    }
}

TEST_F (EditorPromptTest, WorkWithNothingUnsavedGoesOnWithoutAsking)
{
    struct Case
    {
        const char* name;
        bool openOwnProject; // a saved, unchanged project; else a new one without tracks
    };
    // The case name doubles as the package name, here "saved and unchanged.qvl".
    for (const Case c : { Case { "saved and unchanged", true }, Case { "new and empty", false } })
    {
        SCOPED_TRACE (c.name);
        EditorSession session;
        if (c.openOwnProject)
            session.open (ownCopyOfTheExample (home, c.name));
        else
            clickButton (session.root(), "New Project");
        ASSERT_NE (session.instance().project(), nullptr);

        // findButton compares the whole text, so "New" does not match the "New Project" button
        // used above.
        clickButton (session.root(), "New");
        EXPECT_EQ (session.root().unsavedChangesPrompt(), nullptr);
        EXPECT_TRUE (isNewAndEmpty (session.instance().project()));
    }
}

TEST_F (EditorPromptTest, ReturnSavesAndEscapeCancelsWhereverTheFocusIs)
{
    const auto package = ownCopyOfTheExample (home);
    EditorSession session;
    session.open (package);
    const auto project = session.instance().project();
    editTheWork (*project);
    // Keys go in through the window's peer, as the system's do, and not straight to the prompt.
    // That way the test covers how they travel from whichever component has the focus.
    auto* peer = session.root().getPeer();
    ASSERT_NE (peer, nullptr);

    // The bar's button keeps the focus it had: Return must not press it again.
    auto* newButton = findButton (session.root(), "New");
    ASSERT_NE (newButton, nullptr);
    // Done again before the second round, so that both keys are tried with the focus starting on
    // the same button.
    newButton->grabKeyboardFocus();
    click (*newButton);
    ASSERT_NE (session.root().unsavedChangesPrompt(), nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (runUntil ([&] { return session.root().unsavedChangesPrompt() == nullptr; })) << "Escape cancels";
    EXPECT_EQ (session.instance().project(), project);
    // Escape must not write: the edit lives on in the open project while the package still holds
    // the old name.
    EXPECT_EQ (storedFirstTrackName (package), exampleFirstTrack);

    newButton->grabKeyboardFocus();
    click (*newButton);
    ASSERT_NE (session.root().unsavedChangesPrompt(), nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    // The save takes time, so the test waits for the new project. By then the package must already
    // hold the edit, which is why it can be read without another wait.
    EXPECT_TRUE (runUntil ([&] { return isNewAndEmpty (session.instance().project()); })) << "Return saves, then New goes on";
    EXPECT_EQ (storedFirstTrackName (package), editedName);
    EXPECT_EQ (session.root().unsavedChangesPrompt(), nullptr);
}

TEST_F (EditorPromptTest, ClosingThePluginWindowNeverAsksAndKeepsTheWork)
{
    const auto package = ownCopyOfTheExample (home);
    EditorSession session;
    session.open (package);
    const auto project = session.instance().project();
    editTheWork (*project);

    // Destroys only the editor, as a host does when it closes the plug-in's window; the processor
    // and its instance stay.
    session.editor.reset();
    runFor (std::chrono::milliseconds (100));
    EXPECT_EQ (session.instance().project(), project) << "the project belongs to the instance";
    EXPECT_EQ (project->tracks().get().front()->name().get(), editedName);
    EXPECT_EQ (storedFirstTrackName (package), exampleFirstTrack) << "nothing was written";

    // A new window shows the same work, with no question pending.
    session.editor = std::make_unique<QuorvelaEditor> (*session.processor);
    session.editor->setVisible (true);
    session.editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    runFor (std::chrono::milliseconds (100));
    // The new editor has to go straight to the open project, as nothing opens it a second time.
    EXPECT_TRUE (session.root().showsEditor());
    EXPECT_EQ (session.root().unsavedChangesPrompt(), nullptr);
}

//==============================================================================
// A panel the test answers: it holds the completion of the last panel shown.
struct ScriptedPanel final : FilePanel
{
    // The options are ignored, and nothing is answered until the test calls answer(). Showing
    // another panel replaces the held completion, so only the latest one can be answered.
    void presentOpen (const FilePanelOptions&, Completion completion) override
    {
        ++opensShown;
        pending = std::move (completion);
    }

    void presentSave (const FilePanelOptions&, Completion completion) override
    {
        ++savesShown;
        pending = std::move (completion);
    }

    // An empty value stands for a cancelled panel. Answering when no panel shows throws, which
    // fails the test at the place of the mistake.
    void answer (std::optional<std::filesystem::path> chosen)
    {
        if (! pending)
            throw std::logic_error ("no panel shows");
        // Taken out before it is called, because the completion may itself show another panel and
        // store a new one; clearing the member afterwards would lose it.
        auto completion = std::move (pending);
        // A moved-from callback need not be empty, so it is cleared explicitly for the check above
        // to work next time.
        pending = {};
        completion (std::move (chosen));
        runFor (std::chrono::milliseconds (50));
    }

    int opensShown = 0;
    int savesShown = 0;
    Completion pending;
};

// An instance with its editor content on the desktop, over the scripted panel.
class InstancePromptTest : public ::testing::Test
{
protected:
    InstancePromptTest()
    {
        // No QuorvelaEditor surrounds the root view here, so the fixture gives it the size,
        // visibility and window that an editor would have.
        root.setSize (1100, 700);
        root.setVisible (true);
        root.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        runFor (std::chrono::milliseconds (100));
    }

    ~InstancePromptTest() override
    {
        // Hidden first, so that the render views let go of their GL windows while the peer that
        // those windows name is still alive; X events for them would otherwise reach a freed peer.
        root.setVisible (false);
        runFor (std::chrono::milliseconds (50));
        root.removeFromDesktop();
        runFor (std::chrono::milliseconds (50));
    }

    // Edits the first track unless told otherwise, so the work is unsaved when a test starts
    // clicking. It replaces whatever an earlier case left open without asking, since it does not
    // go through the root view.
    void open (const std::filesystem::path& package, bool edit = true)
    {
        const auto opened = instance.openPackage (package);
        ASSERT_TRUE (opened) << opened.error().message;
        runFor (std::chrono::milliseconds (50));
        if (edit)
            editTheWork (*instance.project());
    }

    // The order matters: the instance is built over the panel and the host model, and the root
    // view over the instance and the window manager, so each must be declared after what it uses
    // and is destroyed before it.
    testing::TemporaryHome home;
    ScriptedPanel panel;
    PluginInstance::HostModel hostModel;
    PluginInstance instance { panel, hostModel };
    WindowManager screens;
    QuorvelaRootView root { instance, screens, [] { return 48000.0; } };
};

TEST_F (InstancePromptTest, OpenAsksBeforeItsPanelAndShowsItOnlyToGoOn)
{
    struct Case
    {
        Choice answer;
        bool panelShows;
        const char* storedName;
    };
    const Case cases[] = {
        { Choice::cancel, false, exampleFirstTrack },
        { Choice::discard, true, exampleFirstTrack },
        { Choice::save, true, editedName },
    };
    // Never edited, so its first track is still "Plasma". That tells it from the edited work when
    // it is opened at the end of a case.
    const auto other = ownCopyOfTheExample (home, "Other");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.answer));
        const auto package = ownCopyOfTheExample (home, std::string ("Open ") + nameOf (c.answer));
        open (package);
        const auto project = instance.project();
        // The panel is shared by the cases, so its count has to start again at zero for each.
        panel.opensShown = 0;

        clickButton (root, "Open...");
        auto* prompt = root.unsavedChangesPrompt();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (panel.opensShown, 0) << "the panel waits for the answer";

        answer (*prompt, c.answer);
        // A save goes on only once its write is done, which takes its time on a loaded machine.
        if (c.panelShows)
            ASSERT_TRUE (runUntil ([this] { return panel.opensShown == 1; })) << "the panel shows after the answer";
        else
            EXPECT_EQ (panel.opensShown, 0);
        // Can be read straight away even for save, because the panel that was waited for shows
        // only after the write is done.
        EXPECT_EQ (storedFirstTrackName (package), c.storedName);
        if (! c.panelShows)
        {
            EXPECT_EQ (instance.project(), project);
            EXPECT_EQ (project->tracks().get().front()->name().get(), editedName);
            continue;
        }
        // Completes the open that New's counterpart began, so the project now open must be the
        // chosen one and not the edited work.
        panel.answer (other);
        ASSERT_NE (instance.project(), nullptr);
        const auto& info = instance.project()->saveInfo().get();
        ASSERT_TRUE (info.has_value());
        // The project's name is the package's file name without ".qvl".
        EXPECT_EQ (info->name, "Other");
        EXPECT_EQ (instance.project()->tracks().get().front()->name().get(), exampleFirstTrack);
    }
}

TEST_F (InstancePromptTest, ASaveThatDoesNotHappenDoesNotGoOn)
{
    struct Case
    {
        const char* name;
        bool neverSaved;                        // the shipped example, untitled: Save asks for a place
        std::optional<std::string> panelAnswer; // the package name chosen in the save panel; none cancels
        bool writeFails;
        bool goesOn;
    };
    // The first two cases have no save location, so Save needs the panel, and its answer decides.
    // The third has one, so no panel shows and the failing write is what stops New.
    const Case cases[] = {
        { "save panel cancelled", true, std::nullopt, false, false },
        { "save panel confirmed", true, "Chosen", false, true },
        { "write fails", false, std::nullopt, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The shipped package opens without a save location, which is what makes it untitled. The
        // other branch needs a copy that has one.
        const auto package = c.neverSaved ? GlobalState::url (GlobalState::Example::base).value()
                                          : ownCopyOfTheExample (home, std::string ("Failing ") + c.name);
        open (package);
        const auto project = instance.project();
        panel.savesShown = 0;
        // Set anew in every case, so a failing hook does not stay for the next one. The flag is
        // captured by value, so the hook does not depend on the loop's variable after the case
        // ends.
        instance.fileManager().setPackageWriteHook ([fails = c.writeFails] (PackageWriteStep step)
        {
            // Fails late, at the newPackageWritten step, to show that the old package is still
            // intact at that point. The exception's text is what the editor has to display.
            if (fails && step == PackageWriteStep::newPackageWritten)
                throw std::runtime_error ("the disk is full");
        });

        clickButton (root, "New");
        auto* prompt = root.unsavedChangesPrompt();
        ASSERT_NE (prompt, nullptr);
        if (c.neverSaved)
        {
            // An untitled project gets a text of its own, since there is no name to put into the
            // usual one.
            EXPECT_EQ (prompt->messageText(), "New project is unsaved");
        }
        answer (*prompt, Choice::save);

        if (c.neverSaved)
        {
            ASSERT_TRUE (runUntil ([this] { return panel.savesShown == 1; })) << "a project never saved asks where to go";
            // For "Chosen" the panel answers with Documents/Chosen.qvl; without a name it answers
            // as cancelled.
            panel.answer (c.panelAnswer ? std::optional (home.documents() / (*c.panelAnswer + ".qvl")) : std::nullopt);
        }
        if (c.panelAnswer)
        {
            // Waits for the record inside the package, not just the folder, since that is the file
            // the next line reads.
            EXPECT_TRUE (runUntil ([&] { return std::filesystem::exists (home.documents() / (*c.panelAnswer + ".qvl") / "project"); }));
            EXPECT_EQ (storedFirstTrackName (home.documents() / (*c.panelAnswer + ".qvl")), editedName);
        }
        // The save and what follows it take their time on a loaded machine.
        EXPECT_TRUE (runUntil ([&] { return root.unsavedChangesPrompt() == nullptr; }));
        if (c.writeFails)
        {
            EXPECT_TRUE (runUntil ([&] { return root.message().contains ("the disk is full"); })) << root.message();
            EXPECT_EQ (storedFirstTrackName (package), exampleFirstTrack) << "the last package stays whole";
            root.dismissMessage();
        }

        EXPECT_EQ (root.unsavedChangesPrompt(), nullptr);
        if (c.goesOn)
        {
            // New goes on after the save, so the empty project may appear a little after the
            // prompt closes.
            EXPECT_TRUE (runUntil ([&] { return isNewAndEmpty (instance.project()); }));
            continue;
        }
        // The same object must still be open. A project reloaded from disk would be a different
        // one and would have lost the edit.
        EXPECT_EQ (instance.project(), project) << "the work stays open";
        ASSERT_FALSE (project->tracks().get().empty()) << "the work stays open";
        EXPECT_EQ (project->tracks().get().front()->name().get(), editedName);
        // Asked again, it asks again: the work is still unsaved.
        clickButton (root, "New");
        ASSERT_NE (root.unsavedChangesPrompt(), nullptr);
        // Cancelled so that the shared root view goes into the next case without a prompt.
        answer (*root.unsavedChangesPrompt(), Choice::cancel);
        EXPECT_TRUE (runUntil ([&] { return root.unsavedChangesPrompt() == nullptr; }));
    }
}

} // namespace
} // namespace qv
