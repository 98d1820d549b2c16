#include "plugin/host/JuceFilePanel.h"

#include <string>

namespace qv {

namespace {

const juce::String packageExtension = ".qvl";

bool acceptsPackages (const FilePanelOptions& options)
{
    for (const auto type : options.types)
        if (type == FileContentType::projectPackage)
            return true;
    return false;
}

juce::String patterns (const FilePanelOptions& options)
{
    juce::StringArray list;
    for (const auto type : options.types)
    {
        switch (type)
        {
            case FileContentType::projectPackage:
                list.add ("*" + packageExtension);
                break;
            case FileContentType::audio:
                list.addArray ({ "*.wav", "*.aif", "*.aiff", "*.mp3", "*.m4a", "*.flac", "*.ogg" });
                break;
        }
    }
    return list.joinIntoString (";");
}

std::optional<std::filesystem::path> chosenPath (const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    if (file == juce::File())
        return std::nullopt;
    return std::filesystem::path (file.getFullPathName().toStdString());
}

} // namespace

void JuceFilePanel::presentOpen (const FilePanelOptions& options, Completion completion)
{
    const bool packages = acceptsPackages (options);
    auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    if (packages)
        flags |= juce::FileBrowserComponent::canSelectDirectories;

    chooser = std::make_unique<juce::FileChooser> (juce::String (options.title), juce::File(), patterns (options));
    chooser->launchAsync (flags, [packages, completion = std::move (completion)] (const juce::FileChooser& panel) {
        auto chosen = chosenPath (panel);
        // A file picked inside a package stands for the package.
        if (packages && chosen.has_value() && chosen->extension() != packageExtension.toStdString()
            && chosen->parent_path().extension() == packageExtension.toStdString())
            chosen = chosen->parent_path();
        completion (std::move (chosen));
    });
}

void JuceFilePanel::presentSave (const FilePanelOptions& options, Completion completion)
{
    const bool packages = acceptsPackages (options);
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;

    chooser = std::make_unique<juce::FileChooser> (juce::String (options.title), juce::File(), patterns (options));
    chooser->launchAsync (flags, [packages, completion = std::move (completion)] (const juce::FileChooser& panel) {
        auto chosen = chosenPath (panel);
        if (packages && chosen.has_value() && chosen->extension() != packageExtension.toStdString())
            chosen = chosen->string() + packageExtension.toStdString();
        completion (std::move (chosen));
    });
}

} // namespace qv
