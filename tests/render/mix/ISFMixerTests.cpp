/*
 * Checks the mixer that combines a blend mode, a black-out switch, a dry/wet value and an optional
 * mask. The mode in use is derived from the stored mode and the switch, and the tests change
 * either one and read the result back. Decoding tests build a record, alter one part of it and
 * check the mixer or the error that comes out. Masks are read through a decoder installed for the
 * whole process, which the tests replace through a guard that restores it.
 */
#include "render/mix/ISFMixer.h"
#include "render/mix/MixerMask.h"

#include "support/RenderQueue.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include "support/JsonKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace qv::test {

namespace {

// A mixer record with the given blend mode and, unless null, black-out state and mask.
Json mixerRecord (const Json& blendMode, const Json& blackOut = nullptr, const Json& mask = nullptr)
{
    // A null argument stands for a key left out of the record. The blend mode is taken as any JSON
    // value, so that wrong types can be tried as well.
    Json record = Json::object();
    // Differs from the 1.0 of a newly built mixer, so a decoded amount can be told from a default.
    record["dry_wet"] = toJson (FloatValue (0.25f));
    if (! mask.is_null())
        record["mask"] = mask;
    record["blend_mode"] = blendMode;
    if (! blackOut.is_null())
        record["black_out"] = Json { { "is_on", blackOut } };
    return record;
}

std::shared_ptr<ISFMixer> decodeMixer (const Json& record)
{
    return fromJson<std::shared_ptr<ISFMixer>> (record);
}

// Decodes a record that must fail; gives the error and what went to the console meanwhile.
std::pair<DecodingError, std::string> decodeFailure (const Json& record)
{
    // Google Test allows one stderr capture at a time. It is therefore ended on the path that
    // returns the error and also on the one where decoding succeeds.
    testing::internal::CaptureStderr();
    try
    {
        decodeMixer (record);
    }
    catch (const DecodingError& error)
    {
        return { error, testing::internal::GetCapturedStderr() };
    }
    testing::internal::GetCapturedStderr();
    ADD_FAILURE() << "decoded: " << record.dump();
    // ADD_FAILURE records the failure without leaving the function, so some value still has to be
    // returned.
    return { DecodingError::dataCorrupted ({}, ""), "" };
}

// A mask record decoded by a stand-in for the mask layer; installed for one test only.
class StandInMask final : public MixerMask
{
public:
    explicit StandInMask (Json storedRecord) : record (std::move (storedRecord)) {}
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer>, const RenderProject&, int, int) override { return nullptr; }
    // Wraps the record under a key of its own, so a mask written through this class can be told
    // from a record passed through unread.
    Json encode() const override { return Json { { "stand_in", record } }; }
    Json record;
};

// The decoder in use is saved by the member initialiser, before the constructor body replaces it.
// Guards in one scope end in reverse order, so each puts back what it found.
struct InstalledMaskDecoder
{
    explicit InstalledMaskDecoder (MixerMask::Decoder decoder) : previous (MixerMask::installedDecoder())
    {
        MixerMask::installDecoder (decoder);
    }
    ~InstalledMaskDecoder() { MixerMask::installDecoder (previous); }

    MixerMask::Decoder previous;
};

} // namespace

TEST (ISFMixer, ActiveModeFollowsTheBlackOutSwitch)
{
    struct Case
    {
        BlendMode mode;
        bool blackOut;
        BlendMode active;
    };
    // The switch matters for modes whose black-out form differs. hue and left stay as they are
    // with it on, and hueBO stays a black-out mode with it off.
    const std::vector<Case> cases {
        { BlendMode::mix, true, BlendMode::mixBO },            // the project's master mixer
        { BlendMode::alphaBlack, false, BlendMode::alphaBlack }, // its preview mixer
        { BlendMode::max, true, BlendMode::maxBO },
        { BlendMode::hue, true, BlendMode::hue },
        { BlendMode::hueBO, false, BlendMode::hueBO },
        { BlendMode::left, true, BlendMode::left },
        { BlendMode::subBO, true, BlendMode::subBO },
    };
    for (const auto& each : cases)
    {
        const auto mixer = std::make_shared<ISFMixer> (each.mode, each.blackOut);
        EXPECT_EQ (mixer->blendMode(), each.mode);
        EXPECT_EQ (mixer->blackOut().isOn(), each.blackOut);
        EXPECT_EQ (mixer->activeBlendMode(), each.active) << rawValue (each.mode);
        // Without a source, a new mixer starts at full strength and with nothing driving the
        // amount.
        EXPECT_EQ (mixer->dryWet().inputValue(), 1.0f);
        EXPECT_FALSE (mixer->dryWet().map().has_value());
        EXPECT_EQ (mixer->mask(), nullptr);
    }
}

TEST (ISFMixer, SwitchingBlackOutOrTheModeReDerivesTheActiveMode)
{
    const auto mixer = std::make_shared<ISFMixer> (BlendMode::max, true);
    int notifications = 0;
    const auto subscription = mixer->subscribe ([&] { ++notifications; });

    mixer->blackOut().setIsOn (false);
    EXPECT_EQ (mixer->activeBlendMode(), BlendMode::max);
    mixer->blackOut().setIsOn (true);
    EXPECT_EQ (mixer->activeBlendMode(), BlendMode::maxBO);

    mixer->setBlendMode (BlendMode::diff);
    EXPECT_EQ (mixer->activeBlendMode(), BlendMode::diffBO);
    // Counted over the whole test: two changes of the switch and one of the mode have together
    // given a single call by this point.
    EXPECT_EQ (notifications, 1);
    // Drained while the mixer, its subscription and the counter it refers to still exist.
    drainRenderQueue();
}

TEST (ISFMixer, ADryWetSourceMapsTheAmountOnChannelZero)
{
    const auto follower = std::make_shared<ISFMixer> (BlendMode::max, false, ParameterSource::fader);
    ASSERT_TRUE (follower->dryWet().map().has_value());
    EXPECT_EQ (follower->dryWet().map()->source, ParameterSource::fader);
    EXPECT_EQ (follower->dryWet().map()->channel, 0);

    // A source that needs a modulator gets one with the mapping.
    const auto oscillating = std::make_shared<ISFMixer> (BlendMode::max, false, ParameterSource::lfo);
    EXPECT_NE (oscillating->dryWet().lfo(), nullptr);
    drainRenderQueue();
}

TEST (ISFMixer, RecordWritesItsKeysInOrderAndTheMaskOnlyWhenThereIsOne)
{
    const auto mixer = std::make_shared<ISFMixer> (BlendMode::alphaBlack, false);
    const auto plain = toJson (*mixer);
    EXPECT_EQ (keysOf (plain), (std::vector<std::string> { "dry_wet", "blend_mode", "black_out" }));
    EXPECT_EQ (plain["blend_mode"], "alphaBlack");
    EXPECT_EQ (plain["black_out"], Json ({ { "is_on", false } }));

    // A mask read without a mask layer installed is written back as it was read.
    const InstalledMaskDecoder withoutMaskLayer (nullptr);
    const Json maskRecord = { { "original_size", { 640, 360 } }, { "shapes", Json::array() } };
    const auto masked = decodeMixer (mixerRecord ("max", nullptr, maskRecord));
    ASSERT_NE (masked->mask(), nullptr);
    const auto written = toJson (*masked);
    // With a mask, its key stands between the amount and the mode, not at the end.
    EXPECT_EQ (keysOf (written), (std::vector<std::string> { "dry_wet", "mask", "blend_mode", "black_out" }));
    EXPECT_EQ (written["mask"], maskRecord);
}

TEST (ISFMixer, DecodingDefaultsBlackOutOnAndNoMask)
{
    struct Case
    {
        Json blendMode;
        Json blackOut;
        BlendMode active;
    };
    // A null switch means that the record has no such key, which reads as on: "max" alone becomes
    // maxBO. A stored black-out mode keeps its form even when the switch is stored as off.
    const std::vector<Case> cases {
        { "max", nullptr, BlendMode::maxBO },
        { "hue", nullptr, BlendMode::hue },
        { "max", false, BlendMode::max },
        { "sides", true, BlendMode::sidesBO },
        { "centerBO", false, BlendMode::centerBO },
    };
    for (const auto& each : cases)
    {
        const auto mixer = decodeMixer (mixerRecord (each.blendMode, each.blackOut));
        EXPECT_EQ (rawValue (mixer->blendMode()), each.blendMode.get<std::string>());
        EXPECT_EQ (mixer->blackOut().isOn(), each.blackOut.is_null() || each.blackOut.get<bool>());
        EXPECT_EQ (mixer->activeBlendMode(), each.active) << each.blendMode << " " << each.blackOut;
        EXPECT_EQ (mixer->mask(), nullptr);
        EXPECT_FLOAT_EQ (mixer->dryWet().inputValue(), 0.25f);
    }
}

TEST (ISFMixer, DecodedMixerStillFollowsItsBlackOutSwitch)
{
    // Stored as off, so that switching on is a real change. The active mode must follow the switch
    // object that came out of decoding, just as it does in a mixer built directly.
    const auto mixer = decodeMixer (mixerRecord ("add", false));
    mixer->blackOut().setIsOn (true);
    EXPECT_EQ (mixer->activeBlendMode(), BlendMode::addBO);
    drainRenderQueue();
}

TEST (ISFMixer, BadRecordsFailWithTheMixersOwnError)
{
    Json withoutDryWet = mixerRecord ("max");
    withoutDryWet.erase ("dry_wet");
    Json withoutMode = mixerRecord ("max");
    withoutMode.erase ("blend_mode");

    // Covers an unknown name, a wrong letter case, a wrong type, both required keys missing, and a
    // switch and a mask stored as text. All of them must come out as the mixer's error, with the
    // cause kept underneath.
    for (const auto& record : { mixerRecord ("sub"), mixerRecord ("Max"), mixerRecord (3), withoutDryWet, withoutMode,
                                mixerRecord ("max", "on"), mixerRecord ("max", nullptr, "no mask") })
    {
        const auto [error, console] = decodeFailure (record);
        EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ (error.description(), "Wrong type for MIXEr") << record.dump();
        ASSERT_NE (error.underlying(), nullptr);
        // One line: the mixer's, or that of the nested value whose read failed.
        EXPECT_EQ (std::count (console.begin(), console.end(), '\n'), 1) << console;
        // When the nested value has already printed its own line, the mixer adds none. Otherwise
        // the one line is the mixer's, and its text can be checked exactly.
        if (! error.underlying()->isReported())
            EXPECT_EQ (console, "MIXER Error " + error.underlying()->describe() + "\n");
    }
}

TEST (ISFMixer, ValueThatIsNoObjectFailsAsItIsAndPrintsNothing)
{
    // An array fails before any key is read, so the error is passed on without being wrapped and
    // without a console line.
    const auto [error, console] = decodeFailure (Json::array());
    EXPECT_NE (error.description(), "Wrong type for MIXEr");
    EXPECT_EQ (console, "");
}

TEST (ISFMixer, InstalledMaskLayerDecodesTheMask)
{
    const InstalledMaskDecoder installed ([] (const Json& record, const CodingPath&) -> std::shared_ptr<MixerMask> {
        return std::make_shared<StandInMask> (record);
    });
    const Json maskRecord = { { "shapes", Json::array() } };
    const auto mixer = decodeMixer (mixerRecord ("max", nullptr, maskRecord));
    // The cast succeeds only if the installed decoder made the mask, which rules out the holder
    // used when no decoder is installed.
    const auto* mask = dynamic_cast<const StandInMask*> (mixer->mask().get());
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (mask->record, maskRecord);
    EXPECT_EQ (toJson (*mixer)["mask"], Json ({ { "stand_in", maskRecord } }));

    // A mask that the layer cannot read fails the mixer.
    const InstalledMaskDecoder refusing ([] (const Json&, const CodingPath& path) -> std::shared_ptr<MixerMask> {
        throw DecodingError::keyNotFound (path, "shapes");
    });
    EXPECT_EQ (decodeFailure (mixerRecord ("max", nullptr, maskRecord)).first.description(), "Wrong type for MIXEr");
}

TEST (ISFMixer, EqualityFollowsTheModeAndTheDryWetValueOnly)
{
    const auto record = mixerRecord ("diff", true);
    auto otherBlackOut = record;
    otherBlackOut["black_out"]["is_on"] = false;
    auto otherMode = record;
    // With the switch on, both this record and the first one render as diffBO. They must still
    // differ, because equality looks at the stored mode and not at the active one.
    otherMode["blend_mode"] = "diffBO";

    const auto mixer = decodeMixer (record);
    // Two decodings of the same amount compare equal, unlike the two new mixers below, although
    // those both stand at 1.0.
    EXPECT_EQ (*mixer, *decodeMixer (otherBlackOut));
    EXPECT_NE (*mixer, *decodeMixer (otherMode));
    // Two new mixers have dry/wet values of their own identity.
    EXPECT_NE (ISFMixer (BlendMode::max), ISFMixer (BlendMode::max));
}

} // namespace qv::test
