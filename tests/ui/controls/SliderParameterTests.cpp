/*
 * Drives a parameter's slider with mouse events and checks what reaches the parameter, the
 * selection in the app state, the pointer hider and the host's fader. The fixture holds one
 * parameter and its surroundings, and slider() builds a control over both, so several controls in
 * a test share the same value. Some effects come later, as messages: those tests check the state
 * right after the click, then run the message loop until it changes or two seconds pass.
 */
#include "ui/controls/FloatValueSliderView.h"
#include "values/FloatValue.h"

#include "project/project/ProjectTestSupport.h"
#include "support/JuceEnvironment.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

class ValueSlider : public ::testing::Test
{
protected:
    // The surroundings' project is read when the control is made, so a test that needs one must
    // set it before calling this. Without a track the slider moves no host fader; mappable decides
    // whether a click opens the panel.
    std::unique_ptr<FloatValueSliderView> slider (bool mappable, bool selected = false, std::shared_ptr<Track> track = {},
                                                  std::string text = "Opacity")
    {
        auto made = std::make_unique<FloatValueSliderView> (parameter, around.environment(), std::nullopt, std::move (track),
                                                            false, selected, std::move (text), false, mappable);
        // Only the width is set here; the height stays as the control chose it.
        made->setSize (120, made->getHeight());
        return made;
    }

    // The pointer is borrowed from the app state and null when nothing is selected, so fetch it
    // again after each change.
    const SelectedParameter* selection() const { return around.appState->selectedParameter().get().get(); }

    // The environment's window callback captures this object, so controls must not outlive the
    // fixture. They are locals of the tests and go first.
    testing::ControlSurroundings around;
    std::shared_ptr<FloatValue> parameter = std::make_shared<FloatValue> (0.5f);
};

TEST_F (ValueSlider, DragEditsTheInputByMovementOverThreeHundred)
{
    auto control = slider (true);
    // Each drag starts from the value the last one left: 0.5 + 60 / 300 = 0.7; then 300 up stops
    // at 1 and 15 down gives 0.95; then 600 down stops at 0.
    testing::verticalDrag (*control, { 20.0f, 10.0f }, { -30.0f, -30.0f });
    EXPECT_NEAR (parameter->inputValue(), 0.7f, 1e-5f);
    testing::verticalDrag (*control, { 20.0f, 10.0f }, { -300.0f, 15.0f });
    EXPECT_NEAR (parameter->inputValue(), 0.95f, 1e-5f);
    testing::verticalDrag (*control, { 20.0f, 10.0f }, { 600.0f });
    EXPECT_EQ (parameter->inputValue(), 0.0f);
    EXPECT_FALSE (control->startDragValue().has_value());
}

TEST_F (ValueSlider, PointerIsHiddenForTheDragAndGivenBackAlsoWhenTheControlGoes)
{
    {
        auto control = slider (false);
        control->mouseDown (testing::mouseEventAt (*control, { 5.0f, 5.0f }));
        EXPECT_TRUE (around.hider->hidden);
        EXPECT_TRUE (control->isActive()) << "active for the whole drag";
        control->mouseDrag (testing::mouseEventAt (*control, { 5.0f, 1.0f }));
        control->mouseUp (testing::mouseEventAt (*control, { 5.0f, 1.0f }));
        EXPECT_FALSE (around.hider->hidden);

        control->mouseDown (testing::mouseEventAt (*control, { 5.0f, 5.0f }));
        control->mouseDrag (testing::mouseEventAt (*control, { 5.0f, 1.0f }));
        // The control is destroyed here in mid-drag, without a mouseUp, so its destruction has to
        // give the pointer back. The counts below show one release for each hide.
        EXPECT_TRUE (around.hider->hidden);
    }
    EXPECT_FALSE (around.hider->hidden);
    EXPECT_EQ (around.hider->hides, 2);
    EXPECT_EQ (around.hider->releases, 2);
}

TEST_F (ValueSlider, TrackFaderGetsBeginAndEndForAClickAndEveryValueOfADrag)
{
    using Type = AUParameterAutomationEventType;
    test::HostTree host;
    around.project = Project::make();
    around.project->attachAudioUnitModel (host.model);
    around.project->setTracks (test::plainTracks (2));
    const auto track = around.project->tracks().get()[1];

    auto control = slider (true, false, track);
    // The faders are indexed from 0 but their identifiers count from 1, so index 1 is "fader_2",
    // the second track's.
    const auto& hostFader = *host.model->faderParameters()[1];
    const auto at = juce::Point<float> (10.0f, 10.0f);
    control->mouseDown (testing::mouseEventAt (*control, at, 1, juce::ModifierKeys::leftButtonModifier, at));
    EXPECT_EQ (hostFader.editingState(), ObservableAUParameter::EditingState::began);
    control->mouseUp (testing::mouseEventAt (*control, at, 1, juce::ModifierKeys(), at));
    // The gesture ends with the fader where it was: the host gets its touch and release at the
    // unchanged value, and no value in between.
    EXPECT_EQ (hostFader.editingState(), ObservableAUParameter::EditingState::inactive);
    // The size is asserted because the lines below index into the events.
    ASSERT_EQ (host.events.size(), 2u);
    EXPECT_EQ (host.events[0].identifier, "fader_2");
    EXPECT_EQ (host.events[0].type, Type::touch);
    EXPECT_EQ (host.events[1].type, Type::release);
    EXPECT_FLOAT_EQ (host.events[0].value, host.events[1].value);
    EXPECT_FLOAT_EQ (parameter->inputValue(), 0.5f);

    host.events.clear();
    testing::verticalDrag (*control, { 20.0f, 10.0f }, { -30.0f });
    // The first value after the press carries the touch.
    ASSERT_EQ (host.events.size(), 2u);
    EXPECT_EQ (host.events[0].type, Type::touch);
    // The drag takes the parameter from 0.5 to 0.6, which the host receives as 60.
    EXPECT_NEAR (host.events[0].value, 60.0f, 1e-3f);
    EXPECT_EQ (host.events[1].type, Type::release);

    // A track's fader that takes no part in mapping (the track list's) still moves the host's.
    host.events.clear();
    auto plain = slider (false, false, track);
    // The parameter stood at 0.6 after the drag before, so another 30 up gives 0.7.
    testing::verticalDrag (*plain, { 20.0f, 10.0f }, { -30.0f });
    ASSERT_EQ (host.events.size(), 2u);
    EXPECT_EQ (host.events[0].identifier, "fader_2");
    EXPECT_NEAR (parameter->inputValue(), 0.7f, 1e-5f);

    // A slider given no track (a track's mod) leaves the host alone, mappable or not.
    host.events.clear();
    for (const bool mappable : { false, true })
    {
        auto untracked = slider (mappable);
        testing::verticalDrag (*untracked, { 20.0f, 10.0f }, { -30.0f });
    }
    EXPECT_TRUE (host.events.empty());
}

TEST_F (ValueSlider, ClickOpensThePanelKeptInsideTheWindow)
{
    struct Case
    {
        const char* what;
        std::optional<double> window;
        int x;
        double expectedX;
    };
    // The expected x agrees with the control's centre less 220, at most the window's width less
    // 352, and never below 0. At 400 that is 460 - 220 = 240; at 900, 740 is cut to 1000 - 352 =
    // 648; at 60, -100 becomes 0. In the 200 wide window the upper limit is itself negative, so
    // the 0 must win. Without a window the width works as 9999: 9999 - 352 = 9647.
    const Case cases[] = {
        { "centred on the control", 1000.0, 400, 240.0 },
        { "near the right edge", 1000.0, 900, 648.0 },
        { "near the left edge", 1000.0, 60, 0.0 },
        { "window narrower than the panel", 200.0, 100, 0.0 },
        { "no window", std::nullopt, 5000, 4840.0 },
        { "no window, far right", std::nullopt, 9990, 9647.0 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        around.windowWidth = each.window;
        // The app state is shared by all cases, so the selection is cleared to keep one case's
        // panel from passing for the next one's.
        around.appState->selectParameter (nullptr);
        juce::Component window;
        window.setSize (10000, 400);
        auto control = slider (true);
        // The window does not own the control. Being declared later, the control is destroyed
        // first and leaves its parent while that still exists.
        window.addAndMakeVisible (*control);
        control->setTopLeftPosition (each.x, 70);

        testing::click (*control);
        ASSERT_NE (selection(), nullptr);
        EXPECT_EQ (selection()->pos(), (Point { each.expectedX, 70.0 }));
        EXPECT_EQ (selection()->name(), "Opacity");
        // This compares pointers: the panel must edit this very parameter, not one of equal value.
        EXPECT_EQ (std::get<SelectedParameter::Float> (selection()->parameter()).value, parameter);
        EXPECT_TRUE (around.appState->disableParamReset());
        EXPECT_TRUE (control->isActive());
    }
}

TEST_F (ValueSlider, ClickOfASelectedSliderClosesThePanel)
{
    // The selection in the app state and the slider's own selected flag are separate, so the test
    // sets both.
    around.appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { parameter }, "Opacity", {}, 1000.0));
    auto control = slider (true, true);
    testing::click (*control);
    EXPECT_EQ (selection(), nullptr);
    // The click closes the panel at once, but the reset stays disabled until a later message lifts
    // it.
    EXPECT_TRUE (around.appState->disableParamReset());
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return ! around.appState->disableParamReset(); }, 2s));
}

TEST_F (ValueSlider, ClickOfAnUnmappableSliderOrAfterMovementOpensNothing)
{
    auto unmappable = slider (false);
    testing::click (*unmappable);
    EXPECT_EQ (selection(), nullptr);

    auto mappable = slider (true);
    // The net movement is 0, so a control that compared only the start and end points would take
    // this for a click.
    testing::verticalDrag (*mappable, { 20.0f, 10.0f }, { -3.0f, 3.0f });
    EXPECT_EQ (selection(), nullptr) << "a drag back to its start is no click";
}

TEST_F (ValueSlider, DoubleClickResetsToTheDefaultOnTheMainQueue)
{
    for (const bool mappable : { true, false })
    {
        SCOPED_TRACE (mappable);
        // The default is the 0.5 the parameter was made with. Moving away from it is needed in
        // each round, since the round before ended with a reset.
        parameter->setValueFromControl (0.9f);
        auto control = slider (mappable);
        testing::doubleClick (*control);
        EXPECT_FLOAT_EQ (parameter->inputValue(), 0.9f) << "the reset is a task of its own";
        EXPECT_TRUE (testing::runMessagesUntil ([&] { return parameter->inputValue() == 0.5f; }, 2s));
    }
}

TEST_F (ValueSlider, HighlightedWhileSelectedAnywhereOrChanging)
{
    auto control = slider (true);
    EXPECT_FALSE (control->isActive());
    EXPECT_FALSE (control->renderView().bar().look().active);

    around.appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { parameter }, "x", {}, 1000.0));
    EXPECT_TRUE (control->renderView().bar().look().active);
    // Selecting another parameter must turn the highlight off, so the slider has to look at which
    // parameter is selected, not just whether one is.
    around.appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { std::make_shared<FloatValue>() },
                                                                "other", {}, 1000.0));
    EXPECT_FALSE (control->renderView().bar().look().active);

    // The flag lights the bar by itself, while the app state still selects the other parameter.
    control->setSelected (true);
    EXPECT_TRUE (control->renderView().bar().look().active);
    control->setSelected (false);

    // A set from any control lights it until shortly after the last one.
    parameter->setValueFromControl (0.3f);
    EXPECT_TRUE (control->renderView().bar().look().active);
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return ! control->renderView().bar().look().active; }, 2s));
}

TEST_F (ValueSlider, ShowsTheDisplayedValueWithTheBadgeAtItsFoot)
{
    parameter->setMap (ParameterSourceData (ParameterSource::lfo, 0));
    auto control = slider (true);
    control->setSize (120, 32);
    EXPECT_EQ (control->mapView().shownBadge(), "LFO");
    EXPECT_EQ (control->mapView().badgeBounds().getBottom(), 32.0f);
    // Only the rendered value is set, not the input, so the bar must be showing the rendered one.
    parameter->manValRender().value.set (0.8f);
    EXPECT_FLOAT_EQ (control->renderView().bar().look().value, 0.8f);

    auto smallControl = std::make_unique<FloatValueSliderView> (parameter, around.environment(), TrackColor::red, nullptr,
                                                                true, false, "Mix", true, false);
    EXPECT_EQ (smallControl->getHeight(), 24);
    // The parameter is still mapped to the LFO; the badge is absent because the last constructor
    // argument makes this slider unmappable.
    EXPECT_FALSE (smallControl->mapView().shownBadge().has_value());
}

} // namespace
} // namespace qv
