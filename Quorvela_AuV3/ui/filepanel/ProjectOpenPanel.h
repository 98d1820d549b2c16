#pragma once

#include "ui/filepanel/OpenProjectWindow.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The program's open panel for project packages, in a window of its own: the recent projects
// that are still there, newest first, and a browser that starts in the user's projects folder.
// The completion runs once, on the message thread, with the package picked, or none when the
// panel is cancelled or its window closed; the window is gone before it runs. One panel at a
// time: presenting another answers the one still showing with none. A panel still showing when
// its owner goes is closed without an answer. Message thread.
class ProjectOpenPanel
{
public:
    using Completion = std::function<void (std::optional<std::filesystem::path>)>;

    ProjectOpenPanel();
    ~ProjectOpenPanel();

    ProjectOpenPanel (const ProjectOpenPanel&) = delete;
    ProjectOpenPanel& operator= (const ProjectOpenPanel&) = delete;

    // Shows the panel with the title and brings it to the front; does not block.
    void present (const std::string& title, Completion completion);

    // The window showing; null when none is.
    OpenProjectWindow* window() const noexcept { return showing.get(); }

    // Where the browser starts: the projects folder of the user tree, or the home folder when
    // that cannot be made.
    static juce::File initialFolder();

private:
    void finish (const OpenProjectWindow& window, std::optional<std::filesystem::path> chosen);

    std::unique_ptr<OpenProjectWindow> showing;
    Completion pending;
    // Answered and hidden, destroyed from the message loop outside their own callbacks.
    std::vector<std::unique_ptr<OpenProjectWindow>> closed;
    // Posted work holds this weakly and does nothing once the owner is gone.
    std::shared_ptr<ProjectOpenPanel*> alive;
};

} // namespace qv
