#include "FrameShareFixture.h"

#include "platform/frameshare/FrameShareClient.h"
#include "platform/frameshare/FrameShareError.h"
#include "platform/frameshare/FrameShareServer.h"
#include "platform/frameshare/SegmentLayout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace qv::test {

using frameshare::SegmentHeader;

// Segments written by hand, as a faulty or hostile process could leave them: a client must refuse
// each one with an error rather than read outside the file or past a slot.
class SegmentValidation : public FrameShareFixture
{
protected:
    // The bytes of a real segment holding one 4 x 4 frame.
    std::vector<char> validSegment()
    {
        FrameShareServer server ("Quorvela");
        server.publish (4, 4, pattern (4, 4, 1));
        std::ifstream in (FrameShareDirectory().segmentPath (server.id()), std::ios::binary);
        return { std::istreambuf_iterator<char> (in), {} };
    }

    // Writes the bytes as the segment of a server with the id given.
    void plant (const std::string& id, const std::vector<char>& bytes)
    {
        std::ofstream out (FrameShareDirectory().segmentPath (id), std::ios::binary);
        out.write (bytes.data(), std::streamsize (bytes.size()));
    }

    template <class T>
    static void poke (std::vector<char>& bytes, std::size_t offset, T value)
    {
        std::memcpy (bytes.data() + offset, &value, sizeof (T));
    }
};

TEST_F (SegmentValidation, AnUntouchedCopyIsRead)
{
    plant ("c0de", validSegment());
    FrameShareClient client ("c0de");
    EXPECT_EQ (client.serverName(), "Quorvela");
    SharedFrame frame;
    ASSERT_TRUE (client.pull (frame));
    EXPECT_EQ (frame.pixels, pattern (4, 4, 1));
}

TEST_F (SegmentValidation, AMalformedHeaderIsRefusedOnConnect)
{
    struct Case
    {
        const char* what;
        std::function<void (std::vector<char>&)> spoil;
    };
    const Case cases[] = {
        { "shorter than a header", [] (auto& b) { b.resize (100); } },
        { "cut inside its slots",  [] (auto& b) { b.resize (b.size() - 1); } },
        { "another magic",         [] (auto& b) { poke<std::uint32_t> (b, offsetof (SegmentHeader, magic), 0x12345678); } },
        { "another version",       [] (auto& b) { poke<std::uint32_t> (b, offsetof (SegmentHeader, version), 2); } },
        { "another header size",   [] (auto& b) { poke<std::uint64_t> (b, offsetof (SegmentHeader, headerSize), 64); } },
        { "three slots",           [] (auto& b) { poke<std::uint32_t> (b, offsetof (SegmentHeader, slots), 3); } },
        { "slots past the file",   [] (auto& b) { poke<std::uint64_t> (b, offsetof (SegmentHeader, slotBytes), 1 << 20); } },
        { "slots beyond 8192²",    [] (auto& b) { poke<std::uint64_t> (b, offsetof (SegmentHeader, slotBytes), frameshare::maxSlotBytes + 4); } },
        { "slot size overflowing", [] (auto& b) { poke<std::uint64_t> (b, offsetof (SegmentHeader, slotBytes), ~std::uint64_t (3)); } },
        { "slot of part pixels",   [] (auto& b) { poke<std::uint64_t> (b, offsetof (SegmentHeader, slotBytes), 63); } },
        { "no name",               [] (auto& b) { b[offsetof (SegmentHeader, name)] = '\0'; } },
        { "unterminated name",     [] (auto& b) { std::memset (b.data() + offsetof (SegmentHeader, name), 'A', frameshare::nameCapacity); } },
    };
    const auto valid = validSegment();
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        auto bytes = valid;
        each.spoil (bytes);
        plant ("bad", bytes);
        EXPECT_THROW (FrameShareClient client ("bad"), FrameShareError);
    }
}

TEST_F (SegmentValidation, AFrameThatDoesNotFitItsSlotIsRefusedOnPull)
{
    // The frame is in slot 0 (the first frame published goes there).
    const auto slotField = [] (std::size_t field) { return offsetof (SegmentHeader, slot) + field; };
    struct Case
    {
        const char* what;
        std::function<void (std::vector<char>&)> spoil;
    };
    const Case cases[] = {
        { "no width",           [&] (auto& b) { poke<std::uint32_t> (b, slotField (offsetof (frameshare::SlotHeader, width)), 0); } },
        { "wider than 8192",    [&] (auto& b) { poke<std::uint32_t> (b, slotField (offsetof (frameshare::SlotHeader, width)), 9000); } },
        { "larger than a slot", [&] (auto& b) { poke<std::uint32_t> (b, slotField (offsetof (frameshare::SlotHeader, height)), 5); } },
        { "huge both ways",     [&] (auto& b) {
              poke<std::uint32_t> (b, slotField (offsetof (frameshare::SlotHeader, width)), 0xffffffff);
              poke<std::uint32_t> (b, slotField (offsetof (frameshare::SlotHeader, height)), 0xffffffff); } },
    };
    const auto valid = validSegment();
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        auto bytes = valid;
        each.spoil (bytes);
        plant ("bad", bytes);
        FrameShareClient client ("bad");
        SharedFrame frame;
        EXPECT_THROW (client.pull (frame), FrameShareError);
    }
}

} // namespace qv::test
