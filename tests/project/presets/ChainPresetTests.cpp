/*
 * Checks a single ChainPreset: what it takes from its chain, which keys its JSON record holds, how
 * strictly that record is read, when two presets are equal and how the stored picture becomes
 * pixels. Most tests build a preset around namedChain and compare it with its record, or edit the
 * record and decode it again. A picture is stored as the base64 text of a PNG, compressed with
 * lzma and encoded as base64 once more, and localThumbnailImage() undoes these steps in reverse.
 * The last tests take a screenshot through ChainImageManager into a preset file, which is read
 * back with ChainPresetFiles.
 */
#include "PresetTestSupport.h"
#include "platform/files/FileURL.h"

#include "platform/coding/Base64.h"
#include "platform/files/AtomicFile.h"
#include "project/ChainCode.h"
#include "project/ChainPresetFiles.h"
#include "render/mix/ISFMixer.h"
#include "support/JsonEdits.h"
#include "support/JsonKeys.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

using test::keysOf;
using test::with;
using test::without;
using test::namedChain;

// Gives a valid record to edit, built anew on each call. Both flags are on, so an is_layer that
// reads as false can only come from the edit, and neither image nor published_id is there until a
// case adds it.
Json presetRecord()
{
    return toJson (ChainPreset (namedChain ("Glow"), true, std::nullopt, true));
}

//==============================================================================
TEST (ChainPreset, AroundAChainTakesItsIdAndItsModulationSources)
{
    const auto chain = namedChain ("Glow");
    // This mapping and the feedback switch below are the two modulation sources that mods() has to
    // report for the chain.
    chain->videoEffects().get()[0]->mixer().dryWet().setMap (ParameterSourceData (ParameterSource::mod3, 0));
    chain->setFeedback (true);

    const ChainPreset preset (chain, std::nullopt, std::filesystem::path ("/tmp/Glow.json"), false);
    // A preset built around a chain shares the id of that chain. One decoded from a record gets
    // its own, as a later test shows.
    EXPECT_EQ (preset.id(), chain->id());
    EXPECT_EQ (preset.chain(), chain);
    EXPECT_EQ (preset.title(), "Glow");
    EXPECT_FALSE (preset.isFeedback().get()) << "no flag given means off, whatever the chain says";
    EXPECT_TRUE (preset.mods().get().mod3);
    // The preset's own feedback flag is off while mods() still reports feedback, so the two must
    // not be treated as one value.
    EXPECT_TRUE (preset.mods().get().feedback);
    EXPECT_FALSE (preset.isLayer());
    EXPECT_FALSE (preset.isSaved().get());
    EXPECT_FALSE (preset.publishedId().get().has_value());
    EXPECT_EQ (preset.localURL(), std::filesystem::path ("/tmp/Glow.json"));
}

TEST (ChainPreset, WritesItsKeysInOrderAndTheOptionalOnesOnlyWhenPresent)
{
    ChainPreset preset (namedChain ("Glow"), true, std::nullopt, true);
    // The expected list is compared in order, so moving a key in the encoder fails here even if
    // the content stays the same. The absent image and published id leave no key at all, not a
    // null.
    EXPECT_EQ (keysOf (toJson (preset)),
               (std::vector<std::string> { "chain", "locked_effects", "is_feedback", "is_layer" }));

    preset.setImage ("abc");
    preset.setPublishedId ("shared-7");
    const auto record = toJson (preset);
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "chain", "locked_effects", "is_feedback", "is_layer",
                                                            "image", "published_id" }));
    EXPECT_EQ (record["image"], "abc");
    EXPECT_EQ (record["published_id"], "shared-7");
}

TEST (ChainPreset, ReadBackItHasAFreshIdTheSameChainAndNoFile)
{
    // Everything the record can carry gets a value that differs from the default. The file path
    // and the saved flag are set too, so finding them empty after reading shows that they do not
    // travel with the record.
    ChainPreset preset (namedChain ("Glow", 2), true, std::filesystem::path ("/tmp/x.json"), true);
    preset.setLockedEffects ({ test::samplerItem() });
    preset.setImage ("picture");
    preset.setPublishedId ("p-1");
    preset.setSaved (true);

    const auto read = fromJson<std::shared_ptr<ChainPreset>> (toJson (preset));
    // The id of the preset is not part of the record and comes out new, while the id of the chain
    // inside it survives.
    EXPECT_NE (read->id(), preset.id());
    EXPECT_EQ (read->chain()->id(), preset.chain()->id());
    EXPECT_EQ (read->chain()->videoEffects().get().size(), 2u);
    EXPECT_EQ (read->lockedEffects().size(), 1u);
    EXPECT_TRUE (read->isFeedback().get());
    EXPECT_TRUE (read->isLayer());
    EXPECT_EQ (read->image(), std::optional<std::string> ("picture"));
    EXPECT_EQ (read->publishedId().get(), std::optional<std::string> ("p-1"));
    EXPECT_FALSE (read->localURL().has_value());
    EXPECT_FALSE (read->isSaved().get());
    EXPECT_FALSE (read->remoteData().has_value());
}

TEST (ChainPreset, OptionalKeysOfAWrongTypeReadAsAbsent)
{
    struct Case
    {
        const char* label;
        Json record;
        bool isLayer;
        bool hasImage;
        bool hasPublishedId;
    };
    // A wrong type in an optional key counts as a missing key and does not throw: is_layer given
    // as the text "true" reads as false. Where the edit concerns published_id or image, is_layer
    // is untouched and stays true.
    const Case cases[] {
        { "no is_layer", without (presetRecord(), "is_layer"), false, false, false },
        { "is_layer a string", with (presetRecord(), "is_layer", "true"), false, false, false },
        { "published_id a number", with (presetRecord(), "published_id", 12), true, false, false },
        { "image an object", with (presetRecord(), "image", Json::object()), true, false, false },
        { "both present", with (with (presetRecord(), "image", "i"), "published_id", "p"), true, true, true },
    };
    for (const auto& each : cases)
    {
        const auto read = fromJson<std::shared_ptr<ChainPreset>> (each.record);
        EXPECT_EQ (read->isLayer(), each.isLayer) << each.label;
        EXPECT_EQ (read->image().has_value(), each.hasImage) << each.label;
        EXPECT_EQ (read->publishedId().get().has_value(), each.hasPublishedId) << each.label;
        // Writing it back leaves out what it does not have.
        EXPECT_EQ (toJson (*read).contains ("image"), each.hasImage) << each.label;
    }
}

TEST (ChainPreset, RequiredKeysFailWithTheDecodersOwnError)
{
    struct Case
    {
        const char* label;
        Json record;
        bool printsChainLine;
    };
    // Each case breaks one required key. Only a chain that is present but cannot be decoded prints
    // the load error line; a missing key or a flag of the wrong type just throws.
    const Case cases[] {
        { "no is_feedback", without (presetRecord(), "is_feedback"), false },
        { "is_feedback a string", with (presetRecord(), "is_feedback", "yes"), false },
        { "no locked_effects", without (presetRecord(), "locked_effects"), false },
        { "no chain", without (presetRecord(), "chain"), false },
        { "a broken chain", with (presetRecord(), "chain", { { "video_effects", Json::array() } }), true },
    };
    for (const auto& each : cases)
    {
        // Decoding goes into an existing preset, so its id can be compared afterwards: a failed
        // decode must not replace it.
        ChainPreset preset;
        const auto before = preset.id();
        ::testing::internal::CaptureStderr();
        EXPECT_THROW (JsonCoder<ChainPreset>::decodeInto (preset, each.record, CodingPath()), DecodingError)
            << each.label;
        const auto printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ (printed.find ("Chain Load Error") != std::string::npos, each.printsChainLine) << each.label;
        EXPECT_EQ (printed.find ("ChainPreset"), std::string::npos) << each.label;
        EXPECT_EQ (preset.id(), before) << each.label;
    }
}

TEST (ChainPreset, PresetsAreTheSameWhenTheirIdsAre)
{
    // The first two presets share this chain and therefore its id, so they are equal despite
    // different feedback and layer flags. The third has the same title but a chain of its own, and
    // differs.
    const auto chain = namedChain ("One");
    const ChainPreset a (chain, false, std::nullopt, false);
    const ChainPreset b (chain, true, std::nullopt, true);
    const ChainPreset c (namedChain ("One"), false, std::nullopt, false);
    EXPECT_TRUE (a == b);
    EXPECT_EQ (a.hashValue(), b.hashValue());
    EXPECT_FALSE (a == c);
}

//==============================================================================
TEST (ChainPresetThumbnail, ComesFromTheDoublyEncodedPicture)
{
    ChainPreset preset (namedChain ("Shot"), false, std::nullopt, false);
    EXPECT_FALSE (preset.localThumbnailImage().has_value());

    // The PNG constant is already base64 text, so compressing and encoding it here gives the
    // double encoding that the thumbnail reader expects.
    preset.setImage (compressToBase64 (CompressionAlgorithm::lzma, test::twoPixelPNG));
    const auto picture = preset.localThumbnailImage();
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->width, 2);
    EXPECT_EQ (picture->height, 1);
    // Four bytes per pixel make 8 bytes for the 2 x 1 picture. Blue stays at 255 beside an alpha
    // of 128, so the colours are not multiplied by alpha.
    EXPECT_EQ (picture->rgba, (std::vector<std::uint8_t> { 255, 0, 0, 255, 0, 0, 255, 128 }));
}

TEST (ChainPresetThumbnail, EveryFailureGivesNone)
{
    struct Case
    {
        const char* label;
        std::string image;
        bool printsDecompressionError;
    };
    // Each case gets a step further before it fails: the outer base64, the decompression, the
    // inner base64, the picture data and last the claimed size. At four bytes per pixel, 100000 x
    // 100000 would need 40,000,000,000 bytes, so that picture has to be refused. Only the failed
    // decompression prints its error.
    const Case cases[] {
        { "not base64", "not base64 at all!", false },
        { "base64 that does not decompress", base64Encode (std::string_view ("plain bytes, no xz stream")), true },
        { "a compressed text that is not base64", *compressToBase64 (CompressionAlgorithm::lzma, "??"), false },
        { "base64 of something that is no picture",
          *compressToBase64 (CompressionAlgorithm::lzma, base64Encode (std::string_view ("GIF? no"))), false },
        { "a picture claiming to be huge", *compressToBase64 (CompressionAlgorithm::lzma, test::hugeClaimPNG), false },
    };
    for (const auto& each : cases)
    {
        ChainPreset preset (namedChain ("Shot"), false, std::nullopt, false);
        preset.setImage (each.image);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (preset.localThumbnailImage().has_value()) << each.label;
        const auto printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ (printed.find ("Decompression error: ") != std::string::npos, each.printsDecompressionError)
            << each.label << ": " << printed;
    }
}

TEST (ChainImageManager, StoresTheScreenshotInThePresetFile)
{
    test::TemporaryDocuments documents;
    // A space cannot stand in a URL as it is, so this name also tests the way from path to URL and
    // back to the same file.
    const auto file = documents.folder.path / "My Chain.json";
    ChainPresetFiles::saveChainPreset (ChainPreset (namedChain ("Shot"), true, std::nullopt, false), file);

    ::testing::internal::CaptureStderr();
    // The screenshot goes in as plain base64 of the PNG. Compressing it is the work of saveImage,
    // or the thumbnail below could not be decoded.
    ChainImageManager::saveImage (test::twoPixelPNG, fileURL (file));
    const auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (printed.find ("Saved image"), std::string::npos);

    const auto read = ChainPresetFiles::readPresetFile (file);
    ASSERT_NE (read, nullptr);
    // Feedback was on when the preset was saved, so storing the image has to keep the other
    // fields.
    EXPECT_TRUE (read->isFeedback().get());
    const auto picture = read->localThumbnailImage();
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->width, 2);
}

TEST (ChainImageManager, ATargetThatIsNoFileURLDoesNothing)
{
    test::TemporaryDocuments documents;
    const auto file = documents.folder.path / "chain.json";
    ChainPresetFiles::saveChainPreset (ChainPreset (namedChain ("Shot"), false, std::nullopt, false), file);
    const auto before = readWholeFile (file);

    // The first target is the plain path of a preset that does exist. Without the file scheme it
    // must still be ignored, like a web address or an empty text.
    for (const std::string& target : { file.string(), std::string ("http://example.com/chain.json"), std::string ("") })
    {
        ::testing::internal::CaptureStderr();
        ChainImageManager::saveImage (test::twoPixelPNG, target);
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), "") << target;
    }
    // One comparison after the loop is enough, since a change made by any of the three targets
    // would still be in the file.
    EXPECT_EQ (readWholeFile (file), before);
}

} // namespace
} // namespace qv
