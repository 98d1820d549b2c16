#include "ui/control/LinkBPMView.h"
#include "ui/control/LinkSettingsView.h"

#include "control/LinkManager.h"
#include "platform/settings/UserDefaults.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using testing::runMessagesUntil;
constexpr std::chrono::seconds patience { 30 };

TEST (LinkBPMViewScale, PositionsAndTemposMeetAtTheEndsAndTheMiddle)
{
    struct Case
    {
        float position;
        double bpm;
    };
    for (const auto& c : { Case { 0.0f, 20.0 }, Case { 1.0f, 300.0 }, Case { 0.5f, 160.0 } })
    {
        EXPECT_DOUBLE_EQ (LinkBPMView::tempoFor (c.position), c.bpm) << c.position;
        EXPECT_FLOAT_EQ (LinkBPMView::positionFor (c.bpm), c.position) << c.bpm;
    }
    EXPECT_EQ (LinkBPMView::positionFor (120.0), 0.35714287f);
    EXPECT_EQ (LinkBPMView::labelFor (120.0), "BPM (120.00)");
    EXPECT_EQ (LinkBPMView::labelFor (133.456), "BPM (133.46)");
}

class LinkBPMViewTest : public ::testing::Test
{
protected:
    testing::TemporaryHome home;
    std::shared_ptr<LinkManager> link = LinkManager::create();
    LinkBPMView view { link, testing::quietEnvironment() };

    // A drag of the slider by the vertical distance (upward positive), as the pointer gives it.
    void drag (double distance)
    {
        view.slider().dragReport (0.0);
        view.slider().dragReport (distance);
        view.slider().dragEnded();
    }
};

TEST_F (LinkBPMViewTest, ShowsTheSessionTempoWhenItAppears)
{
    EXPECT_EQ (view.position(), LinkBPMView::positionFor (120.0));
    EXPECT_EQ (view.label(), "BPM (120.00)");
    EXPECT_FALSE (view.isHighlighted());
    EXPECT_EQ (view.getWidth(), LinkBPMView::preferredWidth);
}

TEST_F (LinkBPMViewTest, TheSessionsTempoMovesTheSliderWithoutBeingWrittenBackRounded)
{
    // 150.3 BPM has no exact float position: writing the moved slider back would give 150.29999...
    link->setTempo (150.3);
    EXPECT_EQ (view.label(), "BPM (150.30)");
    EXPECT_EQ (view.position(), LinkBPMView::positionFor (150.3));
    EXPECT_NE (LinkBPMView::tempoFor (view.position()), 150.3);
    EXPECT_TRUE (view.isHighlighted());
    EXPECT_DOUBLE_EQ (link->tempo(), 150.3);
    EXPECT_DOUBLE_EQ (link->tempoValue().get(), 150.3);

    // The highlight goes once the tempo has rested.
    EXPECT_TRUE (runMessagesUntil ([&] { return ! view.isHighlighted(); }, patience));
    EXPECT_DOUBLE_EQ (link->tempo(), 150.3);
}

TEST_F (LinkBPMViewTest, TheFirstDragAlreadySetsTheSessionTempo)
{
    // Link hands a commit to its own thread, which can briefly give back the commit before it, so
    // the session's tempo is awaited rather than read at once.
    const auto sessionSettlesAt = [&] (double bpm)
    { return runMessagesUntil ([&] { return std::abs (link->tempo() - bpm) < 1e-9; }, patience); };

    drag (30.0);
    const auto dragged = view.position();
    EXPECT_GT (dragged, LinkBPMView::positionFor (120.0));
    EXPECT_TRUE (sessionSettlesAt (LinkBPMView::tempoFor (dragged))) << link->tempo();
    EXPECT_EQ (view.label(), LinkBPMView::labelFor (link->tempo()));

    // To the top and beyond: 300 BPM, the most the session takes.
    drag (1000.0);
    EXPECT_EQ (view.position(), 1.0f);
    EXPECT_TRUE (sessionSettlesAt (300.0)) << link->tempo();
}

class LinkSettingsViewTest : public ::testing::Test
{
protected:
    testing::TemporaryHome home;
    std::shared_ptr<LinkManager> link = LinkManager::create();

    static bool stored (const char* key) { return UserDefaults::standard().boolValue (key); }
};

TEST_F (LinkSettingsViewTest, TheSwitchStoresBothKeysAndThenMovesTheSession)
{
    LinkSettingsView view (link);
    EXPECT_FALSE (view.enabledSwitch().getToggleState()) << "the preference was never set";
    EXPECT_EQ (view.enabledSwitch().getButtonText(), "Link Enabled");
    (void) testing::paintComponent (view);

    for (const bool on : { true, false })
    {
        view.enabledSwitch().setToggleState (on, juce::sendNotificationSync);
        EXPECT_EQ (stored (LinkManager::enabledKey), on);
        EXPECT_EQ (stored (LinkManager::startStopSyncEnabledKey), on);
        EXPECT_TRUE (view.saveErrorText().isEmpty());
        // The session follows after the click has been handled.
        EXPECT_NE (link->isEnabled().get(), on);
        EXPECT_TRUE (runMessagesUntil ([&] { return link->isEnabled().get() == on; }, patience));
    }
}

TEST_F (LinkSettingsViewTest, ShowsTheStoredPreferenceNotTheSession)
{
    ASSERT_TRUE (UserDefaults::standard().setValue (LinkManager::enabledKey, true));
    LinkSettingsView view (link);
    EXPECT_TRUE (view.enabledSwitch().getToggleState());
    EXPECT_FALSE (link->isEnabled().get());
}

TEST_F (LinkSettingsViewTest, APreferenceThatCannotBeStoredIsReported)
{
    LinkSettingsView view (link);
    // A folder where the defaults file goes: the write cannot replace it.
    const auto file = UserDefaults::standard().file();
    std::filesystem::create_directories (file);
    view.enabledSwitch().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (view.saveErrorText().contains ("could not be saved")) << view.saveErrorText();
}

} // namespace
} // namespace qv
