#pragma once

#include "project/FilePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

// The desktop's open and save panels over juce::FileChooser, shown without blocking. Project
// packages are folders ending ".qvl", so the open panel lets folders be chosen and the save
// panel gives a chosen name the extension when it lacks it. One panel at a time: a new one
// replaces a panel still showing, whose completion then never runs. Message thread.
class JuceFilePanel final : public FilePanel
{
public:
    void presentOpen (const FilePanelOptions& options, Completion completion) override;
    void presentSave (const FilePanelOptions& options, Completion completion) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace qv
