#pragma once

#include "platform/frameshare/FrameShareDirectory.h"
#include "platform/frameshare/FrameShareSystem.h"
#include "platform/frameshare/SegmentLayout.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <fcntl.h>

namespace qv::testing {

// Plays a server that laps its readers without end: from construction until it goes, a thread
// bumps the newest frame's sequence and number as a publish would (the pixels stay the same), so
// every copy of that frame in flight turns out overwritten. Construction returns once the first
// bump is made. Needs a second core to run beside the reader.
class FrameShareLapper
{
public:
    FrameShareLapper (const std::string& serverId, const FrameShareDirectory& directory = {})
        : file (frameshare::openFile (directory.segmentPath (serverId), O_RDWR)),
          mapping (frameshare::Mapping::map (file.get(), frameshare::headerBytes, true)),
          header (*reinterpret_cast<frameshare::SegmentHeader*> (mapping.data()))
    {
        const auto slot = frameshare::shared (header.latest).load() & 1;
        auto& meta = header.slot[slot];
        const auto started = frameshare::shared (meta.sequence).load();
        lapper = std::thread ([this, slot, &meta] {
            while (! stop)
            {
                const auto number = frameshare::shared (meta.frameNumber).load() + 1;
                frameshare::shared (meta.frameNumber).store (number);
                frameshare::shared (meta.sequence).fetch_add (2);
                frameshare::shared (header.latest).store ((number << 1) | slot);
            }
        });
        while (frameshare::shared (meta.sequence).load() == started)
            std::this_thread::yield();
    }

    ~FrameShareLapper()
    {
        stop = true;
        lapper.join();
    }

    FrameShareLapper (const FrameShareLapper&) = delete;
    FrameShareLapper& operator= (const FrameShareLapper&) = delete;

private:
    FileDescriptor file;
    frameshare::Mapping mapping;
    frameshare::SegmentHeader& header;
    std::atomic<bool> stop { false };
    std::thread lapper;
};

} // namespace qv::testing
