#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The kinds of file a panel offers for choosing.
enum class FileContentType
{
    projectPackage, // a ".qvl" package: a folder shown and chosen as one document
    audio,          // an audio file the player can import
};

// What a panel shows: the window title and the types it accepts.
struct FilePanelOptions
{
    std::string title;
    std::vector<FileContentType> types;
};

// The platform's open and save panels. The program's own implementation opens project packages
// in a panel of its own, which shows a package as one item, and shows the desktop's file chooser
// for the rest; tests give one that answers at once. Called on the main thread; the completion
// runs on the main thread, once, with the chosen location or none when the user cancelled.
class FilePanel
{
public:
    using Completion = std::function<void (std::optional<std::filesystem::path>)>;

    virtual ~FilePanel() = default;

    // One existing item of the given types; does not block the caller.
    virtual void presentOpen (const FilePanelOptions& options, Completion completion) = 0;
    // A location to write to (it may exist); does not block the caller.
    virtual void presentSave (const FilePanelOptions& options, Completion completion) = 0;
};

} // namespace qv
