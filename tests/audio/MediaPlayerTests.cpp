// The standalone media player on the null audio devices: a generated WAV plays through the null
// output, seeks, reports its progress and feeds the analyser; the device lists follow devices
// plugged in and out; the audio clip reads its length and name from its file.
#include "audio/AudioClip.h"
#include "audio/DSPProcessor.h"
#include "audio/MediaPlayer.h"
#include "platform/audio/NullAudioDevices.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/files/FileURL.h"

#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/RenderQueue.h"
#include "support/TemporaryFolder.h"
#include "support/TestWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace qv {
namespace {

using namespace std::chrono_literals;

// Player, device and clip work finishes later than the call that starts it, so these tests pump
// the message loop until a condition holds, with a 30 s limit, and touch the analyser's render
// state on the render queue. The fixture joins one player to one analyser: choosing a source, a
// device and a file starts playback, and a tick then renders what the analyser has heard. Clip
// tests wait for the file reads before looking at names and lengths. The environment registers
// during static initialisation, ahead of the test run, and GoogleTest owns and deletes it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Returns the first record with this name, or null when none has it. Tests use null both as a
// failed lookup and as the expected answer for an unplugged device, and they compare the returned
// pointers to tell whether a record was kept or replaced.
MediaPlayer::DevicePointer deviceNamed (const ObservableSCA::DeviceList& list, const std::string& name)
{
    const auto found = std::find_if (list.begin(), list.end(), [&] (const auto& record) { return record->name() == name; });
    return found != list.end() ? *found : nullptr;
}

// Keeps the order of the list, which the sortedness check depends on.
std::vector<std::string> namesOf (const ObservableSCA::DeviceList& list)
{
    std::vector<std::string> names;
    for (const auto& record : list)
        names.push_back (record->name());
    return names;
}

class MediaPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start from the standard null devices and deliver what is already posted before the
        // analyser is attached, so leftover messages do not run in the middle of a test.
        NullAudioDevices::reset();
        testing::runPostedMessages();
        player->attachAnalyser (analyser);
        test::settle();
    }

    void TearDown() override
    {
        // The engine is reset while the analyser is still attached, because the reset also makes
        // the analyser inactive. Detaching first would leave it out of that step.
        player->resetAudioEngine();
        player->attachAnalyser (nullptr);
        test::settle();
    }

    // One render tick of the analyser, as the render loop runs it.
    void tick()
    {
        test::onRenderQueue ([&] { analyser->render(); });
    }

    float highBand()
    {
        // Index 1 is the high band. The envelope is read on the render queue, where tick() also
        // renders, so the read cannot overlap a render.
        return test::onRenderQueue ([&] { return analyser->filters()[1]->envelope()->envelopeRenderOutput(); });
    }

    // The file source on the null output, the player's path built.
    void playThroughNullOutput (const std::filesystem::path& file)
    {
        // The order matters: the source is set first, selecting the defaults creates the device
        // lists, and only then can the null output be found and chosen. The posted messages run
        // before the file is given, so playback starts on the chosen output. The ASSERT macros
        // return without a value, so this helper has to return void.
        player->setAudioSource (AudioSource::audioFile);
        player->selectDefaultDevices();
        ASSERT_NE (player->deviceLists(), nullptr);
        const auto output = deviceNamed (player->deviceLists()->outputDevices().get(), "Null Output");
        ASSERT_NE (output, nullptr);
        player->setSelectedOutputDevice (output);
        ASSERT_TRUE (testing::runPostedMessages());
        player->useAudioFile (file);
        ASSERT_TRUE (testing::runMessagesUntil ([&] { return player->isPlaying(); }, 30s));
    }

    // Members are destroyed in reverse order, so the fixture lets go of the player before the
    // analyser, and of both before the folder with the file being played.
    testing::TemporaryFolder folder;
    std::shared_ptr<DSPProcessor> analyser = std::make_shared<DSPProcessor>();
    std::shared_ptr<MediaPlayer> player = std::make_shared<MediaPlayer>();
};

TEST_F (MediaPlayerTest, AWavPlaysThroughTheNullOutputSeeksReportsProgressAndFeedsTheAnalyser)
{
    // Three seconds of a 4 kHz tone, inside the high band.
    const auto file = folder / "tone.wav";
    // 44100 Hz differs from the 48000 Hz used by the clip tests, and the player must report this
    // file's own rate below.
    testing::writeToneWav (file, { { 3.0, 4000.0, 0.5 } }, 44100, 2);
    playThroughNullOutput (file);

    EXPECT_EQ (player->currentTotalAudioTime().get(), std::optional<double> (3.0)) << "the length comes from the file";
    EXPECT_EQ (player->sampleRate(), 44100.0);
    EXPECT_TRUE (analyser->isActive());

    // The analyser hears the played file in blocks of the buffer size.
    ASSERT_TRUE (testing::runMessagesUntil ([&] {
        // Each poll renders once, since the envelope moves only when the analyser renders.
        tick();
        return highBand() > 0.5f;
    }, 30s)) << highBand();
    // 512 is the buffer size of a player whose record names none.
    EXPECT_EQ (test::onRenderQueue ([&] { return analyser->lastSamples().size(); }), 512u);

    // Progress moves on with the playback.
    ASSERT_TRUE (testing::runMessagesUntil ([&] {
        player->updateTimestamp();
        return player->currentAudioProgress().get() > 0.0f;
    }, 30s));
    EXPECT_LT (player->currentAudioProgress().get(), 1.0f);

    // A seek plays on from there; one past the end stays at the end.
    player->seek (2.0);
    // The seek start is exactly the requested time, while the playback time may already have run
    // past it, hence the looser check.
    EXPECT_EQ (player->currentSeekStart().get(), 2.0);
    EXPECT_GE (player->currentPlaybackTime(), 2.0);
    player->seek (99.0);
    // The target is clamped to the length: 99 s in a 3 s file becomes 3.0, so progress reaches
    // exactly 1 and the timestamp reads 0:03.
    EXPECT_EQ (player->currentSeekStart().get(), 3.0);
    ASSERT_TRUE (testing::runMessagesUntil ([&] {
        player->updateTimestamp();
        return player->currentAudioProgress().get() == 1.0f;
    }, 30s));
    EXPECT_EQ (player->currentAudioTimestamp().get(), "0:03");

    // Going back from the end leaves the player playing, which gives pause() something to stop.
    player->seek (0.5);
    ASSERT_TRUE (player->isPlaying());
    player->pause();
    EXPECT_FALSE (player->isPlaying());

    player->resetAudioEngine();
    // After a reset the length is a present value of zero, not an empty optional.
    EXPECT_EQ (player->currentTotalAudioTime().get(), std::optional<double> (0.0));
    EXPECT_FALSE (analyser->isActive());
}

TEST_F (MediaPlayerTest, ABufferSizeChangeRebuildsTheTapWithTheNewSize)
{
    const auto file = folder / "tone.wav";
    testing::writeToneWav (file, { { 3.0, 4000.0, 0.5 } });
    playThroughNullOutput (file);
    // The file is already playing with blocks of 512, so the clip is played again after the
    // change. Older blocks may still be the last ones heard, so the test waits for 1024 instead of
    // checking once.
    player->setBufferSize (1024);
    player->playAudioClip();
    ASSERT_TRUE (testing::runMessagesUntil ([&] {
        tick();
        return test::onRenderQueue ([&] { return analyser->lastSamples().size(); }) == 1024u;
    }, 30s));
}

TEST_F (MediaPlayerTest, ClipsOfOtherThanLocalFilesAreNotOpened)
{
    player->setAudioSource (AudioSource::audioFile);
    player->selectDefaultDevices();
    player->setSelectedOutputDevice (deviceNamed (player->deviceLists()->outputDevices().get(), "Null Output"));
    ASSERT_TRUE (testing::runPostedMessages());
    // The clip comes from JSON and reaches the player through a decoded second player and
    // takeOver(), because useAudioFile() takes a file path and could not carry a web address.
    const auto clip = fromJson<std::shared_ptr<AudioClip>> (
        Json { { "asset_u_r_l", "http://127.0.0.1:9/song.wav" }, { "time_range", toJson (TimeRange()) } });
    auto record = toJson (*player);
    record["audio_clip"] = toJson (*clip);
    auto read = std::make_shared<MediaPlayer>();
    JsonCoder<MediaPlayer>::decodeInto (*read, record, CodingPath());
    player->takeOver (*read);
    player->playAudioClip();
    EXPECT_FALSE (player->isPlaying());
    AudioClip::waitForReads();
    // The name and zero length are the same ones a clip of an unreadable file ends with.
    EXPECT_EQ (clip->name(), std::optional<std::string> ("Audio File.mp3"));
    EXPECT_EQ (clip->timeRange().maxDuration().seconds(), 0.0);
}

TEST_F (MediaPlayerTest, InsideAHostThePlayerKeepsItsStateButOpensNoDevice)
{
    // The host flag is set before the player is asked for anything, so each later call takes the
    // hosted path.
    analyser->setIsAuv3 (true);
    analyser->setIsActive (true);
    player->setAudioSource (AudioSource::audioFile);
    player->selectDefaultDevices();
    player->setupFilePlayback();
    player->setupExternalInput();
    // Run whatever the setup calls may have posted, so a device lookup put off until later would
    // also show in the checks below.
    testing::runPostedMessages();
    EXPECT_EQ (player->audioSource().get(), std::optional<AudioSource> (AudioSource::audioFile));
    EXPECT_EQ (player->deviceLists(), nullptr) << "no device was looked at";
    EXPECT_TRUE (analyser->isActive()) << "the host's audio keeps it active";
    player->pause();
    player->resetAudioEngine();
    EXPECT_FALSE (analyser->isActive()) << "a reset still rests it";
}

TEST_F (MediaPlayerTest, TheDeviceListsFollowDevicesPluggedInAndOut)
{
    player->selectDefaultDevices();
    const auto* lists = player->deviceLists();
    ASSERT_NE (lists, nullptr);
    ASSERT_NE (deviceNamed (lists->inputDevices().get(), "Null Input"), nullptr);
    EXPECT_EQ (deviceNamed (lists->outputDevices().get(), "Null Input"), nullptr) << "an input-only device lists as input only";
    const auto defaults = [] (const ObservableSCA::DeviceList& list, bool input) {
        return std::count_if (list.begin(), list.end(), [input] (const auto& record) {
            return (input ? record->isDefaultInputDevice() : record->isDefaultOutputDevice()).get();
        });
    };
    // Exactly one record in each list carries the default flag for that direction.
    EXPECT_EQ (defaults (lists->inputDevices().get(), true), 1);
    EXPECT_EQ (defaults (lists->outputDevices().get(), false), 1);
    ASSERT_NE (player->selectedOutputDevice().get(), nullptr);
    EXPECT_TRUE (player->selectedOutputDevice().get()->isDefaultOutputDevice().get());

    const auto input = deviceNamed (lists->inputDevices().get(), "Null Input");
    // Declared before the subscription, whose callback refers to it, so the counter outlives it.
    int rebuilt = 0;
    const auto subscription = lists->inputDevices().subscribe ([&] (const auto&) { ++rebuilt; });
    NullAudioDevices::add ({ "Null Interface", 2, 2 });
    // Only the input list is waited for. The output list is checked right after without running
    // more messages, so both lists must change in the same update; the removal below is tested the
    // same way with the roles swapped.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return deviceNamed (lists->inputDevices().get(), "Null Interface") != nullptr; }, 30s));
    EXPECT_EQ (rebuilt, 1) << "one device plugged in rebuilds the list once";
    const auto both = deviceNamed (lists->inputDevices().get(), "Null Interface");
    EXPECT_EQ (deviceNamed (lists->outputDevices().get(), "Null Interface"), both) << "one record in both lists";
    EXPECT_EQ (deviceNamed (lists->inputDevices().get(), "Null Input"), input) << "a kept device keeps its record";
    auto names = namesOf (lists->inputDevices().get());
    EXPECT_TRUE (std::is_sorted (names.begin(), names.end()));

    NullAudioDevices::remove ("Null Interface");
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return deviceNamed (lists->outputDevices().get(), "Null Interface") == nullptr; }, 30s));
    EXPECT_EQ (deviceNamed (lists->inputDevices().get(), "Null Interface"), nullptr);
}

TEST (MediaPlayerRecord, ReadsAndWritesItsFourKeys)
{
    const struct
    {
        // The JSON read in, and the JSON the player then writes. The buffer size is always
        // written, 512 when absent, while an absent source or clip stays out. An unknown key such
        // as volume is ignored and not written back.
        Json record;
        Json written;
    } rows[] = {
        { Json::object(), Json { { "buffer_size", 512 } } },
        { Json { { "buffer_size", 1024 } }, Json { { "buffer_size", 1024 } } },
        { Json { { "audio_source", 0 }, { "volume", 3 } }, Json { { "audio_source", 0 }, { "buffer_size", 512 } } },
        { Json { { "video_clip", Json { { "asset_u_r_l", "file:///v.mov" } } } },
          Json { { "video_clip", Json { { "asset_u_r_l", "file:///v.mov" } } }, { "buffer_size", 512 } } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.record.dump());
        MediaPlayer player;
        JsonCoder<MediaPlayer>::decodeInto (player, row.record, CodingPath());
        EXPECT_EQ (toJson (player), row.written);
    }

    MediaPlayer player;
    // A source number without a matching case is an error, unlike an unknown key.
    EXPECT_THROW (JsonCoder<MediaPlayer>::decodeInto (player, Json { { "audio_source", 5 } }, CodingPath()), DecodingError);
}

TEST (MediaPlayerRecord, TimestampsAreMinutesAndSeconds)
{
    // Fractions are cut off, not rounded: 75.9 gives 75 whole seconds, so 1:15. Seconds are padded
    // to two digits, minutes are not.
    EXPECT_EQ (MediaPlayer::timestampText (75.9), "1:15");
    EXPECT_EQ (MediaPlayer::timestampText (600.0), "10:00");
    EXPECT_EQ (MediaPlayer::timestampText (5.0), "0:05");
}

TEST (AudioClipFile, TheNameIsArtistAndTitleAndTheLengthComesFromTheFile)
{
    testing::TemporaryFolder folder;
    // The tags are given as title, then artist, and the clip's name puts the artist first.
    testing::writeToneWav (folder / "tagged.wav", { { 1.5, 0.0, 0.0 } }, 48000, 1, { "Night Drive", "Ana Vale" });
    testing::writeToneWav (folder / "title.wav", { { 0.5, 0.0, 0.0 } }, 48000, 1, { "Only Title", "" });
    testing::writeToneWav (folder / "plain.wav", { { 0.5, 0.0, 0.0 } });
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // clip opens the file.
    std::ofstream (folder / "broken.wav") << "no sound";
    // A missing artist becomes "Audio File" and a missing title becomes nothing, which leaves the
    // trailing space in the plain row. A file that cannot be read keeps the ".mp3" name and a
    // length of zero.
    const struct
    {
        const char* file;
        const char* name;
        double seconds;
    } rows[] = {
        { "tagged.wav", "Ana Vale Night Drive", 1.5 },
        { "title.wav", "Audio File Only Title", 0.5 },
        { "plain.wav", "Audio File ", 0.5 },
        { "broken.wav", "Audio File.mp3", 0.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.file);
        const auto clip = AudioClip::create (fileURL (folder / row.file));
        AudioClip::waitForReads();
        EXPECT_EQ (clip->name(), std::optional<std::string> (row.name));
        EXPECT_DOUBLE_EQ (clip->timeRange().maxDuration().seconds(), row.seconds);
    }
}

TEST (AudioClipFile, ADecodedClipKeepsItsRangeAndReadsItsLengthAgain)
{
    testing::TemporaryFolder folder;
    testing::writeToneWav (folder / "song.wav", { { 2.0, 0.0, 0.0 } });
    const auto made = AudioClip::create (fileURL (folder / "song.wav"));
    made->timeRange().setRange ({ MediaTime { 1, 2 }, MediaTime { 1, 1 } });
    made->timeRange().setMaxDuration (MediaTime { 99, 1 });
    AudioClip::waitForReads();
    // Set again because the read started by create() may have replaced the first 99 with the real
    // length. With 99 in place when the record is written, the 2.0 found after decoding can only
    // come from reading the file again.
    made->timeRange().setMaxDuration (MediaTime { 99, 1 });

    const auto record = toJson (*made);
    EXPECT_EQ (record.size(), 2u);
    const auto read = fromJson<std::shared_ptr<AudioClip>> (record);
    // The id is not part of the two-key record, so a decoded clip gets a new one.
    EXPECT_NE (read->id(), made->id());
    EXPECT_EQ (read->assetURL(), made->assetURL());
    EXPECT_EQ (read->timeRange().range(), made->timeRange().range());
    AudioClip::waitForReads();
    EXPECT_DOUBLE_EQ (read->timeRange().maxDuration().seconds(), 2.0);

    auto withoutRange = record;
    // The time range is required: a record without it is refused instead of getting a default
    // range.
    withoutRange.erase ("time_range");
    EXPECT_THROW (fromJson<std::shared_ptr<AudioClip>> (withoutRange), DecodingError);
}

} // namespace
} // namespace qv
