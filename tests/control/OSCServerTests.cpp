// The OSC echo input over real UDP datagrams on the loopback interface.

#include "control/QuorvelaOSCServer.h"

#include "values/EchoChannels.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

// Builds OSC 1.0 packets by hand, as any sender would put them on the wire.
struct Packet
{
    std::vector<std::uint8_t> bytes;

    // Pads on the size of the whole packet, so it relies on the earlier parts ending on a multiple
    // of four, which each writer here keeps. The body runs before the test, so at least one zero
    // follows the text: the 20 characters of "/quorvela/echo/value" take 24 bytes, and ",if" takes
    // 4.
    void text (const std::string& value)
    {
        bytes.insert (bytes.end(), value.begin(), value.end());
        do
            bytes.push_back (0);
        while (bytes.size() % 4 != 0);
    }

    void word (std::uint32_t value)
    {
        // The most significant byte goes first, whatever the byte order of the machine: 1 becomes
        // 0, 0, 0, 1. The counter has to be signed, as the loop ends when it reaches -8.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back (static_cast<std::uint8_t> (value >> shift));
    }

    void int32 (std::int32_t value) { word (static_cast<std::uint32_t> (value)); }

    void float32 (float value)
    {
        std::uint32_t raw;
        // Copies the bit pattern instead of converting the number, so 0.75 goes out as 3F 40 00 00
        // and NaN or infinity also reach the wire.
        std::memcpy (&raw, &value, sizeof raw);
        word (raw);
    }
};

// The arguments follow the tags after the comma: each 'i' writes the channel and each 'f' the
// value, so ",iff" repeats the value. A message tagged ",if" to the echo address is 24 + 4 + 4 + 4
// = 36 bytes. The tags must not be empty, or substr throws.
Packet message (const std::string& address, const std::string& tags, std::int32_t channel, float value)
{
    Packet packet;
    packet.text (address);
    packet.text (tags);
    for (const auto tag : tags.substr (1))
    {
        if (tag == 'i')
            packet.int32 (channel);
        else if (tag == 'f')
            packet.float32 (value);
        else if (tag == 'd')
        {
            // A double takes eight bytes, so two words keep the packet's length in step with its
            // tags.
            packet.word (0);
            packet.word (0);
        }
    }
    return packet;
}

class SentDatagrams : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port, so the real number is known only after start().
    void SetUp() override
    {
        ASSERT_TRUE (server.start());
        ASSERT_GT (server.boundPort(), 0);
        sender = ::socket (AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE (sender, 0);
    }

    void TearDown() override { ::close (sender); }

    void send (const Packet& packet) const
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons (static_cast<std::uint16_t> (server.boundPort()));
        to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ASSERT_EQ (::sendto (sender, packet.bytes.data(), packet.bytes.size(), 0, reinterpret_cast<const sockaddr*> (&to), sizeof to),
                   static_cast<ssize_t> (packet.bytes.size()));
    }

    // Sends a last, valid message to a marker channel and waits for it: every datagram before it
    // has been handled by then.
    void flush()
    {
        // Static, so each call in the process waits for a new value. It starts at 1 because an
        // unwritten channel reads 0, which would end the wait at once. Tests must leave channel 16
        // to this method.
        static float marker = 0.0f;
        marker += 1.0f;
        send (message ("/quorvela/echo/value", ",if", 16, marker));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (channels.value (16) != marker && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        ASSERT_EQ (channels.value (16), marker);
    }

    // Declared before the server that is given it, so it is built first and destroyed last.
    EchoChannels channels;
    QuorvelaOSCServer server { channels, 0 };
    int sender = -1;
};

TEST_F (SentDatagrams, OnlyTheEchoMessageFormIsStored)
{
    EXPECT_EQ (channels.value (5), 0.0f);
    EXPECT_EQ (channels.value (17), std::nullopt);

    send (message ("/quorvela/echo/value", ",if", 3, 0.75f));
    send (message ("/quorvela/echo/value", ",ii", 4, 1.0f));            // value as an integer
    send (message ("/quorvela/echo/value", ",iff", 5, 1.0f));           // three arguments
    send (message ("/quorvela/echo/value", ",fi", 6, 1.0f));            // channel as a float
    send (message ("/quorvela/echo/value", ",id", 7, 1.0f));            // value as a double
    send (message ("/Quorvela/echo/value", ",if", 8, 1.0f));            // letter case
    send (message ("/quorvela/echo/value", ",if", 17, 1.0f));           // outside 0 to 16
    send (message ("/quorvela/echo/value", ",if", -3, 1.0f));
    send (message ("/quorvela/echo/value", ",if", 10, std::numeric_limits<float>::quiet_NaN()));
    send (message ("/quorvela/echo/value", ",if", 11, std::numeric_limits<float>::infinity()));
    Packet garbage;
    garbage.text ("not osc");
    send (garbage);
    flush();

    EXPECT_EQ (channels.value (3), 0.75f);
    // A channel nobody wrote reads 0, while one out of range reads nullopt.
    for (const std::int64_t untouched : { 4, 5, 6, 7, 8, 10, 11 })
        // Each of these messages carried the value 1 (or no number at all).
        EXPECT_EQ (channels.value (untouched), 0.0f) << untouched;
    EXPECT_EQ (channels.value (17), std::nullopt);
    EXPECT_EQ (channels.value (-3), std::nullopt);
}

TEST_F (SentDatagrams, TheLaterOfTwoMessagesStaysAndBundlesAreOpened)
{
    send (message ("/quorvela/echo/value", ",if", 2, 0.25f));
    send (message ("/quorvela/echo/value", ",if", 2, 0.5f));

    const auto inner = message ("/quorvela/echo/value", ",if", 12, 0.125f);
    Packet bundle;
    bundle.text ("#bundle");
    bundle.word (0);
    bundle.word (1); // "immediately"
    // The element's size precedes its bytes. Here it is 36, which makes the bundle 8 + 8 + 4 + 36
    // = 56 bytes.
    bundle.int32 (static_cast<std::int32_t> (inner.bytes.size()));
    bundle.bytes.insert (bundle.bytes.end(), inner.bytes.begin(), inner.bytes.end());
    send (bundle);
    flush();

    EXPECT_EQ (channels.value (2), 0.5f);
    EXPECT_EQ (channels.value (12), 0.125f);
}

TEST (OSCServer, ATakenPortLeavesTheChannelsReadable)
{
    EchoChannels channels;
    QuorvelaOSCServer first { channels, 0 };
    ASSERT_TRUE (first.start());
    // The first server stays in scope, so its port is still held when the second tries to bind it.
    QuorvelaOSCServer second { channels, first.boundPort() };
    EXPECT_FALSE (second.start());
    EXPECT_EQ (channels.value (0), 0.0f);
}

// The probe is closed before returning, so a successful try does not keep the port. Any failure to
// bind counts as taken.
bool canBind (const char* address, int port)
{
    const int probe = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_port = htons (static_cast<std::uint16_t> (port));
    ::inet_pton (AF_INET, address, &at.sin_addr);
    const bool bound = ::bind (probe, reinterpret_cast<const sockaddr*> (&at), sizeof at) == 0;
    ::close (probe);
    return bound;
}

TEST (OSCServer, ListensOnTheOneAddressItIsGiven)
{
    EchoChannels channels;
    QuorvelaOSCServer loopback { channels, 0 };
    ASSERT_TRUE (loopback.start());
    // Held on 127.0.0.1 alone: the same port on another address of the machine is still free.
    EXPECT_TRUE (canBind ("127.0.0.2", loopback.boundPort()));

    // The wildcard address claims the port on every local address, so the same probe that
    // succeeded above must now fail.
    QuorvelaOSCServer everywhere { channels, 0, "0.0.0.0" };
    ASSERT_TRUE (everywhere.start());
    EXPECT_FALSE (canBind ("127.0.0.2", everywhere.boundPort()));
}

} // namespace
} // namespace qv
