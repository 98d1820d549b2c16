// Settings changed in the settings window the editor opens are saved at once and are where the
// next instance starts.
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "render/loop/RenderSettings.h"
#include "ui/root/SettingsView.h"
#include "ui/root/SettingsWindow.h"

#include "EditorPromptsSupport.h"

#include <functional>

namespace qv {
namespace {

using namespace test::prompts;

// JUCE's combo boxes keep item ID 0 for "nothing selected", so the IDs start at 1: the enum value
// 0 becomes item 1. The settings view has to number its items the same way for these tests to pick
// the right one.
template <class Enum>
int itemID (Enum value)
{
    return static_cast<int> (value) + 1;
}

// The processor with its editor on the desktop and the example open.
struct Session
{
    // The processor has a default initialiser, so it already exists when this body makes the
    // editor from it.
    Session()
    {
        editor = showExampleInEditor (*processor);
        runFor (std::chrono::milliseconds (100));
    }

    ~Session()
    {
        // Editor before processor, since the editor refers to it; the short run then lets messages
        // they left behind be handled before another session starts.
        editor.reset();
        processor.reset();
        runFor (std::chrono::milliseconds (50));
    }

    RenderSettings& settings() { return processor->instance().globalState()->renderSettings(); }

    // The settings window the top bar's "Settings" opens.
    SettingsView& openSettings()
    {
        // A failed assertion in clickButton returns from that helper alone, so the code below
        // still runs. The empty check then throws, which ends the test instead of reaching back()
        // on an empty list.
        clickButton (editor->rootView(), "Settings");
        const auto& windows = processor->settingsWindows().openWindows();
        if (windows.empty())
            throw std::logic_error ("no settings window opened");
        auto* view = dynamic_cast<SettingsView*> (windows.back()->getContentComponent());
        if (view == nullptr)
            throw std::logic_error ("the settings window shows no settings");
        // The view belongs to its window, so the reference is good only while that window is open
        // and must not outlive the session.
        return *view;
    }

    std::unique_ptr<QuorvelaAudioProcessor> processor = std::make_unique<QuorvelaAudioProcessor>();
    std::unique_ptr<QuorvelaEditor> editor;
};

template <class Control>
Control& control (SettingsView& view, const char* id)
{
    // findChildWithID looks at direct children only, so a control moved into a nested component
    // would no longer be found here.
    auto* found = dynamic_cast<Control*> (view.findChildWithID (id));
    if (found == nullptr)
        throw std::logic_error (std::string ("no control ") + id);
    return *found;
}

// A choice from a picker's menu, as the menu hands it to the picker.
void choose (SettingsView& view, const char* pickerID, int itemID)
{
    // The notification is asynchronous: the picker's listeners run from the message loop, so
    // without the wait a check could read the setting before it changed.
    control<juce::ComboBox> (view, pickerID).setSelectedId (itemID, juce::sendNotificationAsync);
    runFor (std::chrono::milliseconds (50));
}

class SavedSettingsTest : public ::testing::Test
{
protected:
    SavedSettingsTest()
    {
        // Frame output servers go into a folder of this test's own.
        const auto runtime = home / "run";
        std::filesystem::create_directories (runtime);
        home.environment.set ("XDG_RUNTIME_DIR", runtime.string());
    }

    ~SavedSettingsTest() override
    {
        // The rate and size are process-wide: the next test starts from the defaults.
        setSharedFPS (FrameRate::thirty);
        setSharedRenderSize (RenderSize());
    }

    Json storedRenderSettings() const
    {
        // at() throws when the section is missing, so a file without render settings fails the
        // test rather than comparing as an empty value.
        return parseJson (readText (home.applicationSupport() / "globalState.json")).at ("render_settings");
    }

    testing::TemporaryHome home;
};

TEST_F (SavedSettingsTest, EachChangeInTheWindowIsSavedAtOnceAndIsWhereTheNextInstanceStarts)
{
    // Each case drives the window through change and reads the result through changed. The
    // predicate must be false before the change, true after it, true in the next instance and
    // false again after the reset, so it has to name a value that is not the default.
    struct Case
    {
        const char* name;
        std::function<void (SettingsView&)> change;
        std::function<bool (RenderSettings&)> changed;
    };
    const Case cases[] = {
        { "FPS 60",
          [] (SettingsView& view) { choose (view, SettingsView::fpsID, itemID (FrameRate::sixty)); },
          [] (RenderSettings& settings) { return settings.fps().get() == FrameRate::sixty; } },
        { "size 1920 x 1080",
          [] (SettingsView& view) { choose (view, SettingsView::sizeID, itemID (RenderSize::Size::p1920x1080)); },
          [] (RenderSettings& settings) { return settings.renderSize().get().renderSize == RenderSize::Size::p1920x1080; } },
        { "aspect 4:3",
          [] (SettingsView& view) { choose (view, SettingsView::aspectID, itemID (RenderSize::AspectRatio::r4x3)); },
          [] (RenderSettings& settings) { return settings.renderSize().get().aspectRatio == RenderSize::AspectRatio::r4x3; } },
        { "lo-fi on",
          [] (SettingsView& view) { click (control<juce::ToggleButton> (view, SettingsView::lofiID)); },
          [] (RenderSettings& settings) { return settings.lofiUpscale().get(); } },
        { "frame output on",
          [] (SettingsView& view) { click (control<juce::ToggleButton> (view, SettingsView::outputID)); },
          [] (RenderSettings& settings) { return settings.syphonSettings().outputEnabled().get(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared outside the block so that it outlives the first session, which has to be gone
        // before the next one starts.
        Json chosen;
        {
            Session session;
            auto& view = session.openSettings();
            ASSERT_FALSE (c.changed (session.settings())) << "the change is not there before";
            c.change (view);
            ASSERT_TRUE (c.changed (session.settings()));
            chosen = toJson (session.settings());
            // Compares the whole section, so a change that was saved but disturbed another setting
            // in the file would show as well.
            EXPECT_EQ (storedRenderSettings(), chosen) << "the file holds the change at once";
            EXPECT_TRUE (control<juce::Label> (view, SettingsView::saveErrorID).getText().isEmpty());
        }

        // The process-wide copies go back, so only the file can carry the change over.
        setSharedFPS (FrameRate::thirty);
        setSharedRenderSize (RenderSize());
        Session next;
        EXPECT_TRUE (c.changed (next.settings())) << "the next instance starts with the change";
        EXPECT_EQ (toJson (next.settings()), chosen);

        // Back to the defaults through the window, for the next case.
        auto& view = next.openSettings();
        // The home folder is shared by the cases, so the file must return to the defaults too;
        // going through the window saves them. Otherwise the next case would find the earlier
        // change still there.
        choose (view, SettingsView::fpsID, itemID (FrameRate::thirty));
        choose (view, SettingsView::sizeID, itemID (RenderSize::Size::p1280x720));
        choose (view, SettingsView::aspectID, itemID (RenderSize::AspectRatio::r16x9));
        // A click flips a toggle, so only those that are on are clicked. After "lo-fi on", lo-fi
        // is clicked off and frame output is left alone.
        for (const auto* id : { SettingsView::lofiID, SettingsView::outputID })
            if (auto& toggle = control<juce::ToggleButton> (view, id); toggle.getToggleState())
                click (toggle);
        EXPECT_FALSE (c.changed (next.settings()));
    }
}

TEST_F (SavedSettingsTest, ASettingThatCannotBeSavedSaysSoInTheWindow)
{
    // The session starts while the settings folder is still usable, so the failure below comes
    // from the save and not from start-up.
    Session session;
    auto& view = session.openSettings();

    // The settings folder becomes a file: nothing can be written inside it.
    std::filesystem::remove_all (home.applicationSupport());
    // A path that runs through a regular file cannot be opened on any account, so this fails even
    // for a user whom folder permissions would not stop.
    writeText (home.applicationSupport(), "not a folder");

    choose (view, SettingsView::fpsID, itemID (FrameRate::sixty));
    EXPECT_EQ (session.settings().fps().get(), FrameRate::sixty) << "the change holds for this run";
    const auto shown = control<juce::Label> (view, SettingsView::saveErrorID).getText();
    // Looks for fragments, so the sentence around them may change, but the message must still name
    // the file concerned.
    EXPECT_TRUE (shown.contains ("could not be saved")) << shown;
    EXPECT_TRUE (shown.contains ("globalState.json")) << shown;
}

} // namespace
} // namespace qv
