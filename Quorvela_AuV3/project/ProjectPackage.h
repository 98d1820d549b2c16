#pragma once

#include "platform/Result.h"
#include "platform/coding/Json.h"
#include "platform/files/ItemReplacement.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

class Project;

// The content type of a project package: a folder shown and chosen as one document.
struct ProjectContentType
{
    std::string_view identifier;
    std::string_view fileExtension; // without the dot
};

// "com.tessellumStudio.quorvela", extension "qvl"; the only type the project panels accept.
const ProjectContentType& projectPackageType() noexcept;

// An item of a package held in memory: a regular file with its contents and preferred file
// name, or a folder with its entries by name. Nothing of it is on disk.
struct FileWrapper
{
    std::string preferredFileName;
    std::optional<std::string> contents;       // set for a regular file
    std::map<std::string, FileWrapper> entries; // a folder's items

    static FileWrapper regularFile (std::string contents, std::string preferredFileName);
    static FileWrapper directory (std::map<std::string, FileWrapper> entries);

    bool isRegularFile() const noexcept { return contents.has_value(); }
};

// The package of a project: the entry "project" holding the compact JSON of the project (file
// name "project.json") and the empty folder "shaders". Throws EncodingError when the project
// cannot be encoded (a number that is not finite, text that is not UTF-8).
FileWrapper fileWrapper (const Project& project);
// The same package around a record already encoded.
FileWrapper projectPackageWrapper (std::string_view compactProjectJSON);
// The compact text of a project, or of a record already encoded; EncodingError as above.
std::string compactProjectJSON (const Project& project);
std::string compactJSONText (const Json& record);

// The steps of a package write that a test can interrupt: a hook that throws stops the write
// there, as a crash would at that moment.
enum class PackageWriteStep
{
    newPackageWritten,    // the new package is complete in its temporary folder
    oldPackageMovedAside, // only where the folders cannot be swapped in one step: nothing is at the path
    newPackageInPlace,    // the new package is at the path; the old one waits to be removed
};
using PackageWriteHook = std::function<void (PackageWriteStep)>;

// Writes the package to the path, replacing whatever is there so that the path holds either
// the old item or the new package, never a mix and never nothing: the new package goes to a
// temporary sibling (its files and folders flushed to disk) and swaps places with the old item
// in one step, after which the old one is removed. Where the file system cannot swap, the old
// item is moved aside under a name of its own, the new one renamed in and the old one removed;
// a crash in between is undone by recoverReplacement, which the write itself also runs first.
// On any failure the old item is put back and FileError (or the hook's exception) is thrown.
// The hook and the method are for tests.
void writePackage (const FileWrapper& package, const std::filesystem::path& path,
                   const PackageWriteHook& hook = {}, SwapMethod method = SwapMethod::exchangeWhenSupported);

// Why a package could not be read.
struct PackageReadError
{
    enum class Kind
    {
        malformed,   // no readable folder with a regular file "project"
        undecodable, // the "project" entry holds no readable project record
    };

    Kind kind = Kind::malformed;
    std::string message;
};

// What reading a package gave: the project (never null), or why there is none.
using PackageReadResult = Result<std::shared_ptr<Project>, PackageReadError>;

// The project in the package, read whole and at once. Prints nothing. A record of an online
// shader writes its files through the caller's shader file scope, or into the user tree's
// shader folders when the caller has none.
PackageReadResult readProjectPackageChecked (const std::filesystem::path& path);

// The project in the package, or null: a malformed package prints "ERROR INIT", a record that
// does not decode gives null without a line.
std::shared_ptr<Project> readProjectPackage (const std::filesystem::path& path);

// The package adapted as a document: reading fails after "ERROR INIT" with typeMismatch
// "NOT WORKING" (type Project, empty coding path) when the package is malformed, and passes
// a decoding error on.
struct Quorvela_LiveDocument
{
    std::shared_ptr<Project> project;

    static Quorvela_LiveDocument read (const std::filesystem::path& package);
    // A new project over the same save info and track objects, for writing.
    std::shared_ptr<Project> snapshot() const;
    static FileWrapper fileWrapper (const Project& snapshot);
};

// A project stored as one flat JSON file.
struct ProjectDocument
{
    std::shared_ptr<Project> document;

    // Throws FileError for a file that cannot be read, DocumentReadError for an item with no
    // regular-file contents (a package folder) and DecodingError for a record that does not decode.
    static ProjectDocument read (const std::filesystem::path& file);
    std::shared_ptr<Project> snapshot() const { return document; }
    // One regular file holding the compact JSON of the project.
    static FileWrapper fileWrapper (const Project& snapshot);
};

// An item that is not in the form its reader expects.
class DocumentReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace qv
