// Opening an audio file from the running app without a host: the transport bar in the editor's
// top bar shows the desktop's file chooser, the chosen file is copied into the user's music
// folder, becomes the clip and plays on the null output, and the pictures hear it.

#include "audio/MediaPlayer.h"
#include "platform/audio/NullAudioDevices.h"
#include "platform/coding/Json.h"
#include "platform/files/FileURL.h"
#include "plugin/host/JuceFilePanel.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "render/loop/RenderSettings.h"
#include "ui/audio/MediaPlayerControlView.h"
#include "ui/root/QuorvelaRootView.h"
#include "ui/screens/WindowManager.h"

#include "support/MessageLoop.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"
#include "support/TestWav.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Registered while statics are initialised, before the tests run. GoogleTest takes ownership of
// the environment, so nothing here deletes it.
const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new test::WindowTestEnvironment());

// Goes depth first, each parent before its children. The action must not add or remove components,
// because the loop is walking the live list of children.
void visit (juce::Component& root, const std::function<void (juce::Component&)>& action)
{
    action (root);
    for (auto* child : root.getChildren())
        visit (*child, action);
}

// Gives the first match in visiting order, or null. isShowing() asks that the component and its
// parents are visible in a window, so a hidden view of the same type is passed over.
template <class Type>
Type* findShowing (juce::Component& root, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
{
    Type* found = nullptr;
    visit (root, [&] (juce::Component& component)
    {
        // The walk cannot stop early, so the test for null keeps the first match from being
        // replaced. The matcher comes last and sees only showing components of the right type.
        if (auto* typed = dynamic_cast<Type*> (&component); found == nullptr && typed != nullptr && component.isShowing()
                                                             && matches (*typed))
            found = typed;
    });
    return found;
}

// Runs messages until a visible chooser is on the desktop, for the dialog appears only after the
// click has been delivered. Null after 10 seconds without one.
juce::FileChooserDialogBox* showingChooser()
{
    juce::FileChooserDialogBox* box = nullptr;
    testing::runMessagesUntil ([&box]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int index = 0; index < desktop.getNumComponents(); ++index)
            if (auto* window = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (index));
                window != nullptr && window->isVisible())
                box = window;
        return box != nullptr;
    }, 10s);
    return box;
}

// The instance as the standalone app runs it (no host model: its own devices), with the editor's
// root view on the desktop and the program's own file panel.
class MediaPlayerOpenApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest still calls TearDown() after a skip or a fatal failure in here, so the
        // members it resets may be null.
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the desktop's own chooser shows, which a test cannot drive";
        NullAudioDevices::reset();
        instance = std::make_unique<PluginInstance> (panel, hostModel);
        instance->globalState()->renderSettings().setRenderSize (RenderSize (RenderSize::Size::p80x45, RenderSize::AspectRatio::r16x9));

        // A project whose player plays a file, with no clip yet.
        const auto example = GlobalState::url (GlobalState::Example::base);
        ASSERT_TRUE (example.has_value());
        // The record is edited in a copy inside the temporary home, so the shipped example stays
        // as it is.
        const auto package = home / "Set.qvl";
        fs::copy (*example, package, fs::copy_options::recursive);
        std::stringstream text;
        text << std::ifstream (package / "project").rdbuf();
        auto record = Json::parse (text.str());
        // Replaces the player's whole record, so a clip named in the example would be gone too and
        // audioClip() starts as null.
        record["media_player"] = Json { { "audio_source", 1 }, { "buffer_size", 512 } };
        // The temporary stream is closed at the end of this statement, so the record is completely
        // written before openPackage() reads it.
        std::ofstream (package / "project", std::ios::trunc) << record.dump();
        ASSERT_TRUE (instance->openPackage (package).has_value());
        // Success from openPackage() is not taken to mean that the tracks are in: messages run
        // until the project has some, for at most 60 seconds.
        ASSERT_TRUE (testing::runMessagesUntil ([&] {
            return instance->project() != nullptr && ! instance->project()->tracks().get().empty();
        }, 60s));
        project = instance->project();

        // The null output plays what the machine cannot.
        auto& player = project->mediaPlayer();
        ASSERT_NE (player.deviceLists(), nullptr);
        const auto& outputs = player.deviceLists()->outputDevices().get();
        const auto nullOutput = std::find_if (outputs.begin(), outputs.end(), [] (const auto& device) { return device->name() == "Null Output"; });
        ASSERT_NE (nullOutput, outputs.end());
        // Selected before anything plays. The posted messages are then run, so that what the
        // selection set off is done before the view is built.
        player.setSelectedOutputDevice (*nullOutput);
        ASSERT_TRUE (testing::runPostedMessages());

        root = std::make_unique<QuorvelaRootView> (*instance, screens, [] { return 48000.0; });
        root->setSize (1400, 500);
        root->setVisible (true);
        // The root view needs a window of its own, since findShowing() passes over components that
        // are not on the desktop.
        root->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        testing::runMessagesFor (200ms);
    }

    // Takes things down in order of use: the view, which was given the instance, then the project,
    // then the instance, and last what the render queue still holds.
    void TearDown() override
    {
        root.reset();
        project = nullptr;
        instance.reset();
        test::settle();
    }

    // Searches again at each call and gives null when the root view was not built or no bar is
    // showing.
    MediaPlayerControlView* transport() { return root != nullptr ? findShowing<MediaPlayerControlView> (*root) : nullptr; }

    // Throws if the button has another kind of style, which fails the test instead of reading as
    // inactive.
    static bool looksActive (const StyledButton& button) { return std::get<ButtonIconStyle> (button.style()).active; }

    // Presses the transport bar's Open and answers the chooser with the file, or cancels it.
    void openThroughChooser (const fs::path* file)
    {
        auto* bar = transport();
        ASSERT_NE (bar, nullptr);
        ASSERT_NE (bar->openButton(), nullptr);
        // triggerClick() only posts the click. It is delivered while showingChooser() runs
        // messages.
        bar->openButton()->triggerClick();
        auto* box = showingChooser();
        ASSERT_NE (box, nullptr) << "Open shows the file chooser";
        auto* browser = findShowing<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        const juce::String caption = file != nullptr ? "Open" : "Cancel";
        if (file != nullptr)
        {
            // The name typed below is taken relative to the browser's root, so the folder is set
            // first and the box gets just "Song.wav".
            browser->setRoot (juce::File (juce::String::fromUTF8 (file->parent_path().c_str())));
            auto* nameBox = findShowing<juce::TextEditor> (*browser);
            ASSERT_NE (nameBox, nullptr);
            // The true sends the text box's change message, so the browser learns of the name as
            // if it had been typed.
            nameBox->setText (juce::String::fromUTF8 (file->filename().c_str()), true);
        }
        // The button is looked for in the whole dialog and by its caption, because other text
        // buttons can be showing in it.
        auto* button = findShowing<juce::TextButton> (*box, [&caption] (juce::TextButton& b) { return b.getButtonText() == caption; });
        ASSERT_NE (button, nullptr) << "no button " << caption;
        button->triggerClick();
        ASSERT_TRUE (testing::runMessagesUntil ([] { return showingChooser() == nullptr; }, 10s));
    }

    testing::TemporaryHome home;
    JuceFilePanel panel;
    PluginInstance::HostModel hostModel;
    std::unique_ptr<PluginInstance> instance;
    std::shared_ptr<Project> project;
    WindowManager screens;
    std::unique_ptr<QuorvelaRootView> root;
};

TEST_F (MediaPlayerOpenApp, AnOpenedAudioFileIsCopiedIntoTheMusicFolderAndPlaysAndThePicturesHearIt)
{
    // This pointer is used to the end of the test, so the root view has to keep the same bar while
    // clips load, play and stop.
    auto* bar = transport();
    ASSERT_NE (bar, nullptr) << "without a host the top bar shows the player's transport bar";
    ASSERT_NE (bar->openButton(), nullptr);
    EXPECT_TRUE (looksActive (*bar->openButton())) << "no clip yet";

    // Twenty seconds of a 4 kHz tone, inside the default high band.
    const auto picked = home / "Picked" / "Song.wav";
    // The source lies outside the music folder, so that the copy and the chosen file can be told
    // apart below.
    fs::create_directories (picked.parent_path());
    testing::writeToneWav (picked, { { 20.0, 4000.0, 0.5 } });

    // Cancelling only pauses: no clip, nothing copied.
    openThroughChooser (nullptr);
    // A failed ASSERT inside openThroughChooser() returns from that helper alone, so the test has
    // to stop itself here.
    ASSERT_FALSE (HasFatalFailure());
    auto& player = project->mediaPlayer();
    EXPECT_EQ (player.audioClip().get(), nullptr);
    EXPECT_FALSE (fs::exists (home.tree() / "music" / "Song.wav"));

    openThroughChooser (&picked);
    ASSERT_FALSE (HasFatalFailure());
    const auto copy = home.tree() / "music" / "Song.wav";
    // The clip arrives after the dialog has closed, so messages run until it is set. The copy is
    // checked after that and must already be complete.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return player.audioClip().get() != nullptr; }, 60s));
    EXPECT_TRUE (fs::is_regular_file (copy)) << "the file is copied into the music folder";
    EXPECT_TRUE (fs::exists (picked)) << "the chosen file stays where it was";
    EXPECT_EQ (player.audioClip().get()->assetURL(), fileURL (copy)) << "the clip is the copy";
    EXPECT_TRUE (fs::is_regular_file (home.applicationSupport() / "globalState.json")) << "the app-wide state is saved";

    // It plays, the bar shows it and the render loop's ticks analyse what it plays.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return player.isPlaying(); }, 60s));
    EXPECT_FALSE (looksActive (*bar->openButton())) << "a clip is loaded";
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return project->audioHigh() > 0.5f; }, 60s)) << project->audioHigh();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return player.currentAudioTimestamp().get() != "00:00" && bar->progress() > 0.0f; }, 60s))
        << player.currentAudioTimestamp().get() << " " << bar->progress();

    // Stop and play again from the bar.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return looksActive (bar->playButton()); }, 10s)) << "the button shows it plays";
    EXPECT_EQ (bar->playButton().label().icon, "stop.fill");
    // One button does both: pressed while "stop.fill" shows it stops, and pressed while
    // "play.fill" shows it plays. Each wait asks for the player's state and the icon together, so
    // the next click meets a bar that has caught up.
    bar->playButton().triggerClick();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return ! player.isPlaying() && bar->playButton().label().icon == "play.fill"; }, 10s));
    bar->playButton().triggerClick();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return player.isPlaying() && bar->playButton().label().icon == "stop.fill"; }, 10s));
}

} // namespace
} // namespace qv
