#pragma once

#include "platform/frameshare/FrameShareDirectory.h"
#include "platform/frameshare/FrameShareSystem.h"
#include "platform/frameshare/SegmentLayout.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One frame as a client read it: RGBA8 rows top first, tightly packed.
struct SharedFrame
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t frameNumber = 0;
    std::vector<std::uint8_t> pixels;
};

// The newest frame where it lies in the server's segment: RGBA8 rows top first, tightly packed.
// Valid only inside FrameShareClient::view's call of its look.
struct SharedFrameView
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t frameNumber = 0;
    std::span<const std::uint8_t> pixels;
};

// Reads the newest frame of one frame server. The segment is another process's writing, so
// every size in it is checked before it is used; a segment that fails a check is refused with a
// FrameShareError. Use from one thread at a time.
class FrameShareClient
{
public:
    // Connects to the server with that id. Throws FrameShareError when it has no segment or the
    // segment is malformed.
    explicit FrameShareClient (std::string_view serverId, const FrameShareDirectory& directory = {});

    // Connects to the live server with that name; throws FrameShareError when there is none.
    static FrameShareClient connectByName (std::string_view name, const FrameShareDirectory& directory = {});

    const std::string& serverId() const noexcept { return id; }
    const std::string& serverName() const noexcept { return layout.name; }

    // Puts the newest frame into `frame` when it is newer than the last one read, reusing the
    // frame's buffer, and returns true; false when there is nothing newer or the server is in the
    // middle of overwriting it again and again (the next call tries anew). A false leaves `frame`
    // as it was, except after the server overwrote every copy of a frame as it was being made:
    // then `frame` is left empty (0 x 0, no pixels, number 0), never holding two frames mixed.
    // Throws FrameShareError when the segment turns out malformed.
    bool pull (SharedFrame& frame);

    // Shows the newest frame, when it is newer than the last one read, to look (called with a
    // const SharedFrameView&) where it lies, without copying it, and returns true once a look saw
    // the frame whole. The server may come round to the same slot while the look runs; then that
    // look's result must be thrown away and the look runs again on the frame now newest, so look
    // only reads, and only what its last run made counts. False when there is nothing newer or
    // the server kept overwriting the frame; nothing a look made counts then. Throws
    // FrameShareError as pull does.
    template <class Look>
    bool view (Look&& look)
    {
        for (int attempt = 0; attempt < readAttempts; ++attempt)
        {
            const auto pending = beginRead();
            if (pending.state == PendingRead::State::nothingNewer)
                return false;
            if (pending.state == PendingRead::State::busy)
                continue;
            look (pending.frame);
            if (finishRead (pending))
                return true;
        }
        return false;
    }

    // The number of the last frame read; 0 before the first.
    std::uint64_t lastFrameNumber() const noexcept { return lastRead; }

    // Whether the server still holds its segment.
    bool serverAlive() const;

private:
    // How often a read is tried again when the writer overwrote the slot while it was read.
    static constexpr int readAttempts = 4;

    // One read begun: where the newest frame lies and the slot's sequence before reading it.
    struct PendingRead
    {
        enum class State
        {
            nothingNewer,
            busy, // the slot is being written; try again
            ready
        };
        State state = State::nothingNewer;
        SharedFrameView frame;
        std::uint32_t slot = 0;
        std::uint64_t sequence = 0;
    };

    void open();
    // Follows a retired segment, checks the file still covers the slots and finds the newest
    // frame. Throws FrameShareError for a malformed segment.
    PendingRead beginRead();
    // True when the slot was not written while it was read; the frame then counts as read.
    bool finishRead (const PendingRead& pending);

    std::filesystem::path path;
    std::string id;
    FileDescriptor file;
    frameshare::Mapping mapping;
    frameshare::SegmentLayout layout;
    std::uint64_t lastRead = 0;
    // Whether the server came round to the slot while the last frame was copied. Until a copy
    // goes through undisturbed again, copies land in the scratch buffer and are swapped into the
    // caller's frame only once known whole, so the reads that fail meanwhile keep the caller's
    // last frame.
    bool serverLapsCopies = false;
    std::vector<std::uint8_t> scratch;
};

} // namespace qv
