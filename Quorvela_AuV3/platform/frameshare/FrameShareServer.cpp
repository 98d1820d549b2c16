/*
 * Publishes frames into a mapped file that other processes read without taking a lock. The
 * constructor picks a free name and puts a header-only segment in the folder; publish() replaces
 * it through growTo() whenever a frame does not fit, then writes into the slot readers are not
 * being sent to. Each slot carries a sequence that is odd during a write, and the header's latest
 * field is stored last to point readers at the finished slot. Frame numbers are counted in the
 * object, so they run on across segments.
 */
#include "platform/frameshare/FrameShareServer.h"

#include "platform/frameshare/FrameShareError.h"
#include "platform/frameshare/SegmentLayout.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

using namespace frameshare;

namespace {

SegmentHeader& headerOf (const Mapping& mapping)
{
    return *reinterpret_cast<SegmentHeader*> (mapping.data());
}

// Unique among the servers of every process: the process id, a per-process counter and a random
// part, in the characters the directory accepts.
std::string makeServerId()
{
    static std::atomic<std::uint64_t> counter { 0 };
    std::random_device device;
    char text[64];
    // With a 64-bit long this is at most 16 + 1 + 16 + 1 + 16 = 50 characters, within both the
    // buffer and the directory's limit of 64. Process 4660 starts its first id with "1234-0-".
    std::snprintf (text, sizeof (text), "%lx-%llx-%08x%08x", static_cast<unsigned long> (::getpid()),
                   static_cast<unsigned long long> (counter.fetch_add (1)), device(), device());
    return text;
}

// Takes the lowest free number from 2 up: with "Cam" and "Cam 3" live, a request for "Cam" gives
// "Cam 2". The answer holds only while the caller keeps the folder lock.
std::string freeName (std::string_view requested, const std::vector<FrameShareServerInfo>& live)
{
    std::set<std::string, std::less<>> taken;
    for (const auto& server : live)
        taken.insert (server.name);
    if (! taken.contains (requested))
        return std::string (requested);
    for (int number = 2;; ++number)
    {
        auto candidate = std::string (requested) + " " + std::to_string (number);
        if (! taken.contains (candidate))
            return candidate;
    }
}

void renameInto (const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename (from.c_str(), to.c_str()) != 0)
    {
        // Saved first, because unlink may overwrite errno before the message is built.
        const int error = errno;
        ::unlink (from.c_str());
        throw FrameShareError (systemFailure ("Cannot publish frame segment", to, error));
    }
}

} // namespace

FrameShareServer::FrameShareServer (std::string_view requestedName, const FrameShareDirectory& folder)
    : directory (folder), serverId (makeServerId())
{
    if (! isValidServerName (requestedName))
        throw FrameShareError ("Unusable frame server name \"" + std::string (requestedName) + "\"");

    std::error_code error;
    std::filesystem::create_directories (directory.folder(), error);
    if (error)
        throw FrameShareError (systemFailure ("Cannot make frame server folder", directory.folder(), error.value()));
    ::chmod (directory.folder().c_str(), 0700);

    path = directory.segmentPath (serverId);

    // Choosing the name and putting the segment in place happen under the folder's lock, so two
    // servers starting at once never take the same name.
    auto lock = openFile (directory.lockPath(), O_RDWR | O_CREAT);
    lockExclusively (lock.get(), directory.lockPath());

    auto live = directory.listLocked();
    serverName = freeName (requestedName, live);
    // The added number can push a name that just fitted over the limit, and makeSegment() copies
    // the name into a fixed field without checking it again.
    if (! isValidServerName (serverName))
        throw FrameShareError ("Unusable frame server name \"" + serverName + "\"");

    std::filesystem::path temporary;
    // Needs serverName to be set already, as it goes into the header. With slots of 0 bytes, the
    // first publish() is certain to call growTo().
    segment = makeSegment (0, temporary);
    renameInto (temporary, path);
}

FrameShareServer::~FrameShareServer()
{
    // Gone from the folder first; the lock goes with the descriptor after that.
    ::unlink (path.c_str());
}

FrameShareServer::Segment FrameShareServer::makeSegment (std::uint64_t slotBytes, std::filesystem::path& temporary) const
{
    // The leading dot and the ".new" ending keep listings from taking this file for a segment
    // before it is renamed.
    temporary = directory.folder() / ("." + serverId + ".new");
    ::unlink (temporary.c_str());

    Segment made;
    made.file = openFile (temporary, O_RDWR | O_CREAT | O_EXCL);
    made.slotBytes = slotBytes;
    try
    {
        // The lock is taken before the file gets its public name; a listing that met it unlocked
        // would treat the server as dead and remove it.
        if (! tryLockExclusively (made.file.get()))
            throw FrameShareError (systemFailure ("Cannot lock", temporary, errno));
        const auto total = headerBytes + slotCount * slotBytes;
        // The file was just created, so the extended part reads as zeros, and slot sequences and
        // frame numbers start at 0 without being written here.
        if (::ftruncate (made.file.get(), static_cast<off_t> (total)) != 0)
            throw FrameShareError (systemFailure ("Cannot size frame segment", temporary, errno));
        made.mapping = Mapping::map (made.file.get(), total, true);
    }
    catch (...)
    {
        ::unlink (temporary.c_str());
        throw;
    }

    auto& header = headerOf (made.mapping);
    header.magic = segmentMagic;
    header.version = segmentVersion;
    header.headerSize = headerBytes;
    header.slotBytes = slotBytes;
    header.slots = slotCount;
    header.retired = 0;
    header.latest = 0;
    std::memcpy (header.name, serverName.data(), serverName.size());
    header.name[serverName.size()] = '\0';
    return made;
}

// If a step throws, `segment` is still the old one and stays in use, since it is replaced only at
// the end.
void FrameShareServer::growTo (std::uint64_t slotBytes)
{
    std::filesystem::path temporary;
    auto larger = makeSegment (slotBytes, temporary);

    auto lock = openFile (directory.lockPath(), O_RDWR | O_CREAT);
    lockExclusively (lock.get(), directory.lockPath());
    // Must precede the retired mark: a reader that saw the mark earlier would reopen the path and
    // get the old segment again.
    renameInto (temporary, path);

    // Readers still on the old segment see it retired and open the path again.
    shared (headerOf (segment.mapping).retired).store (1, std::memory_order_release);
    // Unmaps the old segment, so nothing may write to it after this. Readers that still have it
    // mapped keep their own mapping.
    segment = std::move (larger);
}

void FrameShareServer::publish (std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels, RowOrder order)
{
    if (! isValidFrameSize (width, height))
        throw std::invalid_argument ("Frame size " + std::to_string (width) + " x " + std::to_string (height)
                                     + " is outside 1...8192 per side");
    const auto bytes = std::uint64_t (width) * height * bytesPerPixel;
    if (pixels.size() != bytes)
        throw std::invalid_argument ("Frame pixels are " + std::to_string (pixels.size()) + " bytes, not "
                                     + std::to_string (bytes));

    // A new segment starts at slot 0. Otherwise the low bit of latest names the slot of the newest
    // frame and the other one is taken: latest 5 is frame 2 in slot 1, so frame 3 goes to slot 0
    // and latest becomes 6.
    std::uint32_t slot = 0;
    if (bytes > segment.slotBytes)
        growTo (bytes);
    else if (published != 0)
        slot = std::uint32_t (shared (headerOf (segment.mapping).latest).load (std::memory_order_relaxed) & 1) ^ 1;

    writeFrame (segment, slot, width, height, pixels, order);
}

void FrameShareServer::writeFrame (Segment& target, std::uint32_t slot, std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> pixels, RowOrder order)
{
    auto& header = headerOf (target.mapping);
    auto& meta = header.slot[slot];
    auto* destination = reinterpret_cast<std::uint8_t*> (target.mapping.data() + headerBytes + slot * target.slotBytes);

    // An even sequence means the slot is at rest. A write takes it from 4 to 5 and then to 6, so a
    // reader that finds it odd, or changed after reading, knows its copy may be mixed.
    const auto sequence = shared (meta.sequence).load (std::memory_order_relaxed);
    shared (meta.sequence).store (sequence + 1, std::memory_order_relaxed);
    // Orders the odd sequence ahead of the writes below; otherwise a reader could meet new pixels
    // under the old even number.
    std::atomic_thread_fence (std::memory_order_release);

    const std::size_t rowBytes = std::size_t (width) * bytesPerPixel;
    // Slots hold the top row first, so bottom-first input is flipped: with height 3, source row 2
    // lands in row 0.
    if (order == RowOrder::topFirst)
        std::memcpy (destination, pixels.data(), pixels.size());
    else
        for (std::size_t row = 0; row < height; ++row)
            std::memcpy (destination + row * rowBytes, pixels.data() + (height - 1 - row) * rowBytes, rowBytes);

    const auto number = published + 1;
    shared (meta.width).store (width, std::memory_order_relaxed);
    shared (meta.height).store (height, std::memory_order_relaxed);
    shared (meta.frameNumber).store (number, std::memory_order_relaxed);
    shared (meta.sequence).store (sequence + 2, std::memory_order_release);
    // Stored after the slot is complete, with release order, so a reader that loads this value
    // with acquire order also sees the finished slot.
    shared (header.latest).store ((number << 1) | slot, std::memory_order_release);
    published = number;
}

} // namespace qv
