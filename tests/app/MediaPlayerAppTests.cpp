// The media player through the running instance without a host, as the standalone app runs it: a
// package whose player names a WAV plays it on the null output, the analyser hears it and the
// project's audio levels follow; closing the project pauses the player.

#include "audio/DSPProcessor.h"
#include "audio/MediaPlayer.h"
#include "platform/audio/NullAudioDevices.h"
#include "platform/coding/Json.h"
#include "platform/files/FileURL.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "render/loop/RenderSettings.h"
#include "values/TimeRange.h"

#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"
#include "support/TestWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

struct SilentPanel final : FilePanel
{
    void presentOpen (const FilePanelOptions&, Completion) override {}
    void presentSave (const FilePanelOptions&, Completion) override {}
};

class MediaPlayerApp : public ::testing::Test
{
protected:
    MediaPlayerApp()
    {
        NullAudioDevices::reset();
        instance = std::make_unique<PluginInstance> (panel, hostModel);
        instance->globalState()->renderSettings().setRenderSize (RenderSize (RenderSize::Size::p80x45, RenderSize::AspectRatio::r16x9));
    }

    ~MediaPlayerApp() override
    {
        instance.reset();
        test::settle();
    }

    // A copy of the shipped example whose player plays the file.
    fs::path exampleWithClip (const fs::path& file)
    {
        const auto example = GlobalState::url (GlobalState::Example::base);
        EXPECT_TRUE (example.has_value());
        const auto copy = home / "Song Set.qvl";
        fs::copy (*example, copy, fs::copy_options::recursive);
        std::stringstream text;
        text << std::ifstream (copy / "project").rdbuf();
        auto record = Json::parse (text.str());
        record["media_player"] = Json { { "audio_clip", Json { { "asset_u_r_l", fileURL (file) }, { "time_range", toJson (TimeRange()) } } },
                                        { "audio_source", 1 },
                                        { "buffer_size", 512 } };
        std::ofstream (copy / "project", std::ios::trunc) << record.dump();
        return copy;
    }

    testing::TemporaryHome home;
    SilentPanel panel;
    // No host: the instance runs on its own devices.
    PluginInstance::HostModel hostModel;
    std::unique_ptr<PluginInstance> instance;
};

TEST_F (MediaPlayerApp, APlayedFileDrivesTheAudioLevelsAndClosingTheProjectPausesIt)
{
    // Twenty seconds of a 4 kHz tone, inside the default high band.
    const auto song = home / "Song.wav";
    testing::writeToneWav (song, { { 20.0, 4000.0, 0.5 } });
    ASSERT_TRUE (instance->openPackage (exampleWithClip (song)).has_value());
    ASSERT_TRUE (testing::runMessagesUntil ([&] {
        const auto project = instance->project();
        return project != nullptr && ! project->tracks().get().empty() && project->mediaPlayer().audioClip().get() != nullptr;
    }, 60s));
    const auto project = instance->project();
    const auto analyser = instance->globalState()->dspProcessor();
    EXPECT_FALSE (analyser->isAuv3()) << "no host: the player's audio is analysed";
    EXPECT_EQ (project->dspProcessor(), analyser);

    auto& player = project->mediaPlayer();
    EXPECT_EQ (player.audioSource().get(), std::optional<AudioSource> (AudioSource::audioFile));
    ASSERT_NE (player.deviceLists(), nullptr) << "connecting selected the default devices";
    const auto& outputs = player.deviceLists()->outputDevices().get();
    const auto nullOutput = std::find_if (outputs.begin(), outputs.end(), [] (const auto& record) { return record->name() == "Null Output"; });
    ASSERT_NE (nullOutput, outputs.end());
    player.setSelectedOutputDevice (*nullOutput);
    ASSERT_TRUE (testing::runPostedMessages());
    player.playAudioClip();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return player.isPlaying(); }, 60s));
    EXPECT_EQ (player.currentTotalAudioTime().get(), std::optional<double> (20.0));

    // The render loop's ticks analyse what the player plays.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return project->audioHigh() > 0.5f; }, 60s)) << project->audioHigh();

    // Closing the project pauses the player and lets its device go.
    instance->fileManager().closeProject();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return instance->project() != project; }, 60s));
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.currentTotalAudioTime().get(), std::optional<double> (0.0));
}

} // namespace
} // namespace qv
