#pragma once

#include "ui/controls/StyledButton.h"
#include "ui/filepanel/PackageBrowser.h"
#include "ui/filepanel/ProjectPackageFilter.h"
#include "ui/filepanel/RecentProjectsList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// The open panel's content: the recent projects beside a browser of folders and project
// packages, over Cancel and Open. A recent project clicked, a package double-clicked or a
// package highlighted when Open is pressed is the answer; Cancel answers none. Open with an
// ordinary folder highlighted enters it. Message thread.
class OpenProjectView final : public juce::Component, private juce::FileBrowserListener
{
public:
    // The browser starts in the folder; the recent packages are listed in the order given.
    OpenProjectView (const juce::File& initialFolder, const std::vector<std::filesystem::path>& recentPackages);
    ~OpenProjectView() override;

    // Runs with the package picked, or none when the person cancels.
    std::function<void (std::optional<std::filesystem::path>)> onFinished;

    // What Cancel does.
    void cancel();

    PackageBrowser& browser() noexcept { return packageBrowser; }
    RecentProjectsList& recentProjects() noexcept { return recentList; }
    juce::Button& openButton() noexcept { return open; }
    juce::Button& cancelButton() noexcept { return cancelAction; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void finish (std::optional<std::filesystem::path> chosen);
    void updateOpenButton();

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override;

    const ProjectPackageFilter filter;
    PackageBrowser packageBrowser;
    RecentProjectsList recentList;
    StyledButton cancelAction;
    StyledButton open;
};

} // namespace qv
