#pragma once

#include "platform/RowOrder.h"

#include "platform/frameshare/FrameShareDirectory.h"
#include "platform/frameshare/FrameShareSystem.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// A named frame server: other processes find it in the directory and read the newest frame it
// published. The requested name is kept when no live server has it; otherwise the server is
// named "<name> 2", "<name> 3" ... so two instances can be told apart. The segment and its lock
// go with the object (and with the process, however it ends). Publish from one thread at a time.
class FrameShareServer
{
public:
    // Throws FrameShareError when the folder or segment cannot be made or the name is unusable.
    explicit FrameShareServer (std::string_view requestedName, const FrameShareDirectory& directory = {});
    ~FrameShareServer();

    FrameShareServer (const FrameShareServer&) = delete;
    FrameShareServer& operator= (const FrameShareServer&) = delete;

    const std::string& id() const noexcept { return serverId; }
    const std::string& name() const noexcept { return serverName; }

    // Makes width x height tightly packed RGBA8 pixels the newest frame, with the next frame
    // number. Readers never see a frame half written. Throws std::invalid_argument for a size
    // outside 1...8192 per side or pixels of the wrong length, FrameShareError when a larger
    // segment is needed and cannot be made.
    void publish (std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                  RowOrder order = RowOrder::topFirst);

    // The number of the last frame published; 0 before the first.
    std::uint64_t frameNumber() const noexcept { return published; }

private:
    struct Segment
    {
        FileDescriptor file;
        frameshare::Mapping mapping;
        std::uint64_t slotBytes = 0;
    };

    // A new segment at a temporary path, locked and initialised, with no frame.
    Segment makeSegment (std::uint64_t slotBytes, std::filesystem::path& temporaryPath) const;
    void growTo (std::uint64_t slotBytes);
    void writeFrame (Segment& target, std::uint32_t slot, std::uint32_t width, std::uint32_t height,
                     std::span<const std::uint8_t> pixels, RowOrder order);

    FrameShareDirectory directory;
    std::string serverId;
    std::string serverName;
    std::filesystem::path path;
    Segment segment;
    std::uint64_t published = 0;
};

} // namespace qv
