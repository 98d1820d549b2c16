/*
 * Tests the settings controls and the windows that hold them. One fixture builds a view directly
 * over render settings and a render manager and reaches its controls by ID; the other opens
 * windows through their owner. A pick travels from the control to the settings, and from there to
 * the process-wide rate or size and the render loop, while a change made in the settings travels
 * back to the controls. Picker changes are sent synchronously and checked at once, but toggle
 * clicks are posted and need the message loop to run first.
 */
#include "platform/frameshare/FrameShareError.h"
#include "plugin/state/GlobalState.h"
#include "render/loop/RenderManager.h"
#include "render/loop/RenderSettings.h"
#include "ui/root/SettingsView.h"
#include "ui/root/SettingsWindow.h"

#include "support/TemporaryHome.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace qv {
namespace {

const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new test::WindowTestEnvironment());

// Turns an enum value into the item ID of its picker entry. JUCE keeps ID 0 for "nothing
// selected", so the IDs start at one: enum value 0 becomes 1, and 3 becomes 4. The view has to
// number its items the same way for the tests to pick the right entry.
template <class Enum>
int itemID (Enum value)
{
    return static_cast<int> (value) + 1;
}

// Render settings whose frame output server never starts, and a view over them. The rate and size
// are process-wide, so each test puts them back.
class SettingsViewTest : public ::testing::Test
{
protected:
    // The view goes before the manager and the settings it was built over. Only then are the rate
    // and size put back to 30 and the default, so the next test in this process starts from the
    // values it expects.
    ~SettingsViewTest() override
    {
        view.reset();
        manager.reset();
        setSharedFPS (FrameRate::thirty);
        setSharedRenderSize (RenderSize());
    }

    // Looks among the view's direct children only. A missing ID and a control of another type both
    // end as a null cast, and the exception then names the ID in the test's failure instead of
    // letting a null pointer be used.
    template <class Control>
    Control& control (const char* id)
    {
        auto* found = dynamic_cast<Control*> (view->findChildWithID (id));
        if (found == nullptr)
            throw std::logic_error (std::string ("no control ") + id);
        return *found;
    }

    juce::ComboBox& picker (const char* id) { return control<juce::ComboBox> (id); }
    juce::ToggleButton& toggle (const char* id) { return control<juce::ToggleButton> (id); }

    // The factory throws as soon as a server is asked for, and its text is what the output test
    // expects to read in the view. Settings and manager are declared before the view because the
    // view's initialiser uses both.
    RenderSettings settings { nullptr, [] () -> std::shared_ptr<FrameShareServer> {
                                 throw FrameShareError ("no frame-share folder");
                             } };
    std::shared_ptr<RenderManager> manager = std::make_shared<RenderManager>();
    std::unique_ptr<SettingsView> view = std::make_unique<SettingsView> (settings, manager);
};

TEST_F (SettingsViewTest, PaintsHeadlessWithTheCurrentSettings)
{
    EXPECT_EQ (picker (SettingsView::sizeID).getText(), "1280 x 720");
    EXPECT_EQ (picker (SettingsView::aspectID).getText(), "16:9");
    EXPECT_EQ (picker (SettingsView::fpsID).getText(), "30");
    // These are the numbers of choices on offer, so a preset added to or taken from a picker has
    // to be matched here.
    EXPECT_EQ (picker (SettingsView::sizeID).getNumItems(), 9);
    EXPECT_EQ (picker (SettingsView::aspectID).getNumItems(), 8);
    EXPECT_EQ (picker (SettingsView::fpsID).getNumItems(), 4);
    EXPECT_FALSE (toggle (SettingsView::lofiID).getToggleState());
    EXPECT_FALSE (toggle (SettingsView::outputID).getToggleState());

    // Paints the view into an image without putting it on the desktop, so no window is needed.
    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    ASSERT_EQ (image.getWidth(), SettingsView::preferredWidth);
    // Labels and controls are drawn over the background: more than a couple of colours.
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 4u);
}

TEST_F (SettingsViewTest, PickersSetTheRenderSizeAndItsSharedCopy)
{
    using Size = RenderSize::Size;
    using Ratio = RenderSize::AspectRatio;
    struct Choice
    {
        Size size;
        Ratio ratio;
    };
    // Each choice keeps the other picker's value: size then aspect, in turn.
    const Choice choices[] = {
        { Size::p1920x1080, Ratio::r16x9 },
        { Size::p1920x1080, Ratio::r4x3 },
        { Size::p80x45, Ratio::r4x3 },
        { Size::p80x45, Ratio::r9x16 },
        { Size::p3840x2160, Ratio::r9x16 },
    };
    for (const auto& choice : choices)
    {
        // Synchronous notification means the settings have changed by the time the call returns. A
        // choice that repeats a value leaves that picker alone: the second one keeps 1920 x 1080
        // and moves only the aspect, from 16:9 to 4:3. Comparing after both calls shows that
        // neither picker resets the other.
        picker (SettingsView::sizeID).setSelectedId (itemID (choice.size), juce::sendNotificationSync);
        picker (SettingsView::aspectID).setSelectedId (itemID (choice.ratio), juce::sendNotificationSync);
        const RenderSize expected (choice.size, choice.ratio);
        EXPECT_EQ (settings.renderSize().get(), expected) << label (choice.size) << " " << label (choice.ratio);
        EXPECT_EQ (sharedRenderSize(), expected) << label (choice.size) << " " << label (choice.ratio);
    }
}

TEST_F (SettingsViewTest, LofiSwitchRendersAtTheReducedPresetOfTheChosenAspect)
{
    picker (SettingsView::sizeID).setSelectedId (itemID (RenderSize::Size::p1920x1080), juce::sendNotificationSync);
    // triggerClick posts the click to the message loop, so without the pump below the switch would
    // still be off when it is checked.
    toggle (SettingsView::lofiID).triggerClick();
    test::pumpMessages (20);

    EXPECT_TRUE (settings.lofiUpscale().get());
    // Only the shared size, the one rendered at, drops to 960 x 540. The chosen 1920 x 1080 is
    // remembered: switching lofi off at the end brings it back, together with the 4:3 picked in
    // the meantime.
    EXPECT_EQ (sharedRenderSize(), RenderSize (RenderSize::Size::p960x540, RenderSize::AspectRatio::r16x9));

    picker (SettingsView::aspectID).setSelectedId (itemID (RenderSize::AspectRatio::r4x3), juce::sendNotificationSync);
    EXPECT_EQ (sharedRenderSize(), RenderSize (RenderSize::Size::p960x540, RenderSize::AspectRatio::r4x3));

    toggle (SettingsView::lofiID).triggerClick();
    test::pumpMessages (20);
    EXPECT_EQ (sharedRenderSize(), RenderSize (RenderSize::Size::p1920x1080, RenderSize::AspectRatio::r4x3));
}

TEST_F (SettingsViewTest, FrameRatePickerRestartsTheLoopAtTheNewRate)
{
    const auto before = manager->status().loopsStarted;
    const FrameRate rates[] = { FrameRate::sixty, FrameRate::twentyfour, FrameRate::hundredTwenty };
    // No rate in the list is the starting 30 or equal to the one before it, so each pick is a real
    // change. Each must start exactly one new loop, giving before + 1, + 2 and + 3; a higher count
    // would mean that a pick restarted the loop twice.
    std::uint64_t started = before;
    for (const auto rate : rates)
    {
        picker (SettingsView::fpsID).setSelectedId (itemID (rate), juce::sendNotificationSync);
        EXPECT_EQ (settings.fps().get(), rate);
        EXPECT_EQ (sharedFPS(), rate);
        const auto status = manager->status();
        EXPECT_EQ (status.loopsStarted, ++started);
        EXPECT_EQ (status.rate, rate);
    }
}

TEST_F (SettingsViewTest, OutputThatCannotStartShowsWhyAndTurnsBackOff)
{
    auto& output = toggle (SettingsView::outputID);
    output.triggerClick();
    test::pumpMessages (20);

    // The click asked for output and the fixture's factory threw. Both the setting and the button
    // have to fall back to off, and the exception's text has to reach the label.
    EXPECT_FALSE (settings.syphonSettings().outputEnabled().get());
    EXPECT_FALSE (output.getToggleState());
    auto& error = control<juce::Label> (SettingsView::outputErrorID);
    EXPECT_TRUE (error.getText().contains ("no frame-share folder")) << error.getText();

    // Turning it off clears the reason.
    settings.syphonSettings().setOutputEnabled (false);
    // The setting was already off before this call, so the label has to be cleared even though the
    // value does not change.
    EXPECT_TRUE (error.getText().isEmpty());
}

TEST_F (SettingsViewTest, ControlsFollowChangesMadeElsewhere)
{
    // The settings are changed directly and the controls are read without running the message
    // loop, so the view has to follow inside each setter.
    settings.setFPS (FrameRate::sixty);
    settings.setRenderSize (RenderSize (RenderSize::Size::p640x360, RenderSize::AspectRatio::r1x1));
    settings.setLofiUpscale (true);

    EXPECT_EQ (picker (SettingsView::fpsID).getText(), "60");
    EXPECT_EQ (picker (SettingsView::sizeID).getText(), "640 x 360");
    EXPECT_EQ (picker (SettingsView::aspectID).getText(), "1:1");
    EXPECT_TRUE (toggle (SettingsView::lofiID).getToggleState());
    // Showing a change is not a change: the loop was not restarted.
    EXPECT_EQ (manager->status().loopsStarted, 0u);
}

// Windows over settings of their own; the global state is not needed to show them.
class SettingsWindowsTest : public ::testing::Test
{
protected:
    // Closes the windows while the settings they show still exist, then restores the process-wide
    // values as the other fixture does.
    ~SettingsWindowsTest() override
    {
        windows.reset();
        setSharedFPS (FrameRate::thirty);
        setSharedRenderSize (RenderSize());
    }

    // This factory returns no server instead of throwing; none of the tests on this fixture turns
    // the output on.
    RenderSettings settings { nullptr, [] { return std::shared_ptr<FrameShareServer>(); } };
    std::unique_ptr<SettingsWindows> windows = std::make_unique<SettingsWindows>();
};

TEST_F (SettingsWindowsTest, EveryOpenShowsANewWindowTitledQuorvelaSettings)
{
    auto& first = windows->open (nullptr, settings, nullptr, {});
    auto& second = windows->open (nullptr, settings, nullptr, {});

    // Different addresses show that the second call made a window of its own and did not bring the
    // first one forward.
    EXPECT_NE (&first, &second);
    ASSERT_EQ (windows->openWindows().size(), 2u);
    for (const auto& window : windows->openWindows())
    {
        EXPECT_EQ (window->getName(), "Quorvela Settings");
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_NE (dynamic_cast<SettingsView*> (window->getContentComponent()), nullptr);
    }
}

TEST_F (SettingsWindowsTest, ClosedWindowGoesFromTheMessageLoopAndTheRestWithTheirOwner)
{
    auto& first = windows->open (nullptr, settings, nullptr, {});
    windows->open (nullptr, settings, nullptr, {});
    // A SafePointer turns null when its component is deleted, so the test can ask whether the
    // window still exists without touching freed memory.
    juce::Component::SafePointer<juce::Component> closing (&first);

    first.closeButtonPressed();
    EXPECT_EQ (windows->openWindows().size(), 1u);
    // Not destroyed inside its own close button.
    EXPECT_NE (closing.getComponent(), nullptr);
    // The plain reference may still be used here because the deletion waits for the message loop.
    // After the pump below it dangles, and only the SafePointer may be asked.
    EXPECT_FALSE (first.isVisible());

    test::pumpMessages();
    EXPECT_EQ (closing.getComponent(), nullptr);

    // Taken before the reset because the list of windows goes away with its owner. Here the window
    // is destroyed at once, without the message loop.
    juce::Component::SafePointer<juce::Component> remaining (windows->openWindows().front().get());
    windows.reset();
    EXPECT_EQ (remaining.getComponent(), nullptr);
    // Counts the top-level windows of the whole process, so one left behind anywhere would show up
    // here.
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}

TEST_F (SettingsWindowsTest, WindowOfAGlobalStateEditsItsRenderSettings)
{
    // Declared before the state, so the temporary home is in place when the state is created and
    // is removed after it.
    const qv::testing::TemporaryHome home;
    auto state = GlobalState::create();
    auto& window = windows->open (state, {});
    auto* view = dynamic_cast<SettingsView*> (window.getContentComponent());
    ASSERT_NE (view, nullptr);

    auto* rate = dynamic_cast<juce::ComboBox*> (view->findChildWithID (SettingsView::fpsID));
    ASSERT_NE (rate, nullptr);
    rate->setSelectedId (itemID (FrameRate::sixty), juce::sendNotificationSync);
    EXPECT_EQ (state->renderSettings().fps().get(), FrameRate::sixty);
    // The picker must reach the render manager of this same global state, not just its stored
    // settings.
    EXPECT_EQ (state->renderManager()->status().rate, FrameRate::sixty);

    // A null global state is refused with an exception, since this overload has nowhere else to
    // take the settings from.
    EXPECT_THROW (windows->open (nullptr, {}), std::invalid_argument);
    // Closed here and not left to the fixture, whose destructor runs only after the local state
    // and home are gone. The pump then lets messages still queued run while both exist.
    windows.reset();
    test::pumpMessages();
}

} // namespace
} // namespace qv
