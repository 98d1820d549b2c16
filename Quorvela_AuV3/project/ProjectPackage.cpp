/*
 * Turns a project into a folder package on disk and reads it back. For writing, the project
 * becomes compact JSON, then a tree of FileWrapper values, which writePackage builds beside the
 * target and swaps into place, telling an optional hook about each stage. For reading, the
 * package's shape is checked before its project entry is decoded. The checked reader returns most
 * failures as a kind and a message, while the document types throw theirs.
 */
#include "project/ProjectPackage.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/Json.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/FileWriting.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view projectEntryName = "project";
constexpr std::string_view projectFileName = "project.json";
constexpr std::string_view shadersEntryName = "shaders";

//==============================================================================
// Writing to disk.

bool isOneComponent (const std::string& name)
{
    // A slash or ".." would lead out of the package folder, and a NUL would cut the path short
    // once it is passed as a C string.
    return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos
           && name.find ('\0') == std::string::npos;
}

// The item at a path that does not exist yet; a folder is made with O_EXCL semantics.
void writeItem (const FileWrapper& item, const fs::path& path)
{
    if (item.isRegularFile())
    {
        writeNewFile (path, *item.contents);
        return;
    }
    if (::mkdir (path.c_str(), 0777) != 0)
        throw FileError ("create the folder", path, errno);
    for (const auto& [name, entry] : item.entries)
    {
        // Names are checked as the loop reaches them, so earlier entries may already be on disk
        // when this throws; writePackage's ScratchItem clears them away.
        if (! isOneComponent (name))
            throw FileError ("write an entry named \"" + name + "\" into", path, EINVAL);
        writeItem (entry, path / name);
    }
    // Comes after the loop so that the sync covers the names just created in this folder. Nested
    // folders sync themselves in the recursion, and writePackage syncs the parent.
    syncFolder (path);
}

PackageWriteStep packageStep (ReplacementStep step)
{
    return step == ReplacementStep::oldItemMovedAside ? PackageWriteStep::oldPackageMovedAside
                                                      : PackageWriteStep::newPackageInPlace;
}

// Removes whatever is at its path when it goes: the new package of a write that failed, or
// nothing once the package took its place.
class ScratchItem
{
public:
    explicit ScratchItem (fs::path item) : path (std::move (item)) {}
    ~ScratchItem()
    {
        // The error is swallowed because this may run while an exception unwinds, where a second
        // throw would end the program.
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }
    // A copy would remove the item when it went out of scope, while the original still needed it.
    ScratchItem (const ScratchItem&) = delete;
    ScratchItem& operator= (const ScratchItem&) = delete;

    const fs::path path;
};

//==============================================================================
// Reading.

std::string describeDecodingFailure (const std::exception& error)
{
    // A DecodingError has a fuller description than what(), so it is looked for first; other
    // exceptions fall back to what().
    if (const auto* decoding = dynamic_cast<const DecodingError*> (&error))
        return decoding->describe();
    return error.what();
}

PackageReadResult failed (PackageReadError::Kind kind, std::string message)
{
    return failure (PackageReadError { kind, std::move (message) });
}

} // namespace

const ProjectContentType& projectPackageType() noexcept
{
    // The extension has no leading dot, so code comparing it with a path's extension() must add
    // one.
    static constexpr ProjectContentType type { "com.tessellumStudio.quorvela", "qvl" };
    return type;
}

FileWrapper FileWrapper::regularFile (std::string contents, std::string preferredFileName)
{
    FileWrapper file;
    file.preferredFileName = std::move (preferredFileName);
    file.contents = std::move (contents);
    return file;
}

FileWrapper FileWrapper::directory (std::map<std::string, FileWrapper> entries)
{
    FileWrapper folder;
    folder.entries = std::move (entries);
    return folder;
}

std::string compactJSONText (const Json& record)
{
    return compactJson (record);
}

std::string compactProjectJSON (const Project& project)
{
    return compactJson (toJson (project));
}

FileWrapper projectPackageWrapper (std::string_view compactProjectJSON)
{
    std::map<std::string, FileWrapper> entries;
    // The map key is the name on disk, so the package holds "project"; writeItem does not use the
    // preferred name "project.json".
    entries.emplace (projectEntryName, FileWrapper::regularFile (std::string (compactProjectJSON), std::string (projectFileName)));
    // An empty folder still reaches the disk, since writeItem makes the folder before looping over
    // its entries.
    entries.emplace (shadersEntryName, FileWrapper::directory ({}));
    return FileWrapper::directory (std::move (entries));
}

FileWrapper fileWrapper (const Project& project)
{
    return projectPackageWrapper (compactProjectJSON (project));
}

void writePackage (const FileWrapper& package, const fs::path& path, const PackageWriteHook& hook, SwapMethod method)
{
    // A bare name such as "demo.qvl" has an empty parent; as "./demo.qvl" its folder is ".", which
    // can be created and synced.
    const auto target = path.has_parent_path() ? path : fs::path (".") / path;
    const auto folder = target.parent_path();
    std::error_code error;
    fs::create_directories (folder, error);
    if (error)
        throw FileError ("create the folder", folder, error.value());

    // What an interrupted write left is undone first, so that the old package is at the path and
    // its aside name is free. Should that fail, the write below fails with its own reason.
    (void) recoverReplacement (target);

    // Declared before the writing starts, so a package left half written by an exception is
    // removed on the way out.
    ScratchItem fresh (replacementSibling (target));
    writeItem (package, fresh.path);
    // The new package is synced before the old one is touched. A hook that throws at the next step
    // therefore leaves the old package in place, and only the new one is dropped.
    syncFolder (folder);
    if (hook)
        hook (PackageWriteStep::newPackageWritten);

    replaceWithSibling (fresh.path, target, [&hook] (ReplacementStep step) {
        if (hook)
            hook (packageStep (step));
    }, method);
}

PackageReadResult readProjectPackageChecked (const fs::path& path)
{
    using Kind = PackageReadError::Kind;
    std::error_code error;
    // A missing path also ends up here, since is_directory is false for it.
    if (! fs::is_directory (path, error))
        return failed (Kind::malformed, "\"" + path.string() + "\" is no project package.");

    const auto entry = path / projectEntryName;
    if (! fs::is_regular_file (entry, error))
        return failed (Kind::malformed, "The package \"" + path.string() + "\" holds no project.");

    const JsonLimits limits;
    const auto bytes = fs::file_size (entry, error);
    if (error)
        return failed (Kind::malformed, "Could not read \"" + entry.string() + "\": " + error.message());
    // Checked before the file is read, so an oversized project is never loaded into memory. A file
    // of exactly maxBytes still passes.
    if (bytes > limits.maxBytes)
        return failed (Kind::undecodable, "The project in \"" + path.string() + "\" is larger than "
                                              + std::to_string (limits.maxBytes) + " bytes.");

    std::string text;
    try
    {
        text = readWholeFile (entry);
    }
    catch (const FileError& readError)
    {
        return failed (Kind::malformed, readError.what());
    }

    try
    {
        return decodeJsonText<std::shared_ptr<Project>> (text);
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory says nothing about the file, so it must not be reported as
        // undecodable.
        throw;
    }
    catch (const std::exception& decodeError)
    {
        return failed (Kind::undecodable, describeDecodingFailure (decodeError));
    }
}

std::shared_ptr<Project> readProjectPackage (const fs::path& path)
{
    auto result = readProjectPackageChecked (path);
    // Only a malformed package is logged here; an undecodable one gives null without a console
    // line.
    if (! result && result.error().kind == PackageReadError::Kind::malformed)
        consoleLine ("ERROR INIT");
    return result ? std::move (result).value() : nullptr;
}

//==============================================================================
// Documents.

Quorvela_LiveDocument Quorvela_LiveDocument::read (const fs::path& package)
{
    std::error_code error;
    const auto entry = package / projectEntryName;
    if (! fs::is_directory (package, error) || ! fs::is_regular_file (entry, error))
    {
        consoleLine ("ERROR INIT");
        throw DecodingError::typeMismatch (CodingPath(), "NOT WORKING");
    }
    std::string text;
    try
    {
        text = readWholeFile (entry);
    }
    catch (const FileError&)
    {
        consoleLine ("ERROR INIT");
        throw DecodingError::typeMismatch (CodingPath(), "NOT WORKING");
    }
    // Decoding errors leave as they were thrown, unlike in readProjectPackageChecked, so the
    // caller sees the original exception.
    return { decodeJsonText<std::shared_ptr<Project>> (text) };
}

std::shared_ptr<Project> Quorvela_LiveDocument::snapshot() const
{
    return Project::copying (*project);
}

FileWrapper Quorvela_LiveDocument::fileWrapper (const Project& snapshot)
{
    // The qualifier is needed: inside the class the plain name finds this member first, which
    // would call itself.
    return qv::fileWrapper (snapshot);
}

ProjectDocument ProjectDocument::read (const fs::path& file)
{
    std::error_code error;
    // This document is a single JSON file, so a folder, including a project package, is refused.
    if (fs::is_directory (file, error))
        throw DocumentReadError ("The file \"" + file.filename().string()
                                 + "\" couldn't be opened because it isn't in the correct format.");
    const auto bytes = fs::file_size (file, error);
    // On failure file_size returns the largest possible value, so the error is tested first;
    // otherwise an unreadable file would be called too large. Such a file goes on to readWholeFile
    // instead.
    if (! error && bytes > JsonLimits {}.maxBytes)
        throw DocumentReadError ("The file \"" + file.filename().string() + "\" is too large to be a project.");
    return { decodeJsonText<std::shared_ptr<Project>> (readWholeFile (file)) };
}

FileWrapper ProjectDocument::fileWrapper (const Project& snapshot)
{
    // The same JSON text that a package keeps in its "project" entry, here as a plain file without
    // the folder around it.
    return FileWrapper::regularFile (compactProjectJSON (snapshot), "project.json");
}

} // namespace qv
