/*
 * Unpacks a gzip-compressed tar archive into an existing folder by passing entries from a
 * libarchive reader to a libarchive disk writer. An entry must get through the checks on its path,
 * type and declared size before its header is written, and its data is counted again block by
 * block as it is copied. Those checks work on the text of paths and link targets; a walk over the
 * finished folder then follows the links as the file system does. Refusals and libarchive failures
 * leave as an ArchiveError, and the two handles are freed by their owners on the way out.
 */
#include "platform/archive/TarGzExtraction.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

namespace qv {

namespace {

struct ReaderDeleter
{
    // Also closes the archive file if it is still open, so a throw in mid-archive needs no
    // clean-up of its own.
    void operator() (archive* reader) const noexcept { archive_read_free (reader); }
};
using ArchiveReader = std::unique_ptr<archive, ReaderDeleter>;

struct WriterDeleter
{
    // Freeing closes a writer that is still open, but the result is dropped here; extractTarGz
    // closes it explicitly to learn of a late failure.
    void operator() (archive* writer) const noexcept { archive_write_free (writer); }
};
using DiskWriter = std::unique_ptr<archive, WriterDeleter>;

// Nothing is written through a link or above the folder, nothing replaces what an earlier entry
// wrote; permission bits come from the archive less what the umask and the default rules drop
// (set-user-ID and set-group-ID). Absolute paths are ours: every entry is rewritten below the
// folder once its own path has been checked.
constexpr int diskFlags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE
                          | ARCHIVE_EXTRACT_TIME;

constexpr std::size_t readBlockBytes = 64 * 1024;

// Never returns, so the checks below use it as a guard and carry on with a value that has passed.
[[noreturn]] void refuse (std::string_view entry, const std::string& reason)
{
    throw ArchiveError ("the archive's entry \"" + std::string (entry) + "\" is refused: " + reason);
}

std::string describe (archive* handle, const char* fallback)
{
    // The text is null when the handle has recorded no message, and a std::string must not be made
    // from null.
    const char* text = archive_error_string (handle);
    return text != nullptr ? std::string (text) : std::string (fallback);
}

// The parts of a slash-separated path, without empty and "." parts.
std::vector<std::string_view> components (std::string_view path)
{
    // The parts are views into the caller's text and must not outlive it.
    std::vector<std::string_view> parts;
    while (! path.empty())
    {
        // Without a further slash this is npos, so substr takes the whole rest and the loop ends:
        // "a//./b" gives "a" and "b".
        const auto slash = path.find ('/');
        const auto part = path.substr (0, slash);
        if (! part.empty() && part != ".")
            parts.push_back (part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix (slash + 1);
    }
    return parts;
}

// The entry's path below the folder; refused when it is absolute or climbs.
std::filesystem::path relativeEntryPath (std::string_view name)
{
    if (name.empty())
        refuse (name, "it has no path");
    if (name.front() == '/')
        refuse (name, "absolute paths are not accepted");
    std::filesystem::path relative;
    for (const auto part : components (name))
    {
        // Refused even where it would stay inside, as in "a/../b", so the rebuilt path never needs
        // resolving.
        if (part == "..")
            refuse (name, "\"..\" is not accepted in a path");
        // Rebuilding from the parts gives each path one spelling: "./a//b" and "a/b" both become
        // "a/b", which the duplicate check in extractTarGz relies on.
        relative /= std::filesystem::path (part);
    }
    // Names such as "." and "./" end here, since all their parts were dropped.
    if (relative.empty())
        refuse (name, "it names the folder itself");
    return relative;
}

// A link's target, read from the link's own folder, must stay inside the extraction folder.
void checkLinkTarget (std::string_view name, const std::filesystem::path& link, const char* target)
{
    if (target == nullptr || *target == '\0')
        refuse (name, "the link has no target");
    const std::string_view text (target);
    if (text.front() == '/')
        refuse (name, "the link points to an absolute path");
    // The number of folders above the link: "a/b/link" has three parts, so depth starts at 2. The
    // target "../../x" then goes 1, 0, 1 and passes, while "../../../x" reaches -1 and is refused.
    auto depth = static_cast<long> (std::distance (link.begin(), link.end())) - 1;
    for (const auto part : components (text))
    {
        // Tested at each step and not just at the end: from the top folder "../a" goes to -1 and
        // back to 0, yet it has left the folder.
        depth += part == ".." ? -1 : 1;
        if (depth < 0)
            refuse (name, "the link points outside the folder");
    }
}

// Gives the reason for a refusal, worded for refuse, rather than the name of the type.
const char* typeName (mode_t type)
{
    switch (type)
    {
        case AE_IFCHR: return "character devices are not accepted";
        case AE_IFBLK: return "block devices are not accepted";
        case AE_IFIFO: return "FIFOs are not accepted";
        case AE_IFSOCK: return "sockets are not accepted";
        default: return "only files, folders and links are accepted";
    }
}

// Every link now on disk, followed through the links it meets, must end inside the folder.
void checkWrittenLinks (const std::filesystem::path& root)
{
    std::error_code error;
    // By default the iterator does not descend into linked folders, so a link back to a parent
    // cannot make the walk endless.
    for (auto it = std::filesystem::recursive_directory_iterator (root, error); ! error && it != std::filesystem::recursive_directory_iterator();
         it.increment (error))
    {
        if (! it->is_symlink (error))
            continue;
        // Resolving on disk catches what counting parts cannot: with "x/y" pointing to "..", a
        // link "z" to "x/y/.." counts as depth 1 but leads to the folder's parent.
        const auto resolved = std::filesystem::weakly_canonical (it->path(), error);
        if (error)
            refuse (it->path().lexically_relative (root).string(), "its link cannot be followed: " + error.message());
        // The root is canonical as well, so the two paths compare part by part. A link to the root
        // itself gives "." and passes.
        const auto inside = resolved.lexically_relative (root);
        if (inside.empty() || *inside.begin() == "..")
            refuse (it->path().lexically_relative (root).string(), "the link leads outside the folder");
    }
    // A listing error also ends the loop, and a folder walked only in part must not pass as
    // checked.
    if (error)
        throw ArchiveError ("the unpacked files cannot be listed: " + error.message());
}

// Copies one file's data. The total is the caller's and runs on across entries, while entryBytes
// starts afresh for each.
void copyData (archive* reader, archive* writer, std::string_view name, std::uint64_t& total, const ExtractionLimits& limits)
{
    std::uint64_t entryBytes = 0;
    for (;;)
    {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        // The block belongs to the reader and lasts only until the next read, so it is written
        // before the loop goes round.
        const auto status = archive_read_data_block (reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return;
        if (status < ARCHIVE_WARN)
            throw ArchiveError ("the archive cannot be read at \"" + std::string (name) + "\": " + describe (reader, "read error"));
        // Both counts are tested before the write, so the block that crosses a limit does not
        // reach the disk.
        entryBytes += size;
        total += size;
        if (entryBytes > limits.maxEntryBytes)
            refuse (name, "it is larger than " + std::to_string (limits.maxEntryBytes) + " bytes");
        if (total > limits.maxTotalBytes)
            refuse (name, "the archive unpacks to more than " + std::to_string (limits.maxTotalBytes) + " bytes");
        if (archive_write_data_block (writer, block, size, offset) < ARCHIVE_WARN)
            throw ArchiveError ("\"" + std::string (name) + "\" cannot be written: " + describe (writer, "write error"));
    }
}

} // namespace

void extractTarGz (const std::filesystem::path& archivePath, const std::filesystem::path& folder, const ExtractionLimits& limits)
{
    // Without links in the folder's own path, so that the secure writer's link check meets only
    // the links the archive makes.
    std::error_code folderError;
    const auto root = std::filesystem::canonical (folder, folderError);
    if (folderError)
        throw ArchiveError ("the folder " + folder.string() + " cannot be used: " + folderError.message());

    ArchiveReader reader (archive_read_new());
    DiskWriter writer (archive_write_disk_new());
    if (reader == nullptr || writer == nullptr)
        throw ArchiveError ("out of memory");
    // Only these two are switched on, so libarchive does not try its other formats and filters on
    // the file.
    archive_read_support_format_tar (reader.get());
    archive_read_support_filter_gzip (reader.get());
    archive_write_disk_set_options (writer.get(), diskFlags);

    if (archive_read_open_filename (reader.get(), archivePath.c_str(), readBlockBytes) != ARCHIVE_OK)
        throw ArchiveError ("the package is not a gzip-compressed tar archive: " + describe (reader.get(), "cannot open it"));

    std::set<std::filesystem::path> written;
    std::size_t entries = 0;
    std::uint64_t declaredTotal = 0;
    std::uint64_t writtenTotal = 0;
    for (;;)
    {
        archive_entry* entry = nullptr;
        const auto status = archive_read_next_header (reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw ArchiveError ("the package is not a gzip-compressed tar archive: " + describe (reader.get(), "bad header"));

        // A copy: the entry's own path is rewritten below.
        const char* rawName = archive_entry_pathname (entry);
        const std::string name = rawName != nullptr ? rawName : "";
        // Folders and links count as well. Counting before the comparison lets exactly maxEntries
        // entries through.
        if (++entries > limits.maxEntries)
            refuse (name, "the archive holds more than " + std::to_string (limits.maxEntries) + " entries");
        const auto relative = relativeEntryPath (name);
        if (! written.insert (relative).second)
            refuse (name, "an earlier entry has the same path");

        // Tested apart from the type, because a hard link is marked by its target and can carry
        // the type of a regular file.
        if (archive_entry_hardlink (entry) != nullptr)
            refuse (name, "hard links are not accepted");
        const auto type = archive_entry_filetype (entry);
        if (type == AE_IFLNK)
            checkLinkTarget (name, relative, archive_entry_symlink (entry));
        else if (type != AE_IFREG && type != AE_IFDIR)
            refuse (name, typeName (type));
        // A declared size lets a file that is too large be refused before it is created; copyData
        // still counts, since the size may not be set.
        if (type == AE_IFREG && archive_entry_size_is_set (entry) != 0)
        {
            // A negative size becomes 0 before the cast, which would otherwise turn -1 into the
            // largest 64-bit number.
            const auto declared = static_cast<std::uint64_t> (std::max<la_int64_t> (0, archive_entry_size (entry)));
            if (declared > limits.maxEntryBytes)
                refuse (name, "it is larger than " + std::to_string (limits.maxEntryBytes) + " bytes");
            declaredTotal += declared;
            if (declaredTotal > limits.maxTotalBytes)
                refuse (name, "the archive unpacks to more than " + std::to_string (limits.maxTotalBytes) + " bytes");
        }

        // Built on the canonical root, so the result does not depend on the working directory. A
        // link's target stays as the archive spells it.
        const auto destination = (root / relative).string();
        archive_entry_copy_pathname (entry, destination.c_str());
        if (archive_write_header (writer.get(), entry) < ARCHIVE_WARN)
            refuse (name, describe (writer.get(), "it cannot be written"));
        if (type == AE_IFREG)
            copyData (reader.get(), writer.get(), name, writtenTotal, limits);
        if (archive_write_finish_entry (writer.get()) < ARCHIVE_WARN)
            refuse (name, describe (writer.get(), "it cannot be written"));
    }

    // Folder permissions and times are set last, once their content is in.
    if (archive_write_close (writer.get()) != ARCHIVE_OK)
        throw ArchiveError ("the unpacked files cannot be finished: " + describe (writer.get(), "write error"));
    // Runs after the close, when all links are in place and can be followed through each other. It
    // can refuse the result but removes nothing.
    checkWrittenLinks (root);
}

} // namespace qv
