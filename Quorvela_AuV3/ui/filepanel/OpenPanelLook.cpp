/*
 * Gives JUCE's file browser the program's dark colours and makes project packages read as single
 * items. The constructor registers the colours by id, and JUCE components using this look find
 * them there unless they set their own. Row drawing only adjusts its arguments and leaves the
 * painting to QuorvelaLookAndFeel.
 */
#include "ui/filepanel/OpenPanelLook.h"

#include "ui/controls/Theme.h"
#include "ui/filepanel/ProjectPackageFilter.h"

namespace qv {

// Theme is read once, here, so the look keeps these colours even if the accent differs later.
OpenPanelLook::OpenPanelLook()
{
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, Theme::accent().withAlpha (0.6f));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, Theme::named (NamedColour::foreground));
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::Colours::white);
    setColour (juce::ListBox::backgroundColourId, Theme::named (NamedColour::bg));
    setColour (juce::ListBox::outlineColourId, Theme::named (NamedColour::grayDark));
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, Theme::named (NamedColour::bg));
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, Theme::named (NamedColour::foreground));
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, Theme::named (NamedColour::foreground));
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, Theme::named (NamedColour::bg));
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, Theme::named (NamedColour::foreground));
}

void OpenPanelLook::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                        const juce::String& filename, juce::Image* icon,
                                        const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                        bool isDirectory, bool isItemSelected, int itemIndex,
                                        juce::DirectoryContentsDisplayComponent& list)
{
    // A package is a directory on disk but is passed on as a file, with "Project" in place of its
    // size. Ordinary directories stay directories, and a plain file with a package name keeps its
    // size.
    const bool package = isDirectory && hasProjectPackageName (file);
    QuorvelaLookAndFeel::drawFileBrowserRow (g, width, height, file, filename, icon,
                                             package ? juce::String ("Project") : fileSizeDescription,
                                             fileTimeDescription, isDirectory && ! package, isItemSelected,
                                             itemIndex, list);
}

} // namespace qv
