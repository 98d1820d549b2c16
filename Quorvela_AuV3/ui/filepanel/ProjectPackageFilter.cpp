/*
 * Recognises a project package by its extension and by being a folder, and offers that test to the
 * browser as a file filter.
 */
#include "ui/filepanel/ProjectPackageFilter.h"

#include "project/ProjectPackage.h"

#include <string>

namespace qv {

bool hasProjectPackageName (const juce::File& item)
{
    const std::string extension (projectPackageType().fileExtension);
    return item.hasFileExtension (juce::String (extension));
}

bool isProjectPackage (const juce::File& item)
{
    // The name is compared first, so the disk is asked only about items whose extension matches.
    return hasProjectPackageName (item) && item.isDirectory();
}

ProjectPackageFilter::ProjectPackageFilter()
    : juce::FileFilter ("Quorvela projects")
{
}

bool ProjectPackageFilter::isFileSuitable (const juce::File&) const
{
    return false;
}

bool ProjectPackageFilter::isDirectorySuitable (const juce::File& folder) const
{
    return isProjectPackage (folder);
}

} // namespace qv
