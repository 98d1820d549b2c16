/*
 * Checks that each presentation of the open-project panel is answered exactly once, however its
 * window ends, and not at all when the panel itself is destroyed. The fixture prepares two
 * packages, presents the panel and keeps the answers next to a safe pointer to the window. Each
 * ending is then run in the same order: present, wait for the folder listing, act, wait for the
 * answer, and wait for the window to go. Messages must run between these steps, as listing, answer
 * and destruction may come later.
 */
#include "project/RecentDocuments.h"
#include "ui/filepanel/ProjectOpenPanel.h"

#include "support/OpenPanelTesting.h"
#include "support/TemporaryHome.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new test::WindowTestEnvironment());

// A package as the panel sees it: a ".qvl" folder holding the file "project".
fs::path makePackage (const fs::path& path)
{
    // Creates the missing parent folders too, so the first package also brings the projects folder
    // into being.
    fs::create_directories (path / "shaders");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the path is returned.
    std::ofstream (path / "project") << "{}";
    return path;
}

juce::File fileOf (const fs::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

// One panel in a temporary home whose projects folder holds the package "Set.qvl", with
// "Recent.qvl" elsewhere on the recent list.
class PackageOpenPanel : public ::testing::Test
{
protected:
    PackageOpenPanel()
    {
        // The members are already built when this body runs, so the home and the projects path can
        // be used here although they are declared further down.
        makePackage (projects / "Set.qvl");
        RecentDocuments::add (makePackage (home / "Recent.qvl"));
    }

    // Presents the panel with a completion that counts its answers; the completion presses the
    // window's close button at once, as a late event, which must not answer again.
    OpenProjectWindow& present()
    {
        panel.present ("Open Project", [this] (std::optional<fs::path> chosen)
        {
            // Recorded before the late close below, so a wrong second answer would show up as a
            // second entry.
            answers.push_back (chosen);
            if (auto* late = shownWindow.getComponent())
                late->closeButtonPressed();
        });
        auto* window = panel.window();
        // An ASSERT cannot be used here, because it returns void and this function returns a
        // reference.
        EXPECT_NE (window, nullptr);
        shownWindow = window;
        return *window;
    }

    // Declared first: the projects path is derived from it, and it is destroyed last, after the
    // panel that works inside it.
    testing::TemporaryHome home;
    const fs::path projects = home.tree() / "projects";
    ProjectOpenPanel panel;
    std::vector<std::optional<fs::path>> answers;
    // Becomes null when the window is destroyed, which is how the tests see that it has gone.
    juce::Component::SafePointer<OpenProjectWindow> shownWindow;
};

TEST_F (PackageOpenPanel, EveryWayOfEndingAnswersOnceAndTakesTheWindowAway)
{
    struct Case
    {
        const char* way;
        std::function<void (OpenProjectWindow&)> end;
        std::optional<fs::path> answer;
    };
    // Giving up is still an answer, an empty one. The row that presents another panel must stay
    // last, because its new window remains open and is checked after the loop.
    const std::vector<Case> cases {
        { "Cancel", [] (OpenProjectWindow& window) { testing::clickButton (window.view().cancelButton()); }, std::nullopt },
        { "the window's close button", [] (OpenProjectWindow& window) { window.closeButtonPressed(); }, std::nullopt },
        { "Escape", [] (OpenProjectWindow& window) { window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
          std::nullopt },
        { "a double-click on the package",
          [] (OpenProjectWindow& window) { testing::doubleClickRow (*testing::rowOf (window.view().browser(), "Set.qvl")); },
          projects / "Set.qvl" },
        { "Open with the package highlighted",
          [] (OpenProjectWindow& window)
          {
              testing::clickRow (*testing::rowOf (window.view().browser(), "Set.qvl"));
              testing::clickButton (window.view().openButton());
          },
          projects / "Set.qvl" },
        { "a recent project", [] (OpenProjectWindow& window) { testing::clickButton (*testing::recentEntry (window.view(), "Recent")); },
          home / "Recent.qvl" },
        { "another panel presented", [this] (OpenProjectWindow&) { panel.present ("Open Project", {}); }, std::nullopt },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.way);
        // The same panel serves all rows, so each one also shows that it can be presented again
        // after an answer.
        answers.clear();
        auto& window = present();
        // Some endings look up a row by its name and dereference the result, so the listing must
        // have arrived first.
        ASSERT_TRUE (testing::waitForListing (window.view().browser(), fileOf (projects)));
        test.end (window);
        ASSERT_TRUE (testing::runMessagesUntil ([this] { return ! answers.empty(); }, 10s));
        // Leaves time for a second answer to arrive, so that the comparison below can catch it.
        testing::runMessagesFor (50ms);
        EXPECT_EQ (answers, std::vector<std::optional<fs::path>> { test.answer });
        EXPECT_TRUE (testing::runMessagesUntil ([this] { return shownWindow == nullptr; }, 10s))
            << "the answered window is destroyed";
    }
    EXPECT_NE (panel.window(), nullptr) << "the panel presented last still shows";
}

TEST_F (PackageOpenPanel, APanelGoingWithItsOwnerAnswersNothing)
{
    // The optional lets the test destroy the panel at a chosen moment while its window is still
    // open.
    std::optional<ProjectOpenPanel> owner;
    owner.emplace();
    int answered = 0;
    owner->present ("Open Project", [&answered] (std::optional<fs::path>) { ++answered; });
    juce::Component::SafePointer<OpenProjectWindow> window = owner->window();
    ASSERT_NE (window, nullptr);
    owner.reset();
    // An answer posted during destruction would only be delivered now, so the counter is read
    // after this.
    testing::runMessagesFor (50ms);
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (answered, 0);
}

} // namespace
} // namespace qv
