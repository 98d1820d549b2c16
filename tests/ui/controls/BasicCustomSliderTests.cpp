/*
 * Checks a slider that turns the pointer's place on its track into a value and the value back into
 * the place of its knob. Both directions go through one published value, so the tests either send
 * mouse events and read it, or set it and look at the knob's centre and the painted pixels.
 */
#include "ui/controls/BasicCustomSlider.h"
#include "ui/controls/Theme.h"

#include "support/JuceEnvironment.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// A slider whose track is 200 wide: half a knob (8) is kept free at each end.
struct BasicSlider : public ::testing::Test
{
    BasicSlider() { slider.setSize (216, 16); }

    // Turns a distance along the track into the component's coordinates, where the track starts at
    // 8.
    juce::MouseEvent atTrack (float x) { return testing::mouseEventAt (slider, { x + 8.0f, 8.0f }); }

    // Declared before the slider that is bound to it, so it is built first and destroyed last.
    Published<float> value { 0.0f };
    BasicCustomSlider slider { bindPublished (value), 2.0f };
};

TEST_F (BasicSlider, PressAndDragSetTheValueWhereThePointerIsClampedToTheEnds)
{
    EXPECT_EQ (slider.trackBounds(), juce::Rectangle<float> (8.0f, 0.0f, 200.0f, 16.0f));
    struct Case
    {
        float x;
        float expected;
    };
    // The range is 0 to 2 over 200 pixels, so 50 gives 50 / 200 * 2 = 0.5; -30 and 260 are
    // clamped.
    const Case cases[] = { { 50.0f, 0.5f }, { 0.0f, 0.0f }, { 200.0f, 2.0f }, { -30.0f, 0.0f }, { 260.0f, 2.0f }, { 100.0f, 1.0f } };
    for (const auto& each : cases)
    {
        slider.mouseDown (atTrack (each.x));
        EXPECT_FLOAT_EQ (value.get(), each.expected) << each.x;
    }
    slider.mouseDown (atTrack (10.0f));
    slider.mouseDrag (atTrack (150.0f));
    EXPECT_FLOAT_EQ (value.get(), 1.5f);
    slider.mouseDrag (atTrack (500.0f));
    EXPECT_FLOAT_EQ (value.get(), 2.0f);
}

TEST_F (BasicSlider, KnobIsCentredOnTheValueAndHangsHalfOverEachEnd)
{
    value.set (0.5f);
    // 8 + 0.5 / 2 * 200 = 58.
    EXPECT_EQ (slider.knobCentre(), juce::Point<float> (58.0f, 8.0f));
    auto image = testing::paintComponent (slider);
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (58, 8), Theme::accent(), 8));
    // The light track beyond the knob.
    const auto track = image.getPixelAt (150, 8);
    EXPECT_GT (track.getAlpha(), 20);
    EXPECT_LT (track.getAlpha(), 80);

    value.set (0.0f);
    EXPECT_EQ (slider.knobCentre(), juce::Point<float> (8.0f, 8.0f));
    image = testing::paintComponent (slider);
    // The track starts at 8, but the knob centred there reaches back to the component's edge.
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (2, 8), Theme::accent(), 40)) << "left of the track";
    value.set (2.0f);
    EXPECT_EQ (slider.knobCentre(), juce::Point<float> (208.0f, 8.0f));
}

TEST (BasicCustomSlider, EmptyRangeOrTrackSetsZeroAndKeepsTheKnobAtTheStart)
{
    Published<float> value { 0.0f };
    // A maximum of 0 leaves no range to divide by; the knob must stay at the start.
    BasicCustomSlider noRange (bindPublished (value), 0.0f);
    noRange.setSize (216, 16);
    noRange.mouseDown (testing::mouseEventAt (noRange, { 100.0f, 8.0f }));
    EXPECT_EQ (value.get(), 0.0f);
    EXPECT_EQ (noRange.knobCentre(), juce::Point<float> (8.0f, 8.0f));

    BasicCustomSlider noTrack (bindPublished (value), 1.0f);
    // A width of 16 is used up by the two free halves of a knob, which leaves a track of no width.
    noTrack.setSize (16, 16);
    noTrack.mouseDown (testing::mouseEventAt (noTrack, { 12.0f, 8.0f }));
    EXPECT_EQ (value.get(), 0.0f);
}

} // namespace
} // namespace qv
