/*
 * Follows render_settings from the state file into the live program and back. Loading must fill
 * the settings object and also act on it: the shared render size and frame rate change, and the
 * output switch starts a frame-sharing server. The tests therefore compare the getters, the shared
 * values and the server count, then the JSON after a save. Since a server belongs to its state,
 * the count must return to zero when the state is released or when decoding fails halfway.
 */
#include "GlobalStateTestSupport.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/frameshare/FrameShareDirectory.h"
#include "render/loop/RenderSettings.h"
#include "render/output/VideoRecorder.h"
#include "support/JsonEdits.h"

#include <optional>
#include <string>

namespace qv::test {
namespace {

using Size = RenderSize::Size;
using Aspect = RenderSize::AspectRatio;

// Adds the two members no state file can do without, so a failure in these tests comes from the
// settings or from a member the test spoils itself.
Json fileWithRenderSettings (const Json& settings)
{
    Json file = Json::object();
    file["midi_module"] = savedMidiModule();
    file["auth_a_p_i"] = savedAccount();
    file["render_settings"] = settings;
    return file;
}

// Asks the directory and not a state, so it can also count a server whose state is gone or was
// never finished.
std::size_t liveServers()
{
    return FrameShareDirectory().servers().size();
}

using StateRenderSettings = GlobalStateFileTest;

// The cases share one process and one state file, so each must release its state and its server
// before the next begins.
TEST_F (StateRenderSettings, SavedSettingsLoadWithTheirEffectsAndAreWrittenBackAsRead)
{
    struct Case
    {
        const char* what;
        RenderSize size;
        int fps;
        // The enum value expected for the number in fps: the file holds 60, the getter returns
        // FrameRate::sixty.
        FrameRate rate;
        bool lofi;
        bool output;
        RenderSize shared; // what the passes render at
    };
    // Lo-fi changes what is rendered, not what was chosen: with 1920 x 1080 at 16:9 saved, the
    // shared size is 960 x 540 at 16:9. Without lo-fi, as in the 640 x 360 case at 4:3, the shared
    // size equals the saved one.
    const Case cases[] {
        { "lo-fi renders the 960 x 540 preset of the aspect", RenderSize (Size::p1920x1080, Aspect::r16x9), 60, FrameRate::sixty,
          true, false, RenderSize (Size::p960x540, Aspect::r16x9) },
        { "the output switch starts a server", RenderSize (Size::p640x360, Aspect::r4x3), 24, FrameRate::twentyfour,
          false, true, RenderSize (Size::p640x360, Aspect::r4x3) },
        { "the largest size at the fastest rate", RenderSize (Size::p3840x2160, Aspect::r9x16), 120, FrameRate::hundredTwenty,
          false, false, RenderSize (Size::p3840x2160, Aspect::r9x16) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Used twice, as the input and as the expected output, so it has to contain every key the
        // settings write.
        const Json record { { "render_size", toJson (c.size) },
                            { "fps", c.fps },
                            { "lofi_upscale", c.lofi },
                            { "syphon_settings", Json { { "output_enabled", c.output } } } };
        writeStateFile (fileWithRenderSettings (record));

        // Not const, because the state is released by hand at the end of the pass.
        auto state = GlobalState::load();
        ASSERT_FALSE (state->loadError().has_value()) << *state->loadError();
        const auto& settings = state->renderSettings();
        EXPECT_EQ (settings.renderSize().get(), c.size);
        EXPECT_EQ (settings.fps().get(), c.rate);
        EXPECT_EQ (settings.lofiUpscale().get(), c.lofi);
        // The file has no key for the record quality, so each load starts from the same value.
        EXPECT_EQ (settings.recordQuality().get(), RecordQuality::mid);
        EXPECT_EQ (settings.syphonSettings().outputEnabled().get(), c.output);
        EXPECT_EQ (settings.syphonSettings().syphonServer() != nullptr, c.output);
        EXPECT_EQ (liveServers(), c.output ? 1u : 0u);
        EXPECT_EQ (sharedRenderSize(), c.shared);
        EXPECT_EQ (sharedFPS(), c.rate);

        ASSERT_TRUE (state->save());
        // The size written back is the chosen one. Saving the reduced lo-fi size instead would
        // lose the user's setting.
        EXPECT_EQ (savedState()["render_settings"], record);
        // Drops the state and then lets pending work finish before counting. Without this, a
        // server from one case could be counted in the next.
        state.reset();
        settle();
        EXPECT_EQ (liveServers(), 0u) << "the server goes with its state";
    }
}

TEST_F (StateRenderSettings, AFileWithoutThemOrTheirOptionalKeysGetsTheFreshOnes)
{
    // render_size and fps are the two keys a settings record needs. The loop tries a record with
    // only these, then a file with no render_settings at all, and both must end with lo-fi and
    // output off.
    const Json onlyRequired { { "render_size", toJson (RenderSize (Size::p320x180, Aspect::r1x1)) }, { "fps", 30 } };
    for (const auto& file : { fileWithRenderSettings (onlyRequired), without (fileWithRenderSettings (onlyRequired), "render_settings") })
    {
        writeStateFile (file);
        const auto state = GlobalState::load();
        ASSERT_FALSE (state->loadError().has_value()) << *state->loadError();
        EXPECT_FALSE (state->renderSettings().lofiUpscale().get());
        EXPECT_FALSE (state->renderSettings().syphonSettings().outputEnabled().get());
        EXPECT_EQ (liveServers(), 0u);
    }
}

TEST_F (StateRenderSettings, AnUnknownFrameRateFailsTheWholeState)
{
    // Both required keys are present and the size is valid, so only the 25 can be at fault.
    const Json record { { "render_size", toJson (RenderSize()) }, { "fps", 25 } };
    std::optional<DecodingError> thrown;
    // The captured text is not checked here; the error itself is what matters.
    printedBy ([&] {
        try
        {
            GlobalState::decode (fileWithRenderSettings (record).dump());
        }
        catch (const DecodingError& error)
        {
            thrown = error;
        }
    });
    ASSERT_TRUE (thrown.has_value());
    EXPECT_EQ (thrown->description(), "Wrong type for GlobalState");
    ASSERT_NE (thrown->underlying(), nullptr);
    // The cause is a type mismatch of RenderSettings as a whole, not a missing key as when the
    // account is left out.
    EXPECT_EQ (thrown->underlying()->kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ (thrown->underlying()->description(), "Wrong type for RenderSettings");
    EXPECT_FALSE (std::filesystem::exists (stateFile()));
}

TEST_F (StateRenderSettings, AStateThatFailsAfterItsSettingsLeavesNoServerRunning)
{
    // The output switch is read and starts its server before the bad local-file collection fails the file.
    auto file = fileWithRenderSettings (with (freshRenderSettings(), "syphon_settings", Json { { "output_enabled", true } }));
    // An array where an object is expected, which the state refuses without falling back to a
    // default.
    file["local_manager"] = Json::array();
    bool threw = false;
    printedBy ([&] {
        try
        {
            GlobalState::decode (file.dump());
        }
        catch (const DecodingError&)
        {
            threw = true;
        }
    });
    EXPECT_TRUE (threw);
    // Counted without settle(), so the server must already have stopped by the time the error
    // reaches the caller.
    EXPECT_EQ (liveServers(), 0u);
}

TEST_F (StateRenderSettings, ChangesMadeThroughTheStateAreSaved)
{
    const auto state = GlobalState::create();
    ASSERT_TRUE (state->save());
    // The baseline: shows that the differences found after the second save come from the setters
    // below.
    EXPECT_EQ (savedState()["render_settings"], freshRenderSettings());

    state->renderSettings().setLofiUpscale (true);
    state->renderSettings().setFPS (FrameRate::sixty);
    state->renderSettings().setRecordQuality (RecordQuality::high);
    ASSERT_TRUE (state->save());
    const auto saved = savedState()["render_settings"];
    // Starting from the fresh record, only two keys may change. Comparing whole records also shows
    // that setting the quality adds no key of its own.
    EXPECT_EQ (saved, with (with (freshRenderSettings(), "lofi_upscale", true), "fps", 60)) << "the record quality is not saved";
}

TEST_F (StateRenderSettings, TheStateMakesItsRecorderButNoFolder)
{
    const auto state = GlobalState::create();
    // Must stop the test on null, since the next lines use the recorder.
    ASSERT_NE (state->videoRecorder(), nullptr);
    EXPECT_EQ (state->videoRecorder()->baseURL(), home.tree() / "recordings");
    EXPECT_FALSE (std::filesystem::exists (home.tree())) << "the first recording makes the folder";
    EXPECT_FALSE (state->videoRecorder()->isRecording());
}

} // namespace
} // namespace qv::test
