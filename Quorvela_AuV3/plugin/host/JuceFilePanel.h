#pragma once

#include "project/FilePanel.h"
#include "ui/filepanel/ProjectOpenPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// The program's open and save panels, shown without blocking. Project packages are folders
// ending ".qvl": they open through the program's own package panel (ProjectOpenPanel), which
// shows a package as one item, and save through juce::FileChooser in the projects folder; a
// typed name gets the extension when it lacks it, and a package already under that name is
// replaced only when the person confirms. Other files (audio) open through juce::FileChooser.
// One chooser at a time: a new one replaces a chooser still showing, whose completion then
// never runs; the package panel answers the one it replaces with none. Message thread.
class JuceFilePanel final : public FilePanel
{
public:
    void presentOpen (const FilePanelOptions& options, Completion completion) override;
    void presentSave (const FilePanelOptions& options, Completion completion) override;

    // Any number of existing files with the given extensions ("png", no dot); the completion is
    // not called when the person cancels.
    void presentOpenFiles (const std::string& title, const std::vector<std::string>& extensions,
                           std::function<void (std::vector<std::filesystem::path>)> completion);

private:
    std::unique_ptr<juce::FileChooser> chooser;
    ProjectOpenPanel projectPanel;
};

} // namespace qv
