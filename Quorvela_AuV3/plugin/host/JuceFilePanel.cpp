/*
 * Builds a dialog from the caller's options, shows it without waiting and later hands the chosen
 * paths to the completion. The file types decide the route: if packages are among them, opening
 * goes to the package panel and saving gains the extension and replacement steps. Anything needed
 * after the choice is moved or copied into the callback, because the presenting call has returned
 * by then. Files themselves are neither read nor written here; a save only yields the path to use.
 */
#include "plugin/host/JuceFilePanel.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace qv {

namespace {

const juce::String packageExtension = ".qvl";

// One package type among several is enough to treat the whole request as one for packages; an
// empty list is not.
bool acceptsPackages (const FilePanelOptions& options)
{
    for (const auto type : options.types)
        if (type == FileContentType::projectPackage)
            return true;
    return false;
}

// Joins the patterns in the order of the types, so packages and audio together give
// "*.qvl;*.wav;*.aif" and so on. No types give an empty string, which juce::FileChooser takes as
// all files.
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

// The comparison ignores case, so "Song.QVL" already counts as a package, while "song.mp3" does
// not and would be saved as "song.mp3.qvl".
bool hasPackageExtension (const std::filesystem::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str())).hasFileExtension (packageExtension);
}

// Asks whether to replace the package at the path; the completion gets the path, or none when
// the person keeps the package.
void confirmReplacing (const std::filesystem::path& package, FilePanel::Completion completion)
{
    const auto name = juce::String::fromUTF8 (package.filename().c_str());
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Project already exists")
                             .withMessage ("There's already a project called \"" + name + "\" there.\n\n"
                                           "Do you want to replace it?")
                             .withButton ("Replace")
                             .withButton ("Cancel");
    // The path is captured by value because the answer comes after this function has returned.
    juce::AlertWindow::showAsync (options, [package, completion = std::move (completion)] (int button)
    {
        // Result 1 is the first button added, Replace, so the order of the buttons above matters.
        // Every other result gives none.
        completion (button == 1 ? std::optional<std::filesystem::path> (package) : std::nullopt);
    });
}

std::optional<std::filesystem::path> chosenPath (const juce::FileChooser& chooser)
{
    // A cancelled chooser returns an empty juce::File, which becomes none here so that callers
    // never get an empty path.
    const auto file = chooser.getResult();
    if (file == juce::File())
        return std::nullopt;
    return std::filesystem::path (file.getFullPathName().toStdString());
}

} // namespace

void JuceFilePanel::presentOpen (const FilePanelOptions& options, Completion completion)
{
    // The desktop's choosers open files or folders, never a folder as a document.
    if (acceptsPackages (options))
    {
        // The package panel takes over the completion, and any other types in the options play no
        // part.
        projectPanel.present (options.title, std::move (completion));
        return;
    }

    // The member keeps the chooser alive after launchAsync() returns; a local one would be
    // destroyed before the person could choose.
    chooser = std::make_unique<juce::FileChooser> (juce::String (options.title), juce::File(), patterns (options));
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [completion = std::move (completion)] (const juce::FileChooser& panel)
                          {
                              completion (chosenPath (panel));
                          });
}

void JuceFilePanel::presentOpenFiles (const std::string& title, const std::vector<std::string>& extensions,
                                      std::function<void (std::vector<std::filesystem::path>)> completion)
{
    juce::StringArray list;
    // Extensions come without a dot: "png" becomes "*.png".
    for (const auto& extension : extensions)
        list.add ("*." + juce::String (extension));
    chooser = std::make_unique<juce::FileChooser> (juce::String (title), juce::File(), list.joinIntoString (";"));
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [completion = std::move (completion)] (const juce::FileChooser& panel) {
        std::vector<std::filesystem::path> chosen;
        for (const auto& file : panel.getResults())
            chosen.emplace_back (file.getFullPathName().toStdString());
        // Cancelling leaves the list empty, so the completion can rely on at least one path.
        if (! chosen.empty())
            completion (std::move (chosen));
    });
}

void JuceFilePanel::presentSave (const FilePanelOptions& options, Completion completion)
{
    const bool packages = acceptsPackages (options);
    // The chooser's own overwrite warning covers names used exactly as typed; only a name extended
    // below needs a second question.
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    // Packages start where the program keeps its projects.
    const auto start = packages ? ProjectOpenPanel::initialFolder() : juce::File();

    chooser = std::make_unique<juce::FileChooser> (juce::String (options.title), start, patterns (options));
    chooser->launchAsync (flags, [packages, completion = std::move (completion)] (const juce::FileChooser& panel) {
        auto chosen = chosenPath (panel);
        // Three cases finish here: files other than packages, with no extension added, a cancelled
        // panel, which passes on none, and a package name that is already complete.
        if (! packages || ! chosen.has_value() || hasPackageExtension (*chosen))
        {
            completion (std::move (chosen));
            return;
        }
        // The chooser asked about the name as typed; the package is saved under the name with the
        // extension, which may be taken.
        *chosen += packageExtension.toStdString();
        // With an error code, exists() reports a failed check through it instead of throwing out
        // of the chooser's callback.
        std::error_code error;
        if (! std::filesystem::exists (*chosen, error))
            completion (std::move (chosen));
        else
            confirmReplacing (*chosen, std::move (completion));
    });
}

} // namespace qv
