// The external control views of the running editor: the top bar's Link tempo control follows the
// session and sets it, and the settings window's Link switch stores the preference and moves the
// session.
#include "control/LinkManager.h"
#include "platform/settings/UserDefaults.h"
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "ui/control/LinkBPMView.h"
#include "ui/control/LinkSettingsView.h"
#include "ui/root/SettingsView.h"
#include "ui/root/SettingsWindow.h"

#include "EditorPromptsSupport.h"
#include "support/ComponentTesting.h"

#include <cmath>

namespace qv {
namespace {

using namespace test::prompts;

constexpr std::chrono::seconds patience { 30 };

class ExternalControlEditor : public ::testing::Test
{
protected:
    ExternalControlEditor()
    {
        editor = showExampleInEditor (*processor);
        EXPECT_TRUE (runUntil ([&] { return editor->rootView().showsEditor(); }, patience));
    }

    ~ExternalControlEditor() override
    {
        editor.reset();
        processor.reset();
        (void) testing::runPostedMessages();
    }

    const std::shared_ptr<LinkManager>& link() { return processor->instance().globalState()->linkKit(); }

    testing::TemporaryHome home;
    std::unique_ptr<QuorvelaAudioProcessor> processor = std::make_unique<QuorvelaAudioProcessor>();
    std::unique_ptr<QuorvelaEditor> editor;
};

TEST_F (ExternalControlEditor, TheTopBarsTempoFollowsTheSessionAndADragSetsIt)
{
    auto* tempo = editor->rootView().tempoControl();
    ASSERT_NE (tempo, nullptr);
    EXPECT_TRUE (tempo->isShowing());
    EXPECT_EQ (tempo->label(), "BPM (120.00)");

    // The session's tempo set elsewhere (a MIDI control mapped to it): the control follows and
    // leaves the tempo as it was set.
    link()->setTempo (150.3);
    EXPECT_TRUE (runUntil ([&] { return tempo->label() == "BPM (150.30)" && ! tempo->isHighlighted(); }, patience));
    EXPECT_EQ (tempo->position(), LinkBPMView::positionFor (150.3));
    EXPECT_DOUBLE_EQ (link()->tempo(), 150.3);

    // The person drags the control up: the session takes the tempo of the new position.
    const auto centre = tempo->slider().getLocalBounds().getCentre().toFloat();
    testing::verticalDrag (tempo->slider(), centre, { -1.0f, -28.0f });
    EXPECT_GT (tempo->position(), LinkBPMView::positionFor (150.3));
    // The session takes each step of the drag on its way: the last one arrives a little later.
    EXPECT_TRUE (runUntil ([&] { return std::abs (link()->tempo() - LinkBPMView::tempoFor (tempo->position())) < 1e-9; }, patience))
        << link()->tempo() << " against " << LinkBPMView::tempoFor (tempo->position());
    EXPECT_EQ (tempo->label(), LinkBPMView::labelFor (link()->tempo()));
}

TEST_F (ExternalControlEditor, TheSettingsWindowsLinkSwitchStoresThePreferenceAndMovesTheSession)
{
    clickButton (editor->rootView(), "Settings");
    const auto& windows = processor->settingsWindows().openWindows();
    ASSERT_FALSE (windows.empty());
    auto* view = dynamic_cast<SettingsView*> (windows.back()->getContentComponent());
    ASSERT_NE (view, nullptr);
    auto* section = dynamic_cast<LinkSettingsView*> (view->findChildWithID (SettingsView::linkSettingsID));
    ASSERT_NE (section, nullptr);
    EXPECT_TRUE (section->isShowing());
    auto& toggle = section->enabledSwitch();
    EXPECT_FALSE (toggle.getToggleState());

    const auto stored = [] (const char* key) { return UserDefaults::standard().boolValue (key); };
    for (const bool on : { true, false })
    {
        click (toggle);
        EXPECT_TRUE (runUntil ([&] { return link()->isEnabled().get() == on; }, patience)) << on;
        EXPECT_EQ (toggle.getToggleState(), on);
        EXPECT_EQ (stored (LinkManager::enabledKey), on);
        EXPECT_EQ (stored (LinkManager::startStopSyncEnabledKey), on);
    }

    // The preference holds for the next project shown: on, and the session is joined.
    click (toggle);
    ASSERT_TRUE (runUntil ([&] { return link()->isEnabled().get(); }, patience));
    processor->instance().fileManager().closeProject();
    ASSERT_TRUE (runUntil ([&] { return ! link()->isEnabled().get(); }, patience));
    const auto example = GlobalState::url (GlobalState::Example::base);
    ASSERT_TRUE (example.has_value());
    ASSERT_TRUE (processor->instance().openPackage (*example));
    EXPECT_TRUE (runUntil ([&] { return link()->isEnabled().get(); }, patience));
}

} // namespace
} // namespace qv
