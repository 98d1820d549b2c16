#pragma once

#include <juce_core/juce_core.h>

namespace qv {

// Whether the item's name ends with the package extension (".qvl", in any case); nothing is read.
bool hasProjectPackageName (const juce::File& item);
// Whether the item is a project package: a folder with the package extension, which the open
// panel shows and picks as one document.
bool isProjectPackage (const juce::File& item);

// What the open panel lets a person pick: project packages only. Plain files are not projects,
// and ordinary folders are entered rather than picked. Stateless; any thread (the browser's
// scanning thread asks it too).
class ProjectPackageFilter final : public juce::FileFilter
{
public:
    ProjectPackageFilter();

    bool isFileSuitable (const juce::File& file) const override;
    bool isDirectorySuitable (const juce::File& folder) const override;
};

} // namespace qv
