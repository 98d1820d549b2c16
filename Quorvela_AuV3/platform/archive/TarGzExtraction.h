#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qv {

// An archive that cannot be unpacked, or holds an entry that is refused: the entry's path (as
// the archive spells it) and the reason.
class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How much one archive may unpack to. A plain value.
struct ExtractionLimits
{
    std::uint64_t maxEntryBytes = 1024ull * 1024ull * 1024ull;
    std::uint64_t maxTotalBytes = 2048ull * 1024ull * 1024ull;
    std::size_t maxEntries = 100'000;
};

// Unpacks a gzip-compressed tar archive into the folder, in process. Refused, with an
// ArchiveError, before anything of the entry is written: an absolute path, a ".." component, a
// hard link, a device, FIFO or socket, a symbolic link whose target is absolute or leads out of
// the folder, an entry written through a link, a second entry of one path, and an entry or a
// total beyond the limits. Every link is checked again once all is written, through the links it
// meets, so a chain of links cannot lead out either. Files keep their permission bits less
// set-user-ID, set-group-ID and the umask; owners and extended attributes are not restored.
// What was written before a refusal stays in the folder, which the caller owns and removes. The
// folder must exist. Any thread.
void extractTarGz (const std::filesystem::path& archive, const std::filesystem::path& folder,
                   const ExtractionLimits& limits = {});

} // namespace qv
