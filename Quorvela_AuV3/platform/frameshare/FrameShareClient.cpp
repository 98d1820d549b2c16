#include "platform/frameshare/FrameShareClient.h"

#include "platform/frameshare/FrameShareError.h"
#include "platform/frameshare/SegmentLayout.h"

#include <atomic>
#include <cstring>

#include <fcntl.h>

namespace qv {

using namespace frameshare;

namespace {

SegmentHeader& headerOf (const Mapping& mapping)
{
    return *reinterpret_cast<SegmentHeader*> (mapping.data());
}

} // namespace

FrameShareClient::FrameShareClient (std::string_view serverId, const FrameShareDirectory& directory)
    : path (directory.segmentPath (serverId)), id (serverId)
{
    open();
}

FrameShareClient FrameShareClient::connectByName (std::string_view name, const FrameShareDirectory& directory)
{
    const auto server = directory.find (name);
    if (! server)
        throw FrameShareError ("No frame server is named \"" + std::string (name) + "\"");
    return FrameShareClient (server->id, directory);
}

void FrameShareClient::open()
{
    auto opened = openFile (path, O_RDONLY | O_NOFOLLOW);
    const auto size = fileSize (opened.get(), path);
    if (size < sizeof (SegmentHeader))
        throw FrameShareError ("Invalid frame segment: " + std::to_string (size) + " bytes is too short");

    auto headerOnly = Mapping::map (opened.get(), sizeof (SegmentHeader), false);
    auto checked = validateHeader (headerOf (headerOnly), size);

    auto whole = Mapping::map (opened.get(), checked.totalBytes(), false);
    // The mapped header must still describe the layout just checked.
    if (headerOf (whole).slotBytes != checked.slotBytes)
        throw FrameShareError ("Invalid frame segment: its layout changed while it was opened");

    // Only a segment that passed every check replaces the one in use.
    file = std::move (opened);
    mapping = std::move (whole);
    layout = std::move (checked);
}

bool FrameShareClient::serverAlive() const
{
    auto probe = openFile (path, O_RDONLY | O_NOFOLLOW);
    return ! tryLockExclusively (probe.get());
}

FrameShareClient::PendingRead FrameShareClient::beginRead()
{
    PendingRead pending;
    if (shared (headerOf (mapping).retired).load (std::memory_order_acquire) != 0)
    {
        // The server moved to a larger segment; the old one keeps no newer frame.
        try
        {
            open();
        }
        catch (const FrameShareError&)
        {
            if (! std::filesystem::exists (path))
                return pending;
            throw;
        }
    }

    // A file cut short after it was mapped would fault on reading; refuse it instead.
    if (fileSize (file.get(), path) < layout.totalBytes())
        throw FrameShareError ("Invalid frame segment: the file shrank below its slots");

    auto& header = headerOf (mapping);
    const auto latest = shared (header.latest).load (std::memory_order_acquire);
    if ((latest >> 1) <= lastRead)
        return pending;

    pending.slot = std::uint32_t (latest & 1);
    auto& meta = header.slot[pending.slot];
    pending.sequence = shared (meta.sequence).load (std::memory_order_acquire);
    pending.state = PendingRead::State::busy;
    if ((pending.sequence & 1) != 0)
        return pending;

    const auto width = shared (meta.width).load (std::memory_order_relaxed);
    const auto height = shared (meta.height).load (std::memory_order_relaxed);
    const auto number = shared (meta.frameNumber).load (std::memory_order_relaxed);
    const auto bytes = std::uint64_t (width) * height * bytesPerPixel;
    if (! isValidFrameSize (width, height) || bytes > layout.slotBytes)
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        if (shared (meta.sequence).load (std::memory_order_relaxed) != pending.sequence)
            return pending;
        // Read undisturbed, so these are the values the writer meant.
        throw FrameShareError ("Invalid frame segment: frame of " + std::to_string (width) + " x "
                               + std::to_string (height) + " does not fit its slot of "
                               + std::to_string (layout.slotBytes) + " bytes");
    }
    if (number <= lastRead)
    {
        pending.state = PendingRead::State::nothingNewer;
        return pending;
    }

    pending.state = PendingRead::State::ready;
    pending.frame = SharedFrameView { width, height, number,
                                      std::span<const std::uint8_t> (reinterpret_cast<const std::uint8_t*> (mapping.data() + headerBytes + pending.slot * layout.slotBytes),
                                                                     std::size_t (bytes)) };
    return pending;
}

bool FrameShareClient::finishRead (const PendingRead& pending)
{
    std::atomic_thread_fence (std::memory_order_acquire);
    if (shared (headerOf (mapping).slot[pending.slot].sequence).load (std::memory_order_relaxed) != pending.sequence)
        return false;
    lastRead = pending.frame.frameNumber;
    return true;
}

bool FrameShareClient::pull (SharedFrame& frame)
{
    // Normally the copy goes straight into the caller's buffer: one destination rather than two
    // taking turns, which keeps the copy's memory in cache. The server fills the other slot, so
    // such a copy is disturbed only when the server publishes a whole frame and starts on the
    // next while it runs; the caller's last frame is then gone, and the retry copies the frame
    // now newest in place. While the server keeps lapping, the scratch buffer takes the copies.
    auto& destination = serverLapsCopies ? scratch : frame.pixels;
    int copies = 0;
    SharedFrameView copied;
    const bool read = view ([&] (const SharedFrameView& newest) {
        ++copies;
        // Growing a buffer whose old bytes are overwritten anyway need not carry them over.
        if (destination.capacity() < newest.pixels.size())
            destination.clear();
        destination.resize (newest.pixels.size());
        std::memcpy (destination.data(), newest.pixels.data(), newest.pixels.size());
        copied = newest;
    });
    if (copies > 0)
        serverLapsCopies = copies > 1 || ! read;
    if (! read)
    {
        if (copies > 0 && &destination == &frame.pixels)
        {
            frame.width = 0;
            frame.height = 0;
            frame.frameNumber = 0;
            frame.pixels.clear();
        }
        return false;
    }
    if (&destination == &scratch)
        frame.pixels.swap (scratch);
    frame.width = copied.width;
    frame.height = copied.height;
    frame.frameNumber = copied.frameNumber;
    return true;
}

} // namespace qv
