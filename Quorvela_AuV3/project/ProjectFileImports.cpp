#include "project/ProjectFileManager.h"

#include "platform/Console.h"
#include "platform/coding/Uuid.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/NoReplaceRename.h"
#include "project/SafeFileName.h"
#include "render/wrapper/UserShaderFolders.h"

#include <cstdio>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view writeFailure = "ERROR WRITING TO FILE";
// The name a text file gets when the one asked for reduces to nothing.
constexpr std::string_view fallbackTextFileName = "untitled";
// Names taken by other writers between the choice of a free name and the rename, before the
// import gives up.
constexpr int maxRenameAttempts = 64;

void printCopyFailure (const fs::path& source, const fs::path& destination, const std::string& reason)
{
    consoleLine ("Cannot copy item at " + source.string() + " to " + destination.string() + ": " + reason);
}

// The copy lands beside its destination under a hidden name first, so a copy that fails half
// way leaves nothing under a real name.
fs::path temporarySibling (const fs::path& folder)
{
    return folder / (".import-" + Uuid::random().toString() + ".tmp");
}

} // namespace

std::optional<fs::path> ProjectFileManager::copyIntoFolder (const fs::path& file, FolderKind kind)
{
    const auto name = file.filename();
    const auto folder = urlForKind (kind);
    const auto intended = (folder ? *folder : documentsRoot (kind == FolderKind::vortelle) / folderName (kind)) / name;
    if (! folder.has_value())
    {
        printCopyFailure (file, intended, folder.error());
        return std::nullopt;
    }
    if (name.empty() || name == "." || name == "..")
    {
        printCopyFailure (file, intended, "the source names no file");
        return std::nullopt;
    }

    std::error_code error;
    if (! fs::is_regular_file (file, error))
    {
        printCopyFailure (file, intended, error ? error.message() : "the source is not a file");
        return std::nullopt;
    }

    // A file picked from the folder itself is already imported; copying it over itself would
    // only risk it.
    if (fs::equivalent (file, intended, error))
        return intended;

    const auto temporary = temporarySibling (*folder);
    if (! fs::copy_file (file, temporary, fs::copy_options::none, error))
    {
        printCopyFailure (file, intended, error.message());
        removeItemQuietly (temporary);
        return std::nullopt;
    }

    // An existing file of the same name is another file: it stays, and the import takes the
    // first free variant of the name.
    auto destination = intended;
    for (int attempt = 0; attempt < maxRenameAttempts; ++attempt)
    {
        destination = uniqueFileURL (intended);
        error = renameWithoutReplacing (temporary, destination);
        if (! error)
            return destination;
        if (error != std::errc::file_exists)
            break;
    }
    printCopyFailure (file, destination, error.message());
    removeItemQuietly (temporary);
    return std::nullopt;
}

void ProjectFileManager::presentOpenPanel (FilePanel& panel, std::vector<FileContentType> types,
                                           std::function<void (const fs::path&)> pickHandler)
{
    panel.presentOpen ({ {}, std::move (types) }, [handler = std::move (pickHandler)] (std::optional<fs::path> chosen)
    {
        if (chosen.has_value() && handler)
            handler (*chosen);
    });
}

std::optional<fs::path> ProjectFileManager::writeTextFile (std::string_view text, std::string_view fileName,
                                                          FolderKind kind)
{
    const auto folder = urlForKind (kind);
    if (! folder.has_value())
    {
        consoleLine (std::string (writeFailure) + " " + folder.error());
        return std::nullopt;
    }

    // The name comes from outside text: it stays one file directly inside the folder.
    const auto file = *folder / safeFileName (fileName, fallbackTextFileName);
    try
    {
        writeFileAtomically (file, text);
        return file;
    }
    catch (const std::exception& failure)
    {
        consoleLine (std::string (writeFailure) + " " + failure.what());
        return std::nullopt;
    }
}

std::optional<std::string> ProjectFileManager::writeShaderFiles (const ISFShaderResponse& shader, bool temporary)
{
    // The same writer every record reader reaches, so the folders cannot drift apart.
    static_assert (folderName (FolderKind::shaders) == UserShaderFolders::shadersFolderName);
    static_assert (folderName (FolderKind::shadersTemp) == UserShaderFolders::temporaryFolderName);

    const auto fragmentFile = UserShaderFolders::shared().writeShaderFiles (shader, temporary);
    if (! fragmentFile.has_value())
        return std::nullopt;
    return fragmentFile->string();
}

} // namespace qv
