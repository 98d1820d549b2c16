#include "ui/filepanel/PackageBrowser.h"

namespace qv {

namespace {

// Packages are folders, so they are chosen as folders; no plain file can be chosen. The name box
// shows the highlighted package and takes no typing: what it names is always an item of the list.
constexpr int browserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                             | juce::FileBrowserComponent::filenameBoxIsReadOnly;

} // namespace

PackageBrowser::PackageBrowser (const juce::File& initialFolder, const ProjectPackageFilter& filter)
    : juce::FileBrowserComponent (browserFlags, initialFolder, &filter, nullptr)
{
    setFilenameBoxLabel ("Name:");
}

std::optional<juce::File> PackageBrowser::highlightedItem() const
{
    const auto item = getHighlightedFile();
    if (item == juce::File())
        return std::nullopt;
    return item;
}

void PackageBrowser::openHighlighted()
{
    if (const auto item = highlightedItem())
        fileDoubleClicked (*item);
}

void PackageBrowser::fileDoubleClicked (const juce::File& item)
{
    // JUCE's browser enters every folder it is given; a package stands for its project instead.
    if (isProjectPackage (item))
    {
        if (onPackagePicked)
            onPackagePicked (item);
        return;
    }
    juce::FileBrowserComponent::fileDoubleClicked (item);
}

} // namespace qv
