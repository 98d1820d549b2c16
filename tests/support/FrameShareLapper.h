#pragma once

#include "platform/frameshare/FrameShareDirectory.h"
#include "platform/frameshare/FrameShareSystem.h"
#include "platform/frameshare/SegmentLayout.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>

namespace qv::testing {

// Keeps the calling thread on one processor of those the process may use while it lives, and
// lets it run anywhere again when it goes; does nothing when the process has only one.
class ScopedProcessorPin
{
public:
    // Which of the allowed processors, counted from the first (0) or, negative, from the last (-1).
    explicit ScopedProcessorPin (int which)
    {
        if (sched_getaffinity (0, sizeof (previous), &previous) != 0 || CPU_COUNT (&previous) < 2)
            return;
        const int count = CPU_COUNT (&previous);
        int wanted = which >= 0 ? which : count + which;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET (cpu, &previous) && wanted-- == 0)
            {
                cpu_set_t one;
                CPU_ZERO (&one);
                CPU_SET (cpu, &one);
                pinned = pthread_setaffinity_np (pthread_self(), sizeof (one), &one) == 0;
                break;
            }
    }

    ~ScopedProcessorPin()
    {
        if (pinned)
            pthread_setaffinity_np (pthread_self(), sizeof (previous), &previous);
    }

    ScopedProcessorPin (const ScopedProcessorPin&) = delete;
    ScopedProcessorPin& operator= (const ScopedProcessorPin&) = delete;

private:
    cpu_set_t previous {};
    bool pinned = false;
};

// Plays a server that laps its readers without end: from construction until it goes, a thread
// bumps the newest frame's sequence and number as a publish would (the pixels stay the same), so
// every copy of that frame in flight turns out overwritten. Construction returns once the first
// bump is made. Needs a second core to run beside the reader: the thread keeps to the last of the
// processors its maker may use, so a reader that keeps to the first (ScopedProcessorPin (0), made
// after the lapper) is never left taking turns with it on one core while other work fills the
// other.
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
            const ScopedProcessorPin lastProcessor (-1);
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
