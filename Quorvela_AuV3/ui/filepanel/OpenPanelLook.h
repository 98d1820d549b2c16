#pragma once

#include "ui/controls/QuorvelaLookAndFeel.h"

namespace qv {

// The program's look for the open panel, with its file list drawing a project package as one
// document (a document's icon, "Project" where a file's size goes) rather than as a folder.
// Message thread.
class OpenPanelLook final : public QuorvelaLookAndFeel
{
public:
    OpenPanelLook();

    void drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent& list) override;
};

} // namespace qv
