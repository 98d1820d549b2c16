// The GIF decoder on GIFs made by ffmpeg, whose frames are stored as changed rectangles over
// the frame before (so only compositing gives each frame's number), and on GIFs it refuses.

#include "platform/image/GIFDecoder.h"

#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qv {
namespace {

std::vector<std::uint8_t> bytesOf (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}

TEST (GIFDecoder, ComposesEveryFrameOverTheOnesBefore)
{
    testing::TemporaryFolder folder;
    const auto gif = test::numberedMovie (folder, "10", 12, { "GIF", "gif", { "-f", "gif" } });
    const auto frames = decodeGIF (bytesOf (gif));
    ASSERT_TRUE (frames) << frames.error().message;
    ASSERT_EQ (frames->size(), 12u);
    for (std::size_t i = 0; i < frames->size(); ++i)
    {
        const auto& frame = (*frames)[i];
        ASSERT_EQ (frame.width, test::movieWidth);
        ASSERT_EQ (frame.height, test::movieHeight);
        EXPECT_EQ (test::frameNumberOf (frame.rgba), static_cast<int> (i));
        EXPECT_EQ (frame.rgba[3], 255) << "frame " << i << " is opaque";
    }
}

TEST (GIFDecoder, RefusesWhatIsNoGIFOrTooLarge)
{
    // A screen of 60000 x 60000 pixels in a file of a few bytes.
    std::vector<std::uint8_t> huge { 'G', 'I', 'F', '8', '9', 'a', 0x60, 0xEA, 0x60, 0xEA, 0x00, 0x00, 0x00, 0x3B };
    const std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    // A valid header and screen of 2 x 2, then nothing.
    const std::vector<std::uint8_t> empty { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x00, 0x00, 0x00, 0x3B };
    struct Case
    {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    for (const auto& each : { Case { "a huge screen", huge, "outside what a layer takes" }, Case { "a PNG", png, "not a GIF" },
                              Case { "no frame", empty, "no frame" } })
    {
        const auto decoded = decodeGIF (each.bytes);
        ASSERT_FALSE (decoded) << each.label;
        EXPECT_NE (decoded.error().message.find (each.reason), std::string::npos) << each.label << ": " << decoded.error().message;
    }

    // More frames than the budget takes.
    testing::TemporaryFolder folder;
    const auto gif = test::numberedMovie (folder, "10", 12, { "GIF", "gif", { "-f", "gif" } });
    GIFBounds small;
    small.maxDecodedBytes = static_cast<std::size_t> (test::movieWidth * test::movieHeight * 4) * 5;
    const auto decoded = decodeGIF (bytesOf (gif), small);
    ASSERT_FALSE (decoded);
    EXPECT_NE (decoded.error().message.find ("more frames"), std::string::npos) << decoded.error().message;
}

} // namespace
} // namespace qv
