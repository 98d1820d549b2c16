// The movie decoder on movies made by ffmpeg whose frames show their own numbers: frames found
// by index at the exact rate of 24, 30 and 29.97 fps movies in H.264 and Hap, read in order,
// in any order, and the movies and addresses it refuses.

#include "platform/media/MovieDecoder.h"

#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// The rate stands here twice: as the text the movie is made with, and as the number the decoder
// must report for it.
struct RateCase
{
    const char* rate;
    double framesPerSecond;
    // A function rather than a value: the table of cases stores only its address, and the codec is
    // built when a test or its name asks for it.
    test::MovieCodec (*codec)();
};

// gtest builds a new fixture for each case, so no case sees the movie of another.
class MovieDecoderRates : public ::testing::TestWithParam<RateCase>
{
protected:
    testing::TemporaryFolder folder;
};

TEST_P (MovieDecoderRates, FindsEveryAskedFrameByItsIndexAtTheExactRate)
{
    const auto& each = GetParam();
    // Three seconds at 24 fps and about 2.4 at 30000/1001, long enough for a rate that is slightly
    // off to drift by a whole frame.
    constexpr int frames = 72;
    const auto movie = test::numberedMovie (folder, each.rate, frames, each.codec());
    auto opened = MovieDecoder::open (movie.string());
    ASSERT_TRUE (opened) << opened.error().message;
    auto& decoder = *opened.value();

    EXPECT_EQ (decoder.info().totalFrames, frames);
    // The tolerance tells 30000/1001 from a rounded 29.97, which lies about 0.00003 away.
    EXPECT_NEAR (decoder.info().framesPerSecond, each.framesPerSecond, 1e-9);
    EXPECT_EQ (decoder.info().width, test::movieWidth);
    EXPECT_EQ (decoder.info().height, test::movieHeight);

    // Forward steps, long jumps both ways and the last frame, where a rate cut to a whole number
    // of frames per second lands on the wrong one.
    RgbaFrame picture;
    // At 30000/1001 fps cut to 29, frame 40 would be sought at 40 / 29 = 1.379 s, where frame 41
    // is showing.
    for (const int index : { 0, 1, 2, 40, 41, 71, 3, 59, 58, 12, 70 })
    {
        const auto found = decoder.frame (index, picture);
        // Two answers in one: the result itself says whether decoding failed, and the value inside
        // it whether there is a frame at that index.
        ASSERT_TRUE (found) << found.error().message;
        ASSERT_TRUE (*found) << "frame " << index;
        EXPECT_EQ (test::frameNumberOf (picture.bytes), index) << "asked for frame " << index;
    }
    // Index 77 lies past the 72 frames. That is an answer of false, not an error.
    EXPECT_FALSE (*decoder.frame (frames + 5, picture));
}

// Fractional rates are given as the same quotient as their text, so the expected number carries no
// rounding of its own. The codecs are spread over the rates; not every pair is covered.
INSTANTIATE_TEST_SUITE_P (Movies, MovieDecoderRates,
                          ::testing::Values (RateCase { "24", 24.0, test::h264Codec },
                                             RateCase { "30", 30.0, test::h264Codec },
                                             RateCase { "30000/1001", 30000.0 / 1001.0, test::h264Codec },
                                             RateCase { "60000/1001", 60000.0 / 1001.0, test::h264Codec },
                                             RateCase { "24000/1001", 24000.0 / 1001.0, test::hapCodec },
                                             RateCase { "30000/1001", 30000.0 / 1001.0, test::hapQCodec }),
                          [] (const auto& test) {
                              // The label comes first because 30000/1001 appears with two codecs,
                              // and gtest wants each name in a suite to be unique.
                              std::string name = std::string (test.param.codec().label) + "_" + test.param.rate;
                              // gtest takes only letters, digits and underscores in these names,
                              // so 30000/1001 becomes 30000_1001. The cast matters because isalnum
                              // is undefined for negative values.
                              for (auto& c : name)
                                  if (! std::isalnum (static_cast<unsigned char> (c)))
                                      c = '_';
                              return name;
                          });

TEST (MovieDecoder, ReadsAMovieThroughInOrderWithTheBottomRowFirst)
{
    testing::TemporaryFolder folder;
    const auto movie = test::numberedMovie (folder, "30", 20);
    auto decoder = std::move (MovieDecoder::open (movie.string())).value();

    RgbaFrame picture;
    // No frame has index -1, so a first call that left the index untouched would fail the
    // comparison with 0.
    std::int64_t index = -1;
    int read = 0;
    // A false value marks the end of the movie. The count after the loop then shows that it did
    // not end early.
    while (*decoder->next (picture, index))
    {
        EXPECT_EQ (index, read);
        EXPECT_EQ (test::frameNumberOf (picture.bytes), read);
        ++read;
    }
    EXPECT_EQ (read, 20);
}

// Pictures decoded one after another into the same picture keep its storage: no frame takes
// fresh memory, whether it is converted by swscale, decoded from Hap blocks or handed over as
// Hap textures, and each still shows its own frame.
TEST (MovieDecoder, DecodesEachFrameIntoThePicturesOwnStorage)
{
    // forms is what the caller asks of the decoder, form the kind of picture that must come back.
    // The same Hap movie gives RGBA by default and textures when asked.
    struct Case
    {
        test::MovieCodec (*codec)();
        PictureForms forms;
        PictureForm form;
    };
    testing::TemporaryFolder folder;
    for (const auto& each : { Case { test::h264Codec, {}, PictureForm::rgba }, Case { test::hapCodec, {}, PictureForm::rgba },
                              Case { test::hapCodec, { false, true }, PictureForm::hapTextures } })
    {
        const auto codec = each.codec();
        SCOPED_TRACE (std::string (codec.label) + (each.form == PictureForm::rgba ? " in RGBA" : " as textures"));
        const auto movie = test::numberedMovie (folder, "30", 8, codec);
        auto decoder = std::move (MovieDecoder::open (movie.string(), 2, each.forms)).value();
        VideoPicture picture;
        std::int64_t index = -1;
        // The first picture is read outside the loop, since only then is there storage whose
        // address the later ones can be compared with.
        ASSERT_TRUE (*decoder->next (picture, index));
        ASSERT_EQ (picture.form, each.form);
        // Only the buffer of the expected form is followed, and for textures only the first one.
        // The form is asserted beforehand because the index into textures relies on it.
        const auto* storage = each.form == PictureForm::rgba ? picture.rgba.bytes.data() : picture.hap.textures[0].blocks.data();
        while (*decoder->next (picture, index))
        {
            EXPECT_EQ (each.form == PictureForm::rgba ? picture.rgba.bytes.data() : picture.hap.textures[0].blocks.data(), storage)
                << "frame " << index;
            // Frame numbers are read from RGBA pictures only; texture cases rest on the address
            // and on the last index.
            if (each.form == PictureForm::rgba)
            {
                EXPECT_EQ (test::frameNumberOf (picture.rgba.bytes), index);
            }
        }
        // Eight frames end at index 7, so the comparisons above ran for the seven frames after the
        // first.
        EXPECT_EQ (index, 7);
    }
}

TEST (MovieDecoder, KeepsPicturesUprightForTheGPU)
{
    // Top half red, bottom half blue: GL textures take the bottom row first.
    testing::TemporaryFolder folder;
    const auto movie = folder / "halves.mp4";
    // A blue 32 × 16 strip is laid over a red square from row 16 down. Full colour resolution and
    // a quantiser of 0 keep the edge between the halves sharp.
    ASSERT_TRUE (test::runFFmpeg ({ "-f", "lavfi", "-i", "color=c=red:s=32x32:r=30,trim=end_frame=3[a];color=c=blue:s=32x16:r=30,trim=end_frame=3[b];[a][b]overlay=0:16",
                                    "-pix_fmt", "yuv444p", "-c:v", "libx264", "-qp", "0", movie.string() },
                                  folder));
    auto decoder = std::move (MovieDecoder::open (movie.string())).value();
    RgbaFrame picture;
    ASSERT_TRUE (*decoder->frame (0, picture));
    // Reads the first pixel of a row. A row takes 32 × 4 = 128 bytes, so row 31 starts at byte
    // 3968, and its blue value is at 3970.
    const auto red = [&] (int row) { return picture.bytes[static_cast<std::size_t> (row * 32 * 4)]; };
    const auto blue = [&] (int row) { return picture.bytes[static_cast<std::size_t> (row * 32 * 4 + 2)]; };
    // Row 0 in memory is the bottom of the picture, hence blue. The wide bounds leave room for the
    // conversion from YUV.
    EXPECT_GT (blue (0), 200);
    EXPECT_LT (red (0), 60);
    EXPECT_GT (red (31), 200);
    EXPECT_LT (blue (31), 60);
}

TEST (MovieDecoder, HapVariantsKeepTheirColoursAndAlpha)
{
    struct Case
    {
        test::MovieCodec (*codec)();
        const char* colour;
        // The colour text in decimal: 0x3366CC is 51, 102, 204. A fourth pair of digits is the
        // alpha, so 0xFF800080 expects 128; without one the picture must be opaque.
        int red, green, blue, alpha;
    };
    testing::TemporaryFolder folder;
    for (const auto& each : { Case { test::hapCodec, "0xFF8000", 255, 128, 0, 255 },
                              Case { test::hapAlphaCodec, "0xFF800080", 255, 128, 0, 128 },
                              Case { test::hapQCodec, "0x3366CC", 51, 102, 204, 255 },
                              Case { test::h264Codec, "0x3366CC", 51, 102, 204, 255 } })
    {
        const auto codec = each.codec();
        SCOPED_TRACE (std::string (codec.label) + " " + each.colour);
        // The cases share one folder and two of them share a colour, so the file name carries both
        // the colour and the codec's extension.
        const auto movie = test::colourMovie (folder, std::string ("colour-") + each.colour + "-" + codec.extension, each.colour, 4, codec);
        auto opened = MovieDecoder::open (movie.string());
        ASSERT_TRUE (opened) << opened.error().message;
        RgbaFrame picture;
        ASSERT_TRUE (*opened.value()->frame (2, picture));
        // The centre pixel, away from the borders: in a 64 × 36 picture it is pixel 18 × 64 + 32 =
        // 1184, at byte 4736.
        const auto* middle = picture.bytes.data() + (static_cast<std::size_t> (picture.height / 2) * picture.width + picture.width / 2) * 4;
        // Lossy coding shifts colours a little, so each channel may be off by 8, and alpha by 4.
        EXPECT_NEAR (middle[0], each.red, 8);
        EXPECT_NEAR (middle[1], each.green, 8);
        EXPECT_NEAR (middle[2], each.blue, 8);
        EXPECT_NEAR (middle[3], each.alpha, 4);
    }
}

TEST (MovieDecoder, RefusesWhatItCannotPlayWithTheReason)
{
    testing::TemporaryFolder folder;
    // A sound file that ffmpeg made properly, so the refusal comes from the absent video track and
    // not from a broken container.
    const auto sound = folder / "sound.m4a";
    ASSERT_TRUE (test::runFFmpeg ({ "-f", "lavfi", "-i", "sine=d=0.2", sound.string() }, folder));

    struct Case
    {
        // Either a path or an address; both go through the same open call.
        std::string location;
        std::string reason;
    };
    for (const auto& each : { Case { sound.string(), "Error: No video tracks found." },
                              Case { (folder / "missing.mp4").string(), "Cannot open" },
                              Case { "http://127.0.0.1:9/movie.mp4", "only local files and https addresses play" },
                              Case { "ftp://example.com/movie.mp4", "only local files and https addresses play" },
                              Case { "", "No movie to open" } })
    {
        const auto opened = MovieDecoder::open (each.location);
        ASSERT_FALSE (opened) << each.location;
        // The reason need only appear somewhere in the message, which may say more around it.
        EXPECT_NE (opened.error().message.find (each.reason), std::string::npos) << opened.error().message;
    }
}

} // namespace
} // namespace qv
