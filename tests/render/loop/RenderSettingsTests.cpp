/*
 * Checks how one settings object drives the process-wide render size and frame rate, how it is
 * written to and read from JSON, and how its output switch starts and releases a frame server.
 * Setters and decoding are both expected to reach the shared values, so the tests change the
 * object and then look at the shared side. Server tests look servers up by name through a runtime
 * folder that the fixture makes for each test. Because the shared values outlive a test, the
 * fixture saves them before the body runs and puts them back afterwards.
 */
#include "render/loop/RenderSettings.h"

#include "platform/coding/JsonSchema.h"
#include "platform/frameshare/FrameShareClient.h"
#include "platform/frameshare/FrameShareDirectory.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

using Size = RenderSize::Size;
using Aspect = RenderSize::AspectRatio;

// Each test gets its own runtime folder for frame servers, and leaves the process-wide size and
// rate as it found them.
class RenderSettingsTest : public ::testing::Test
{
protected:
    // Set in the constructor so that the folder is in place before a test body starts a server or
    // lists the running ones.
    RenderSettingsTest() { environment.set ("XDG_RUNTIME_DIR", runtime.path.string()); }

    // A test body's own settings objects are gone by the time this runs, so nothing in the test
    // can change the shared values after they are restored.
    ~RenderSettingsTest() override
    {
        setSharedFPS (savedFPS);
        setSharedRenderSize (savedSize);
    }

    // The smallest record that decodes: both keys are required, the others are optional. The rate
    // is a plain int in frames per second, not a FrameRate.
    static Json stored (RenderSize size, int fps)
    {
        return Json { { "render_size", toJson (size) }, { "fps", fps } };
    }

    // Builds a new directory object on each call, so a list taken after a switch shows the servers
    // of that moment.
    static std::vector<std::string> liveNames()
    {
        std::vector<std::string> names;
        for (const auto& server : FrameShareDirectory().servers())
            names.push_back (server.name);
        return names;
    }

    // Member initialisers run before the test body, which is what makes these the values from
    // before the test.
    FrameRate savedFPS = sharedFPS();
    RenderSize savedSize = sharedRenderSize();
    qv::testing::TemporaryFolder runtime;
    // Declared after the folder and so destroyed before it: the environment is dealt with while
    // the folder object still exists.
    qv::testing::ScopedEnvironment environment;
};

TEST_F (RenderSettingsTest, StartsAt1280x720ThirtyMidWithOutputOffAndAppliesTheSize)
{
    // Both shared values are moved away from the expected start values first. Finding 1280x720
    // afterwards then proves that the constructor applied it, and finding sixty proves that it
    // left the rate alone.
    setSharedRenderSize (RenderSize (Size::p80x45, Aspect::r1x1));
    setSharedFPS (FrameRate::sixty);
    NotificationCenter center;
    int announced = 0;
    // Registered before the settings are built, because the one announcement expected comes from
    // inside their constructor. The size set above came earlier and does not count.
    const auto token = center.addObserver (notifications::renderSizeChanged, [&] (const std::any&) { ++announced; });

    RenderSettings settings (&center);
    const auto& size = settings.renderSize().get();
    EXPECT_EQ (size.renderSize, Size::p1280x720);
    EXPECT_EQ (size.aspectRatio, Aspect::r16x9);
    EXPECT_EQ (size.width, 1280.0);
    EXPECT_EQ (size.height, 720.0);
    EXPECT_EQ (settings.fps().get(), FrameRate::thirty);
    EXPECT_FALSE (settings.lofiUpscale().get());
    EXPECT_EQ (settings.recordQuality().get(), RecordQuality::mid);
    EXPECT_FALSE (settings.syphonSettings().outputEnabled().get());
    EXPECT_EQ (settings.syphonSettings().syphonServer(), nullptr);

    EXPECT_EQ (sharedRenderSize(), size);
    EXPECT_EQ (announced, 1);
    // The initialiser applies the size only; the rate is left to the loop's own start value.
    EXPECT_EQ (sharedFPS(), FrameRate::sixty);
}

TEST_F (RenderSettingsTest, LofiRendersAtThe960x540PresetOfTheChosenAspect)
{
    struct Case
    {
        Size chosen;
        Aspect aspect;
        // The preset's 540 is the shorter side and the aspect gives the other one: 16:10 gives 540
        // * 16 / 10 = 864 wide, 4:3 gives 720 wide, and 9:16 gives 540 wide by 960 high.
        double lofiWidth;
        double lofiHeight;
    };
    // The chosen sizes lie on both sides of the preset. 80x45 goes up to 864x540, so lo-fi is a
    // fixed size and not an upper limit.
    const Case cases[] = {
        { Size::p1920x1080, Aspect::r16x9,  960, 540 },
        { Size::p3840x2160, Aspect::r9x16,  540, 960 },
        { Size::p1280x720,  Aspect::r1x1,   540, 540 },
        { Size::p1440x810,  Aspect::r4x3,   720, 540 },
        { Size::p80x45,     Aspect::r16x10, 864, 540 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (std::string (label (each.chosen)) + " at " + std::string (label (each.aspect)));
        // New settings for each case, so that lo-fi starts off and the first check sees the chosen
        // size unchanged.
        RenderSettings settings;
        const RenderSize chosen (each.chosen, each.aspect);
        settings.setRenderSize (chosen);
        EXPECT_EQ (sharedRenderSize(), chosen);

        settings.setLofiUpscale (true);
        const auto lofi = sharedRenderSize();
        EXPECT_EQ (lofi.renderSize, Size::p960x540);
        EXPECT_EQ (lofi.aspectRatio, each.aspect);
        EXPECT_EQ (lofi.width, each.lofiWidth);
        EXPECT_EQ (lofi.height, each.lofiHeight);
        EXPECT_EQ (settings.renderSize().get(), chosen) << "lo-fi leaves the chosen size alone";

        // Going back works because the object kept the chosen size while the shared value held the
        // preset.
        settings.setLofiUpscale (false);
        EXPECT_EQ (sharedRenderSize(), chosen);
    }

    // A new size while lo-fi is on is applied at the lo-fi preset of its aspect.
    RenderSettings settings;
    settings.setLofiUpscale (true);
    settings.setRenderSize (RenderSize (Size::p1920x1080, Aspect::r5x4));
    EXPECT_EQ (sharedRenderSize(), RenderSize (Size::p960x540, Aspect::r5x4));
}

TEST_F (RenderSettingsTest, AFrameRateIsStoredAsTheSharedIndex)
{
    RenderSettings settings;
    // One object goes through the whole table, so each pass has to replace the rate that the pass
    // before left in the shared value.
    for (const auto& row : frameRateCases)
    {
        settings.setFPS (row.rate);
        EXPECT_EQ (sharedFPS(), row.rate);
    }
}

TEST (RecordQuality, IsCodedAsItsRawInteger)
{
    const std::pair<RecordQuality, int> cases[] = { { RecordQuality::low, 1 }, { RecordQuality::mid, 2 }, { RecordQuality::high, 3 } };
    for (const auto& [quality, raw] : cases)
    {
        EXPECT_EQ (toJson (quality), Json (raw));
        EXPECT_EQ (fromJson<RecordQuality> (Json (raw)), quality);
    }
    // 0 and 4 are the neighbours just outside the range 1 to 3. The case's name as text is refused
    // as well, since the integer is the stored form.
    for (const Json& bad : { Json (0), Json (4), Json ("mid") })
        EXPECT_THROW (fromJson<RecordQuality> (bad), DecodingError) << bad.dump();
}

TEST_F (RenderSettingsTest, EncodesTheKeysInOrderWithTheRateAsFramesPerSecond)
{
    RenderSettings settings;
    settings.setRenderSize (RenderSize (Size::p640x360, Aspect::r9x16));
    settings.setFPS (FrameRate::hundredTwenty);
    settings.setLofiUpscale (true);
    settings.setRecordQuality (RecordQuality::high);

    // Compared as text, so key order and number form count too. The size written is the chosen
    // one, turned to 360x640 by the 9:16 aspect, although lo-fi is on and the shared size is
    // 540x960. The rate appears as 120 and not as its index 3, and the quality set above has no
    // key at all.
    const Json expected = {
        { "render_size", { { "width", 360.0 }, { "height", 640.0 }, { "render_size", 3 }, { "aspect_ratio", 3 } } },
        { "fps", 120 },
        { "lofi_upscale", true },
        { "syphon_settings", { { "output_enabled", false } } },
    };
    EXPECT_EQ (toJson (settings).dump(), expected.dump());
}

TEST_F (RenderSettingsTest, DecodingAppliesEveryKeyAndLeavesOutTheQuality)
{
    RenderSettings settings;
    // Quality and output are first set to something other than what the decoding should leave,
    // otherwise their reset could not be seen.
    settings.setRecordQuality (RecordQuality::high);
    settings.syphonSettings().setOutputEnabled (true);
    ASSERT_NE (settings.syphonSettings().syphonServer(), nullptr);

    // Optional keys absent: lo-fi off, output off (the running server is released).
    JsonCoder<RenderSettings>::decodeInto (settings, stored (RenderSize (Size::p1920x1080, Aspect::r4x3), 24), {});
    EXPECT_EQ (settings.renderSize().get(), RenderSize (Size::p1920x1080, Aspect::r4x3));
    EXPECT_EQ (settings.fps().get(), FrameRate::twentyfour);
    EXPECT_EQ (sharedFPS(), FrameRate::twentyfour);
    EXPECT_FALSE (settings.lofiUpscale().get());
    // The record says nothing about quality, and decoding still returns it to mid instead of
    // keeping the high set above.
    EXPECT_EQ (settings.recordQuality().get(), RecordQuality::mid);
    EXPECT_FALSE (settings.syphonSettings().outputEnabled().get());
    EXPECT_EQ (settings.syphonSettings().syphonServer(), nullptr);
    EXPECT_TRUE (liveNames().empty());
    EXPECT_EQ (sharedRenderSize(), RenderSize (Size::p1920x1080, Aspect::r4x3));

    // Lo-fi decoded after the size: the shared size reflects both.
    auto json = stored (RenderSize (Size::p1920x1080, Aspect::r4x3), 60);
    json["lofi_upscale"] = true;
    // An output record without its switch is accepted and reads as off.
    json["syphon_settings"] = Json::object();
    JsonCoder<RenderSettings>::decodeInto (settings, json, {});
    EXPECT_EQ (sharedRenderSize(), RenderSize (Size::p960x540, Aspect::r4x3));
    EXPECT_EQ (sharedFPS(), FrameRate::sixty);
    EXPECT_FALSE (settings.syphonSettings().outputEnabled().get());

    // And what it wrote reads back the same.
    RenderSettings copy;
    JsonCoder<RenderSettings>::decodeInto (copy, toJson (settings), {});
    EXPECT_EQ (toJson (copy).dump(), toJson (settings).dump());
}

TEST_F (RenderSettingsTest, UnusableStoredSettingsAreAWrongType)
{
    const auto valid = stored (RenderSize(), 30);
    struct Case
    {
        const char* what;
        Json json;
    };
    // Copies the valid record and sets one key, adding it where the valid record has none, as with
    // lofi_upscale. Each case then differs from a good record in one place, which must be the
    // cause of its failure.
    const auto with = [&] (const char* key, Json value) {
        auto json = valid;
        json[key] = std::move (value);
        return json;
    };
    // The counterpart for required keys: the same valid record with one key taken out.
    const auto without = [&] (const char* key) {
        auto json = valid;
        json.erase (key);
        return json;
    };
    // A rate must match a supported number of frames per second exactly: 25 is refused and not
    // rounded to 24 or 30. 1 is refused too, although it is the shared index of thirty.
    const Case cases[] = {
        { "not an object",           Json::array() },
        { "no size",                 without ("render_size") },
        { "no rate",                 without ("fps") },
        { "a rate of 25",            with ("fps", 25) },
        { "a rate as text",          with ("fps", "30") },
        { "a rate index",            with ("fps", 1) },
        { "lo-fi as text",           with ("lofi_upscale", "yes") },
        { "a size of another shape", with ("render_size", Json { { "render_size", 42 }, { "aspect_ratio", 1 } }) },
        { "output switch as number", with ("syphon_settings", Json { { "output_enabled", 1 } }) },
        { "output settings as text", with ("syphon_settings", "on") },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        RenderSettings settings;
        // Caught by hand because the error's content is checked as well. Whether a key is missing,
        // has the wrong type or fails inside a nested record, the caller gets the same kind and
        // text, naming the settings as a whole.
        try
        {
            JsonCoder<RenderSettings>::decodeInto (settings, each.json, {});
            ADD_FAILURE() << "decoded";
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for RenderSettings");
        }
    }
}

TEST_F (RenderSettingsTest, AStoredOutputSwitchStartsAServerAndEachInstanceIsToldApart)
{
    auto json = stored (RenderSize(), 30);
    json["syphon_settings"] = { { "output_enabled", true } };

    // Both objects live to the end of the test, so their servers run side by side. The first one
    // decoded takes the plain name, and the second finds it in use and gets the number 2.
    RenderSettings first, second;
    JsonCoder<RenderSettings>::decodeInto (first, json, {});
    JsonCoder<RenderSettings>::decodeInto (second, json, {});
    EXPECT_TRUE (first.syphonSettings().outputEnabled().get());
    ASSERT_NE (first.syphonSettings().syphonServer(), nullptr);
    ASSERT_NE (second.syphonSettings().syphonServer(), nullptr);
    EXPECT_EQ (first.syphonSettings().syphonServer()->name(), "Quorvela");
    EXPECT_EQ (second.syphonSettings().syphonServer()->name(), "Quorvela 2");
    EXPECT_EQ (liveNames(), (std::vector<std::string> { "Quorvela", "Quorvela 2" }));

    // On again while on: a new server in place of the old, under the same name.
    const auto old = first.syphonSettings().syphonServer()->id();
    first.syphonSettings().setOutputEnabled (true);
    EXPECT_NE (first.syphonSettings().syphonServer()->id(), old);
    EXPECT_EQ (first.syphonSettings().syphonServer()->name(), "Quorvela");
    // Two and not three: the replaced server has left the directory. Had it still held its name,
    // the new one could not have taken it without a number.
    EXPECT_EQ (liveNames().size(), 2u);

    // Frames go to the running server; with output off there is none to publish to.
    auto client = FrameShareClient::connectByName ("Quorvela");
    // One pixel wide and two rows high at four bytes a pixel: 1 to 4 are the bottom row and 5 to 8
    // the top row. The client gets the rows in the opposite order, so 5 to 8 come first.
    const std::vector<std::uint8_t> pixels { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_TRUE (first.syphonSettings().publishFrame (1, 2, pixels));
    SharedFrame frame;
    ASSERT_TRUE (client.pull (frame));
    EXPECT_EQ (frame.pixels, (std::vector<std::uint8_t> { 5, 6, 7, 8, 1, 2, 3, 4 })) << "read-back rows arrive top first";

    // Switching one instance off must leave the other's server running under its numbered name,
    // without renumbering it.
    first.syphonSettings().setOutputEnabled (false);
    EXPECT_FALSE (first.syphonSettings().publishFrame (1, 2, pixels));
    EXPECT_EQ (liveNames(), (std::vector<std::string> { "Quorvela 2" }));
}

TEST_F (RenderSettingsTest, AServerThatCannotStartLeavesOutputOffWithItsReason)
{
    // A runtime folder under a plain file cannot hold the frame-share folder.
    const auto blocker = runtime.path / "file";
    std::ofstream (blocker) << "x";
    environment.set ("XDG_RUNTIME_DIR", blocker.string());

    RenderSettings settings;
    auto& syphon = settings.syphonSettings();
    std::vector<bool> announced;
    // Between subscribing and the end of the failed start exactly one value may arrive, and it
    // must be false. A switch that went on and then back off would leave a true in the list.
    const auto subscription = syphon.outputEnabled().subscribe ([&] (bool on) { announced.push_back (on); });

    syphon.setOutputEnabled (true);
    EXPECT_FALSE (syphon.outputEnabled().get());
    EXPECT_EQ (announced, std::vector<bool> { false }) << "the switch never shows on for a server that is not there";
    EXPECT_EQ (syphon.syphonServer(), nullptr);
    ASSERT_TRUE (syphon.startError().get().has_value());
    EXPECT_NE (syphon.startError().get()->find ("could not start"), std::string::npos);

    // Decoding a stored true fails the same way, as a value and not as a decoding error.
    auto json = stored (RenderSize(), 30);
    json["syphon_settings"] = { { "output_enabled", true } };
    EXPECT_NO_THROW (JsonCoder<RenderSettings>::decodeInto (settings, json, {}));
    EXPECT_FALSE (syphon.outputEnabled().get());
    EXPECT_TRUE (syphon.startError().get().has_value());

    // The same settings object is used again with a usable folder. The start has to look the path
    // up anew, and its success has to clear the reason left by the failures.
    environment.set ("XDG_RUNTIME_DIR", runtime.path.string());
    syphon.setOutputEnabled (true);
    EXPECT_TRUE (syphon.outputEnabled().get());
    EXPECT_FALSE (syphon.startError().get().has_value());
    EXPECT_EQ (liveNames(), std::vector<std::string> { "Quorvela" });
}

} // namespace qv::test
