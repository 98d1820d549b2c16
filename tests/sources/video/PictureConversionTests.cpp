// The GPU conversion of decoded pictures: colour bars made by ffmpeg in each Y'CbCr layout the
// pass takes (planar 4:2:0, 4:2:2, 4:4:4, NV12, 10-bit, ProRes with alpha), in limited and full
// range and in the BT.601, BT.709 and BT.2020 matrices, read back from the GPU and from the
// worker's swscale conversion; and Hap, Hap Alpha, Hap Q and Hap Q Alpha uploaded compressed.

#include "platform/media/MovieDecoder.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/GPUTestSupport.h"
#include "sources/video/PictureUploader.h"
#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr int barWidth = 16;
constexpr int barHeight = 32;

struct Bar
{
    const char* colour;
    int red, green, blue;
};

constexpr std::array bars { Bar { "0xFF0000", 255, 0, 0 },   Bar { "0x00FF00", 0, 255, 0 },
                            Bar { "0x0000FF", 0, 0, 255 },   Bar { "0xFFFFFF", 255, 255, 255 },
                            Bar { "0x000000", 0, 0, 0 },     Bar { "0x3366CC", 51, 102, 204 } };

struct BarsCase
{
    const char* label;
    const char* file;
    // How ffmpeg turns the bars into Y'CbCr, and the codec with its tags.
    const char* scale;
    std::vector<std::string> codec;
    int bits;
    bool interleaved;
    int alpha; // the bars' alpha, 255 for formats without it
    // How far the codec's own losses may take a bar from its colour (none for lossless H.264).
    int codecTolerance = 6;
};

// The bars side by side, converted by ffmpeg's scaler with the case's matrix and range.
std::filesystem::path barsMovie (const testing::TemporaryFolder& folder, const BarsCase& each)
{
    std::string graph;
    for (std::size_t i = 0; i < bars.size(); ++i)
        graph += "color=c=" + std::string (bars[i].colour) + (each.alpha < 255 ? "80" : "") + ":s=" + std::to_string (barWidth)
               + "x" + std::to_string (barHeight) + ":r=30,format=rgba[b" + std::to_string (i) + "];";
    for (std::size_t i = 0; i < bars.size(); ++i)
        graph += "[b" + std::to_string (i) + "]";
    graph += "hstack=inputs=" + std::to_string (bars.size()) + "," + each.scale;
    const auto file = folder / each.file;
    std::vector<std::string> arguments { "-f", "lavfi", "-i", "nullsrc=s=16x16:r=30", "-filter_complex", graph,
                                         "-frames:v", "3" };
    arguments.insert (arguments.end(), each.codec.begin(), each.codec.end());
    arguments.push_back (file.string());
    test::runFFmpeg (arguments, folder);
    return file;
}

std::vector<std::uint8_t> convertedOnTheGPU (const VideoPicture& picture)
{
    return test::onRenderThread ([&] {
        PictureUploader uploader;
        const auto buffer = uploader.upload (picture, GPUBufferPool::shared());
        return test::readPixels (*buffer);
    });
}

// The middle of each bar against its colour; pixels bottom row first, as the engine keeps them.
void expectBars (const std::vector<std::uint8_t>& pixels, int alpha, int tolerance, const char* path)
{
    const int width = barWidth * static_cast<int> (bars.size());
    ASSERT_EQ (pixels.size(), static_cast<std::size_t> (width * barHeight * 4)) << path;
    for (std::size_t i = 0; i < bars.size(); ++i)
    {
        const auto& bar = bars[i];
        const auto pixel = test::pixelAt (pixels, width, static_cast<int> (i) * barWidth + barWidth / 2, barHeight / 2);
        EXPECT_TRUE (test::near (pixel, { bar.red, bar.green, bar.blue, alpha }, tolerance))
            << path << " bar " << bar.colour << ": " << pixel.red << ", " << pixel.green << ", " << pixel.blue << ", "
            << pixel.alpha;
    }
}

class ColourBars : public ::testing::TestWithParam<BarsCase>
{
protected:
    testing::TemporaryFolder folder;
};

TEST_P (ColourBars, ConvertOnTheGPUToTheirColoursAsTheWorkerDoes)
{
    const auto& each = GetParam();
    const auto movie = barsMovie (folder, each);

    auto planes = std::move (MovieDecoder::open (movie.string(), 1, { true, false })).value();
    VideoPicture picture;
    ASSERT_TRUE (*planes->frame (1, picture));
    ASSERT_EQ (picture.form, PictureForm::yuvPlanes);
    EXPECT_EQ (picture.yuv.layout.bits, each.bits);
    EXPECT_EQ (picture.yuv.layout.interleavedChroma, each.interleaved);
    EXPECT_EQ (picture.yuv.layout.alpha, each.alpha < 255);
    const auto onGPU = convertedOnTheGPU (picture);
    expectBars (onGPU, each.alpha, each.codecTolerance, "GPU");

    // The worker's conversion of the same picture agrees with the GPU's across each bar (at the
    // edges between bars, subsampled chroma is interpolated in ways of their own).
    auto rgba = std::move (MovieDecoder::open (movie.string(), 1)).value();
    RgbaFrame converted;
    ASSERT_TRUE (*rgba->frame (1, converted));
    ASSERT_EQ (converted.bytes.size(), onGPU.size());
    int worst = 0;
    for (std::size_t i = 0; i < onGPU.size(); ++i)
        if (const auto column = (i / 4) % barWidth; column >= 3 && column < barWidth - 3)
            worst = std::max (worst, std::abs (int (onGPU[i]) - int (converted.bytes[i])));
    EXPECT_LE (worst, 6) << "the GPU and swscale differ";
}

const std::vector<std::string> losslessH264 { "-c:v", "libx264", "-qp", "0" };

std::vector<std::string> with (std::vector<std::string> codec, std::initializer_list<std::string> tags)
{
    codec.insert (codec.end(), tags);
    return codec;
}

INSTANTIATE_TEST_SUITE_P (
    Layouts, ColourBars,
    ::testing::Values (
        BarsCase { "yuv420p_bt709_limited", "a.mp4", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                   with (losslessH264, { "-colorspace", "bt709", "-color_range", "tv" }), 8, false, 255 },
        BarsCase { "yuv420p_bt601_full", "b.mp4", "scale=out_color_matrix=bt601:out_range=pc,format=yuv420p",
                   with (losslessH264, { "-colorspace", "smpte170m", "-color_range", "pc" }), 8, false, 255 },
        BarsCase { "yuv422p_bt2020_limited", "c.mp4", "scale=out_color_matrix=bt2020:out_range=tv,format=yuv422p",
                   with (losslessH264, { "-colorspace", "bt2020nc", "-color_range", "tv" }), 8, false, 255 },
        BarsCase { "yuv444p_bt709_full", "d.mp4", "scale=out_color_matrix=bt709:out_range=pc,format=yuv444p",
                   with (losslessH264, { "-colorspace", "bt709", "-color_range", "pc" }), 8, false, 255 },
        // Untagged and standard definition: BT.601, limited range.
        BarsCase { "nv12_untagged", "e.nut", "scale=out_color_matrix=bt601:out_range=tv,format=nv12",
                   { "-c:v", "rawvideo" }, 8, true, 255 },
        BarsCase { "yuv420p10_bt709_limited", "f.mp4", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p10le",
                   with (losslessH264, { "-colorspace", "bt709", "-color_range", "tv" }), 10, false, 255 },
        BarsCase { "prores_yuv422p10_bt709", "g.mov", "scale=out_color_matrix=bt709:out_range=tv,format=yuv422p10le",
                   { "-c:v", "prores_ks", "-profile:v", "3", "-colorspace", "bt709" }, 10, false, 255, 30 },
        BarsCase { "prores_yuva444p10_alpha", "h.mov", "scale=out_color_matrix=bt601:out_range=tv,format=yuva444p10le",
                   { "-c:v", "prores_ks", "-profile:v", "4", "-colorspace", "smpte170m" }, 12, false, 128, 30 }),
    [] (const auto& test) { return std::string (test.param.label); });

//==============================================================================
struct HapCase
{
    test::MovieCodec (*codec)();
    const char* colour;
    test::Pixel expected;
};

TEST (HapTextures, UploadCompressedWithTheirColoursAndAlpha)
{
    testing::TemporaryFolder folder;
    for (const auto& each : { HapCase { test::hapCodec, "0xFF8000", { 255, 128, 0, 255 } },
                              HapCase { test::hapAlphaCodec, "0xFF800080", { 255, 128, 0, 128 } },
                              HapCase { test::hapQCodec, "0x3366CC", { 51, 102, 204, 255 } } })
    {
        const auto codec = each.codec();
        SCOPED_TRACE (codec.label);
        const auto movie = test::colourMovie (folder, std::string ("hap-") + each.colour, each.colour, 4, codec);
        auto decoder = std::move (MovieDecoder::open (movie.string(), 1, { false, true })).value();
        VideoPicture picture;
        ASSERT_TRUE (*decoder->frame (2, picture));
        ASSERT_EQ (picture.form, PictureForm::hapTextures);
        const auto pixels = convertedOnTheGPU (picture);
        const auto middle = test::pixelAt (pixels, test::movieWidth, test::movieWidth / 2, test::movieHeight / 2);
        EXPECT_NEAR (middle.red, each.expected.red, 8);
        EXPECT_NEAR (middle.green, each.expected.green, 8);
        EXPECT_NEAR (middle.blue, each.expected.blue, 8);
        EXPECT_NEAR (middle.alpha, each.expected.alpha, 4);
    }
}

// The worker's own decode of Hap blocks, which runs where the driver cannot take the compressed
// textures, against the GPU's: every pixel of a busy picture, in each Hap format ffmpeg makes.
TEST (HapTextures, DecodeOnTheWorkerAsTheGPUDoes)
{
    testing::TemporaryFolder folder;
    for (const auto& codec : { test::hapCodec(), test::hapAlphaCodec(), test::hapQCodec() })
    {
        SCOPED_TRACE (codec.label);
        const auto movie = folder / (std::string ("busy-") + codec.arguments.back() + ".mov");
        std::vector<std::string> arguments { "-f", "lavfi", "-i", "testsrc2=s=96x48:r=30,format=rgba,colorchannelmixer=aa=0.5",
                                             "-frames:v", "2" };
        arguments.insert (arguments.end(), codec.arguments.begin(), codec.arguments.end());
        arguments.push_back (movie.string());
        ASSERT_TRUE (test::runFFmpeg (arguments, folder));

        auto textures = std::move (MovieDecoder::open (movie.string(), 1, { false, true })).value();
        VideoPicture compressed;
        ASSERT_TRUE (*textures->frame (1, compressed));
        ASSERT_EQ (compressed.form, PictureForm::hapTextures);
        const auto onTheGPU = convertedOnTheGPU (compressed);

        auto worker = std::move (MovieDecoder::open (movie.string(), 3)).value();
        RgbaFrame onTheWorker;
        ASSERT_TRUE (*worker->frame (1, onTheWorker));
        ASSERT_EQ (onTheWorker.bytes.size(), onTheGPU.size());
        // DXT decoders may round the interpolated colours either way, and the GPU pass converts
        // Hap Q in floating point.
        int largest = 0;
        for (std::size_t i = 0; i < onTheGPU.size(); ++i)
            largest = std::max (largest, std::abs (static_cast<int> (onTheGPU[i]) - static_cast<int> (onTheWorker.bytes[i])));
        EXPECT_LE (largest, 2);
    }
}

// The first packet of a movie, as the demuxer gives it.
std::vector<std::uint8_t> firstPacket (const std::filesystem::path& movie)
{
    AVFormatContext* raw = nullptr;
    EXPECT_EQ (avformat_open_input (&raw, movie.c_str(), nullptr, nullptr), 0);
    media::InputFormat input (raw);
    media::Packet packet (av_packet_alloc());
    EXPECT_EQ (av_read_frame (input.get(), packet.get()), 0);
    return { packet->data, packet->data + packet->size };
}

std::vector<std::uint8_t> section (std::uint8_t type, const std::vector<std::uint8_t>& data)
{
    const auto size = data.size();
    std::vector<std::uint8_t> bytes { static_cast<std::uint8_t> (size), static_cast<std::uint8_t> (size >> 8),
                                      static_cast<std::uint8_t> (size >> 16), type };
    bytes.insert (bytes.end(), data.begin(), data.end());
    return bytes;
}

// Hap Q Alpha is not one of ffmpeg's encodings: made from a Hap Q frame and an alpha image of
// RGTC1 blocks whose two end points are the alpha, in either order inside the frame.
TEST (HapTextures, ScaledYCoCgWithAlphaImageTakesItsAlpha)
{
    testing::TemporaryFolder folder;
    const auto movie = test::colourMovie (folder, "hap-q-alpha", "0x3366CC", 2, test::hapQCodec());
    const auto colour = firstPacket (movie);
    constexpr std::uint8_t alpha = 0x60;
    std::vector<std::uint8_t> alphaBlocks;
    for (int block = 0; block < (test::movieWidth / 4) * (test::movieHeight / 4); ++block)
        alphaBlocks.insert (alphaBlocks.end(), { alpha, alpha, 0, 0, 0, 0, 0, 0 });
    const auto alphaImage = section (0xA1, alphaBlocks);

    for (const bool alphaFirst : { false, true })
    {
        SCOPED_TRACE (alphaFirst ? "alpha image first" : "colour image first");
        auto images = alphaFirst ? alphaImage : colour;
        const auto& second = alphaFirst ? colour : alphaImage;
        images.insert (images.end(), second.begin(), second.end());
        const auto frame = section (0x0D, images);

        VideoPicture picture;
        picture.form = PictureForm::hapTextures;
        picture.width = test::movieWidth;
        picture.height = test::movieHeight;
        ASSERT_TRUE (readHapFrame (frame, test::movieWidth, test::movieHeight, picture.hap));
        ASSERT_EQ (picture.hap.count, 2u);
        const auto pixels = convertedOnTheGPU (picture);
        const auto middle = test::pixelAt (pixels, test::movieWidth, test::movieWidth / 2, test::movieHeight / 2);
        EXPECT_TRUE (test::near (middle, { 51, 102, 204, alpha }, 8))
            << middle.red << ", " << middle.green << ", " << middle.blue << ", " << middle.alpha;
    }
}

} // namespace
} // namespace qv
