/*
 * Drives the plug-in's editor in a desktop window to check how projects are opened and saved
 * through panels. The fixture makes a temporary home, showEditor opens a project and then builds
 * the editor over the processor, and the tests press buttons by caption and work the panel that
 * appears. Clicks take effect through the message loop, so a press is followed by a timed wait for
 * a panel, an alert or a top bar text before results are checked. Opening a project also changes
 * the recent documents list, which several tests read back. The audio test drives the file panel
 * directly, with no editor.
 */
#include "plugin/host/JuceFilePanel.h"
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "project/RecentDocuments.h"
#include "ui/controls/StyledButton.h"
#include "ui/root/QuorvelaRootView.h"

#include "support/OpenPanelTesting.h"
#include "support/TemporaryHome.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// Initialising this at namespace scope registers the environment before the tests run, without a
// main of its own. GoogleTest takes ownership of the object and deletes it, so nothing here may.
const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new test::WindowTestEnvironment());

// The path's bytes are read as UTF-8 explicitly, so a name with non-ASCII letters compares equal
// to the file the browser reports.
juce::File fileOf (const fs::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

// A file that cannot be opened gives an empty string rather than an error, so a caller that
// compares contents first has to know that the file exists.
std::string readText (const fs::path& file)
{
    std::ifstream stream (file);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Every component under the root, depth first.
void visit (juce::Component& root, const std::function<void (juce::Component&)>& action)
{
    // The parent is handled before its children. The action must not add or remove children,
    // because the loop below walks the live child list.
    action (root);
    for (auto* child : root.getChildren())
        visit (*child, action);
}

// Gives the first match in visiting order, the root included, or null. Only components that are
// really on screen count, so a match inside a hidden parent is passed over.
template <class Type>
Type* findShowing (juce::Component& root, const std::function<bool (Type&)>& matches)
{
    Type* found = nullptr;
    visit (root, [&] (juce::Component& component)
    {
        // The walk cannot stop early, so the test for a null result keeps the first match and
        // spares later components the predicate. The predicate runs last and sees only showing
        // components of the right type.
        if (auto* typed = dynamic_cast<Type*> (&component); found == nullptr && typed != nullptr && component.isShowing()
                                                             && matches (*typed))
            found = typed;
    });
    return found;
}

// Searches top-level windows only, not their children. The cast passes over the other windows on
// the desktop, such as the editor's own, and the default predicate accepts any visible window of
// the type.
template <class Type>
Type* findOnDesktop (const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
{
    auto& desktop = juce::Desktop::getInstance();
    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (auto* window = dynamic_cast<Type*> (desktop.getComponent (index)); window != nullptr && window->isVisible()
                                                                                && matches (*window))
            return window;
    return nullptr;
}

// The processor with its editor on the desktop, as a host shows it, in a temporary home whose
// projects folder is the open panel's first folder.
class OpenPanelApp : public ::testing::Test
{
protected:
    ~OpenPanelApp() override
    {
        // The editor holds on to the processor it was built with, so it goes first. The messages
        // run here, while the temporary home still exists, so that work left in the queue does not
        // meet a deleted folder.
        editor.reset();
        processor.reset();
        testing::runMessagesFor (50ms);
    }

    // A package copied from the shipped example.
    static fs::path copyExample (const fs::path& package)
    {
        const auto example = GlobalState::url (GlobalState::Example::base);
        EXPECT_TRUE (example.has_value());
        // The recursive copy creates the package folder but not the folders above it, so these are
        // made first. This lets a test name a nested place such as Gigs/Encore.qvl directly.
        fs::create_directories (package.parent_path());
        fs::copy (*example, package, fs::copy_options::recursive);
        return package;
    }

    enum class Opened
    {
        nothing,
        savedPackage,  // "Tonight", with nothing unsaved, so Open asks nothing first
        example,       // the shipped example, untitled, so Save asks where
    };

    // The editor showing, with what the case opens.
    QuorvelaRootView& showEditor (Opened opened)
    {
        // The project is opened before the editor is built, so the editor starts out with it. For
        // the saved package this also puts "Tonight" on the recent list before a test presses
        // Open.
        processor = std::make_unique<QuorvelaAudioProcessor>();
        if (opened == Opened::savedPackage)
            EXPECT_TRUE (processor->instance().openPackage (copyExample (tonight)).has_value());
        if (opened == Opened::example)
        {
            // Opens the shipped example where it lies instead of a copy, which is what makes the
            // project untitled.
            const auto example = GlobalState::url (GlobalState::Example::base);
            EXPECT_TRUE (example.has_value() && processor->instance().openPackage (*example).has_value());
        }
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setVisible (true);
        // Components count as showing only once their window is on the desktop, and findShowing
        // relies on that. The wait after it lets the first layout and pending messages finish.
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        testing::runMessagesFor (200ms);
        return editor->rootView();
    }

    // Clicks the editor's button with the caption, as the mouse does.
    void press (const std::string& caption)
    {
        // A missing button ends only this helper, not the test that called it. The click is
        // delivered later by the message loop, so callers wait for its effect instead of checking
        // at once.
        auto* button = findShowing<StyledButton> (*editor, [&caption] (StyledButton& b) { return b.label().text == caption; });
        ASSERT_NE (button, nullptr) << "no button " << caption;
        button->triggerClick();
    }

    // Presses Open and waits for the panel; null when it does not come.
    OpenProjectWindow* pressOpen()
    {
        press ("Open...");
        OpenProjectWindow* window = nullptr;
        // The condition stores the panel as it polls, so the pointer returned is the one seen in
        // the last poll, or null after ten seconds.
        testing::runMessagesUntil ([&window] { return (window = testing::showingOpenPanel()) != nullptr; }, 10s);
        return window;
    }

    // Whether the top bar shows the text within the time.
    bool topBarShows (const juce::String& name)
    {
        return testing::runMessagesUntil ([&]
        {
            // The search is repeated on each poll, so a label created while waiting is found. Any
            // showing label in the editor with exactly this text counts.
            return findShowing<juce::Label> (*editor, [&name] (juce::Label& label) { return label.getText() == name; }) != nullptr;
        }, 10s);
    }

    // Returns true at once when no panel is up, so it proves a closing only after the panel has
    // been seen.
    bool panelGone()
    {
        return testing::runMessagesUntil ([] { return testing::showingOpenPanel() == nullptr; }, 10s);
    }

    // Declared first because the two paths below are built from it. Members are destroyed in
    // reverse order, so the home also outlives the processor and the editor.
    testing::TemporaryHome home;
    const fs::path projects = home.tree() / "projects";
    // Lies beside the projects folder, not in it, so it does not appear in the listings the tests
    // compare.
    const fs::path tonight = home / "Tonight.qvl";
    std::unique_ptr<QuorvelaAudioProcessor> processor;
    std::unique_ptr<QuorvelaEditor> editor;
};

TEST_F (OpenPanelApp, OpenListsPackagesAmongFoldersAsItemsAndADoubleClickOpensOne)
{
    copyExample (projects / "Live Set.qvl");
    const auto encore = copyExample (projects / "Gigs" / "Encore.qvl");
    fs::create_directories (projects / "Stems");
    // A plain file next to a package, to show that the listing of "Gigs" leaves it out.
    std::ofstream (projects / "Gigs" / "notes.txt") << "not a project";

    showEditor (Opened::savedPackage);
    ASSERT_TRUE (topBarShows ("Tonight"));
    auto* window = pressOpen();
    ASSERT_NE (window, nullptr) << "Open shows the panel";
    EXPECT_EQ (window->getName(), "Open Project");
    auto& browser = window->view().browser();
    ASSERT_TRUE (testing::waitForListing (browser, fileOf (projects)));
    EXPECT_EQ (testing::listedNames (browser), (Names { "Gigs", "Live Set.qvl", "Stems" }));

    // An ordinary folder is entered; plain files are not projects.
    testing::doubleClickRow (*testing::rowOf (browser, "Gigs"));
    ASSERT_TRUE (testing::waitForListing (browser, fileOf (projects / "Gigs")));
    EXPECT_EQ (testing::listedNames (browser), Names { "Encore.qvl" });

    // A package is one item: a double-click opens it rather than entering it.
    const juce::Component::SafePointer<OpenProjectWindow> shown (window);
    testing::doubleClickRow (*testing::rowOf (browser, "Encore.qvl"));
    // The browser reference points into the window, so the window must still exist when the next
    // line reads the root. The safe pointer turns null if the double-click has already deleted it.
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (browser.getRoot(), fileOf (projects / "Gigs")) << "the package was entered";
    EXPECT_TRUE (panelGone());
    EXPECT_TRUE (topBarShows ("Encore"));
    EXPECT_EQ (RecentDocuments::list().front(), encore);
}

TEST_F (OpenPanelApp, OpenEntersAHighlightedFolderAndOpensAHighlightedPackage)
{
    copyExample (projects / "Gigs" / "Encore.qvl");
    auto& root = showEditor (Opened::nothing);
    // With no project open the root shows a placeholder, and its Open button has the same caption,
    // so pressOpen works unchanged.
    ASSERT_FALSE (root.showsEditor());
    auto* window = pressOpen();
    ASSERT_NE (window, nullptr) << "the start placeholder's Open shows the panel";
    auto& view = window->view();
    ASSERT_TRUE (testing::waitForListing (view.browser(), fileOf (projects)));
    EXPECT_FALSE (view.openButton().isEnabled()) << "nothing is highlighted";

    testing::clickRow (*testing::rowOf (view.browser(), "Gigs"));
    // The same button does two jobs: with a folder highlighted it enters the folder and the panel
    // stays, with a package highlighted it opens the package and the panel closes.
    ASSERT_TRUE (view.openButton().isEnabled());
    testing::clickButton (view.openButton());
    ASSERT_TRUE (testing::waitForListing (view.browser(), fileOf (projects / "Gigs")));
    EXPECT_FALSE (view.openButton().isEnabled()) << "the new folder has nothing highlighted";

    testing::clickRow (*testing::rowOf (view.browser(), "Encore.qvl"));
    testing::clickButton (view.openButton());
    EXPECT_TRUE (panelGone());
    EXPECT_TRUE (testing::runMessagesUntil ([&root] { return root.showsEditor(); }, 10s));
    EXPECT_TRUE (topBarShows ("Encore"));
}

TEST_F (OpenPanelApp, ARecentProjectOpensWithOneClickAndMissingOnesAreLeftOut)
{
    const auto older = copyExample (home / "Shows" / "Old Show.qvl");
    const auto gone = copyExample (home / "Gone.qvl");
    const auto newer = copyExample (home / "New Show.qvl");
    // Added oldest first. The editor then opens "Tonight", so the list runs Tonight, New Show,
    // Gone, Old Show, and the panel shows it without "Gone", whose package is deleted after it was
    // recorded.
    for (const auto& package : { older, gone, newer })
        RecentDocuments::add (package);
    fs::remove_all (gone);

    showEditor (Opened::savedPackage);
    auto* window = pressOpen();
    ASSERT_NE (window, nullptr);
    // The package the editor opened with went on the list last.
    EXPECT_EQ (testing::recentNames (window->view()), (Names { "Tonight", "New Show", "Old Show" })) << "newest first";

    testing::clickButton (*testing::recentEntry (window->view(), "Old Show"));
    EXPECT_TRUE (panelGone());
    EXPECT_TRUE (topBarShows ("Old Show"));
    // Opening from the list moves the entry from the end to the front.
    EXPECT_EQ (RecentDocuments::list().front(), older);
}

TEST_F (OpenPanelApp, CancelAndClosingThePanelOpenNothing)
{
    copyExample (projects / "Live Set.qvl");
    // The package is made reachable both in the folder and on the recent list, so the panel has
    // something it could open by mistake.
    RecentDocuments::add (projects / "Live Set.qvl");
    const std::vector<std::pair<const char*, std::function<void (OpenProjectWindow&)>>> ways {
        { "Cancel", [] (OpenProjectWindow& window) { testing::clickButton (window.view().cancelButton()); } },
        { "the window's close button", [] (OpenProjectWindow& window) { window.closeButtonPressed(); } },
    };
    showEditor (Opened::savedPackage);
    const auto project = processor->instance().project();
    for (const auto& [way, end] : ways)
    {
        SCOPED_TRACE (way);
        auto* window = pressOpen();
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (testing::waitForListing (window->view().browser(), fileOf (projects)));
        // Highlights a package first, so that ending the panel has a choice to discard. With
        // nothing highlighted the test would prove little.
        testing::clickRow (*testing::rowOf (window->view().browser(), "Live Set.qvl"));
        end (*window);
        EXPECT_TRUE (panelGone());
        // An unwanted open could arrive after the panel has closed, so the loop runs a little
        // longer before the project is compared. The comparison is by pointer: the very same
        // project object must still be there.
        testing::runMessagesFor (100ms);
        EXPECT_EQ (processor->instance().project(), project);
        ASSERT_TRUE (project->saveInfo().get().has_value());
        EXPECT_EQ (project->saveInfo().get()->name, "Tonight") << "nothing was opened";
        EXPECT_TRUE (topBarShows ("Tonight"));
    }
}

//==============================================================================
// The save panel and the audio open panel are JUCE's file chooser; on a desktop with zenity or
// kdialog it runs them instead, which a test cannot drive.

juce::FileChooserDialogBox* showingChooser()
{
    juce::FileChooserDialogBox* box = nullptr;
    testing::runMessagesUntil ([&box] { return (box = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }, 10s);
    return box;
}

// Types the name into the chooser's name box and presses its button with the caption.
void chooseIn (juce::FileChooserDialogBox& box, const juce::String& name, const juce::String& caption)
{
    auto* browser = findShowing<juce::FileBrowserComponent> (box, [] (auto&) { return true; });
    ASSERT_NE (browser, nullptr);
    auto* nameBox = findShowing<juce::TextEditor> (*browser, [] (auto&) { return true; });
    ASSERT_NE (nameBox, nullptr);
    // Passing true also notifies the text box's listeners, as typing would, so the chooser learns
    // of the new name.
    nameBox->setText (name, true);
    // The button is looked up from the whole dialog, because it lies outside the browser component
    // that holds the name box.
    auto* button = findShowing<juce::TextButton> (box, [&caption] (juce::TextButton& b) { return b.getButtonText() == caption; });
    ASSERT_NE (button, nullptr) << "no button " << caption;
    button->triggerClick();
}

// Presses the button with the caption on the alert showing; false when none shows.
bool answerAlert (const juce::String& caption)
{
    juce::AlertWindow* alert = nullptr;
    // False means either that no alert came within ten seconds or, further down, that it has no
    // such button. In both cases nothing is pressed.
    if (! testing::runMessagesUntil ([&alert] { return (alert = findOnDesktop<juce::AlertWindow>()) != nullptr; }, 10s))
        return false;
    auto* button = findShowing<juce::TextButton> (*alert, [&caption] (juce::TextButton& b) { return b.getButtonText() == caption; });
    if (button == nullptr)
        return false;
    button->triggerClick();
    return true;
}

TEST_F (OpenPanelApp, SavingUnderATypedNameWritesAPackageAndAsksBeforeReplacingOne)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own chooser shows";
    showEditor (Opened::example);
    const auto package = projects / "My Set.qvl";

    press ("Save");
    auto* box = showingChooser();
    ASSERT_NE (box, nullptr) << "an untitled project asks where to save";
    auto* browser = findShowing<juce::FileBrowserComponent> (*box, [] (auto&) { return true; });
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), fileOf (projects)) << "packages are saved among the projects";
    chooseIn (*box, "My Set", "Save");
    ASSERT_TRUE (topBarShows ("My Set"));
    ASSERT_TRUE (fs::is_regular_file (package / "project")) << "the typed name gets the package extension";
    // Keeps the example's saved contents as the baseline for telling later whether the package was
    // replaced.
    const auto saved = readText (package / "project");

    // A new project saved under the same typed name: the chooser asked about "My Set", which is
    // not there, so the package is asked about before it is replaced.
    press ("New");
    ASSERT_TRUE (topBarShows ("Untitled"));
    // The order matters. Cancel leaves the project untitled, so the next Save asks for a place
    // again; after Replace the project has a location and would no longer ask.
    const std::vector<std::pair<const char*, bool>> answers { { "Cancel", false }, { "Replace", true } };
    for (const auto& [answer, replaces] : answers)
    {
        SCOPED_TRACE (answer);
        press ("Save");
        box = showingChooser();
        ASSERT_NE (box, nullptr);
        chooseIn (*box, "My Set", "Save");
        ASSERT_TRUE (answerAlert (answer));
        EXPECT_TRUE (topBarShows (replaces ? "My Set" : "Untitled"));
        testing::runMessagesFor (100ms);
        // The new project's contents differ from the example's, so changed text means the package
        // was replaced. After Cancel the text must equal the baseline, after Replace it must not.
        EXPECT_EQ (readText (package / "project") != saved, replaces);
    }
}

TEST_F (OpenPanelApp, AnAudioFileStillOpensThroughTheFileChooser)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own chooser shows";
    const auto audio = home / "beat.wav";
    // Four bytes are enough, because the panel only hands back the chosen path and the test never
    // loads the audio.
    std::ofstream (audio) << "RIFF";

    JuceFilePanel panel;
    // Collecting the answers in a list lets the final comparison catch an empty answer or a second
    // call as well as a wrong path.
    std::vector<std::optional<fs::path>> answers;
    panel.presentOpen ({ "Import", { FileContentType::audio } }, [&answers] (std::optional<fs::path> chosen) { answers.push_back (chosen); });
    auto* box = showingChooser();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (testing::showingOpenPanel(), nullptr) << "the package panel is for projects only";
    chooseIn (*box, juce::String::fromUTF8 (audio.c_str()), "Open");
    ASSERT_TRUE (testing::runMessagesUntil ([&answers] { return ! answers.empty(); }, 10s));
    EXPECT_EQ (answers, std::vector<std::optional<fs::path>> { audio });
}

} // namespace
} // namespace qv
