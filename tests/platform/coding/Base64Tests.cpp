/*
 * Checks base64 encoding and decoding with fixed vectors, with round trips over many lengths, and
 * with texts that must be refused. The encoder accepts a string or a byte vector and gives the
 * same text for both. The decoder returns an optional, empty for a refused text, so a valid empty
 * input still differs from a failure.
 */
#include "platform/coding/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A negative char converts modulo 256, so "\xFB" becomes the byte 251 whether char is signed or
// not.
Bytes bytesOf (const std::string& s) { return Bytes (s.begin(), s.end()); }

TEST (Base64, EncodesAndDecodesTheStandardVectors)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The three-zero-byte entry passes its length, because a string built from the literal alone
    // would end at the first NUL.
    const Case cases[] = {
        // The test vectors of RFC 4648, section 10.
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        // The last two characters of the alphabet, and the all-zero and all-one groups.
        { "\xFB\xFF", "+/8=" },
        { std::string ("\0\0\0", 3), "AAAA" },
        { "\xFF\xFF\xFF", "////" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (base64Encode (c.bytes), c.text);
        EXPECT_EQ (base64Encode (bytesOf (c.bytes)), c.text);
        EXPECT_EQ (base64Decode (c.text), bytesOf (c.bytes));
    }
}

TEST (Base64, EveryLengthAndByteValueRoundTripsOnOneLine)
{
    std::vector<Bytes> inputs;
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random (7);
    // Lengths 0 to 199 pass through all three remainders modulo 3, and so through texts with no,
    // one and two padding characters.
    for (std::size_t length = 0; length < 200; ++length)
    {
        Bytes bytes (length);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t> (random());
        inputs.push_back (bytes);
    }
    Bytes everyValue (256);
    for (std::size_t i = 0; i < everyValue.size(); ++i)
        everyValue[i] = static_cast<std::uint8_t> (i);
    inputs.push_back (everyValue);

    for (const Bytes& bytes : inputs)
    {
        const std::string text = base64Encode (bytes);
        // The integer division rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 =
        // 8 characters, and 0 bytes give 0.
        ASSERT_EQ (text.size(), (bytes.size() + 2) / 3 * 4);
        ASSERT_EQ (text.find_first_of ("\r\n"), std::string::npos);
        ASSERT_EQ (base64Decode (text), bytes) << "length " << bytes.size();
    }
}

TEST (Base64, RefusesEverythingButTheOneCanonicalForm)
{
    struct Case
    {
        std::string text;
        const char* what;
    };
    // In "Zh==" the digits are 25 and 33; the byte takes all of 25 and the top two bits of 33,
    // which is 102 or "f", the same as "Zg==". The leftover bits 0001 are what sets it apart, and
    // accepting it would give one value two texts.
    const Case cases[] = {
        { "Zg=", "length not a multiple of four" },
        { "Zg", "padding left out" },
        { "Zm9vY", "length not a multiple of four" },
        { "Zm9v\n", "line break at the end" },
        { "Zm9v\r\nYmFy", "line break inside" },
        { "Zm9\nYmE=", "line break inside, length still a multiple of four" },
        { " Zm9vYmF", "leading space" },
        { "Zm9v YmF", "space inside" },
        { "Zm9v\tYmF", "tab inside" },
        { "Zm-v", "URL-safe alphabet: -" },
        { "Zm_v", "URL-safe alphabet: _" },
        { "Zm9\xC3\xA9", "a byte above ASCII" },
        { std::string ("Zm9\0", 4), "a NUL character" },
        { "{\"name\":\"Chain\"}", "plain JSON" },
        { "====", "padding only" },
        { "Z===", "three padding characters" },
        { "=Zg=", "padding in front" },
        { "Zg==Zg==", "padding before the last group" },
        { "Z=g=", "padding between digits" },
        { "Zh==", "non-zero bits after the last byte (one byte)" },
        { "Zm9=", "non-zero bits after the last byte (two bytes)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (base64Decode (c.text), std::nullopt) << c.what;
}

} // namespace
} // namespace qv
