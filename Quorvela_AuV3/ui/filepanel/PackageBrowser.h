#pragma once

#include "ui/filepanel/ProjectPackageFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace qv {

// The open panel's browser: the folders and project packages of one folder at a time, in JUCE's
// file list (plain files are left out). A package is one item: a double-click or Return on it
// picks it, where on an ordinary folder it enters the folder. Message thread.
class PackageBrowser final : public juce::FileBrowserComponent
{
public:
    // Starts in the folder; the filter outlives the browser.
    PackageBrowser (const juce::File& initialFolder, const ProjectPackageFilter& filter);

    // Runs when a package is picked from the list.
    std::function<void (const juce::File&)> onPackagePicked;

    // The highlighted row's item; none when no row is highlighted.
    std::optional<juce::File> highlightedItem() const;
    // What Open does: picks the highlighted package, or enters the highlighted folder.
    void openHighlighted();

    void fileDoubleClicked (const juce::File& item) override;
};

} // namespace qv
