/*
 * Checks the threshold bar alone, then inside the editor that joins it to an EnvelopeGenerator.
 * The bar tests bind a plain float through a getter and a setter, so geometry, painting and mouse
 * input need no envelope. The editor tests act on the menu, the sliders or the bar and read the
 * envelope back. Levels travel the other way in three steps that must keep their order: processing
 * on the render queue, a pump of the main queue, and a refresh of the bar.
 */
#include "ui/controls/QuorvelaLookAndFeel.h"
#include "ui/controls/Theme.h"
#include "ui/controls/TresholdSliderView.h"
#include "ui/controls/TresholdView.h"
#include "values/EnvelopeGenerator.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using testing::coloursNear;
using testing::quietEnvironment;

TEST (TresholdSliderView, BarsFollowTheThresholdAndTheLevel)
{
    // The arguments are width, threshold and level. The level bar is 0.75 * 400 = 300 wide, and
    // the part above the threshold is (0.75 - 0.25) * 400 = 200 wide. Both bars are shifted 2
    // points to the right, so the upper part begins at 102 while the handle begins at 100.
    const auto bars = TresholdSliderView::geometry (400.0f, 0.25f, 0.75f);
    EXPECT_EQ (bars.level, juce::Rectangle<float> (2.0f, 0.0f, 300.0f, 32.0f));
    EXPECT_EQ (bars.aboveTreshold, juce::Rectangle<float> (102.0f, 0.0f, 200.0f, 32.0f));
    EXPECT_EQ (bars.handle, juce::Rectangle<float> (100.0f, 0.0f, 8.0f, 32.0f));

    // A level at or below the threshold draws no yellow part.
    EXPECT_EQ (TresholdSliderView::geometry (400.0f, 0.5f, 0.5f).aboveTreshold.getWidth(), 0.0f);
    // Here the plain difference would be (0.2 - 0.5) * 400 = -120, so the width has to be held at
    // zero.
    EXPECT_EQ (TresholdSliderView::geometry (400.0f, 0.5f, 0.2f).aboveTreshold.getWidth(), 0.0f);
    // At threshold 1 the handle starts at the bar's right end.
    EXPECT_EQ (TresholdSliderView::geometry (400.0f, 1.0f, 0.0f).handle.getX(), 400.0f);
}

TEST (TresholdSliderView, PaintsTheBarsWhereTheyLie)
{
    float treshold = 0.25f;
    // The bar keeps no threshold of its own to test against: it reads and writes the local float,
    // which must outlive it. The second argument is the level.
    TresholdSliderView bar ({ [&] { return treshold; }, [&] (float v) { treshold = v; }, {} }, 0.75f);
    bar.setSize (400, 32);
    const auto image = testing::paintComponent (bar);
    // The samples follow the geometry for these values: 104 lies in the handle (100 to 108), 200
    // in the yellow part (up to 302), 350 beyond the level, and 50 below the threshold, where the
    // level shows but not in yellow.
    EXPECT_TRUE (coloursNear (image.getPixelAt (104, 16), Theme::accent()));
    EXPECT_TRUE (coloursNear (image.getPixelAt (200, 16), Theme::system (SystemColour::yellow)));
    EXPECT_FALSE (coloursNear (image.getPixelAt (350, 16), Theme::system (SystemColour::yellow)));
    EXPECT_FALSE (coloursNear (image.getPixelAt (50, 16), Theme::system (SystemColour::yellow)));
}

TEST (TresholdSliderView, PressAndDragPutTheThresholdUnderThePointer)
{
    float treshold = 0.5f;
    TresholdSliderView bar ({ [&] { return treshold; }, [&] (float v) { treshold = v; }, {} });
    bar.setSize (400, 32);
    struct Row
    {
        float x;
        float expected;
    };
    // The threshold is x / 400 held within 0 to 1, so 100 gives 0.25, while -50 and 900 stop at
    // the ends.
    for (const auto& row : { Row { 100.0f, 0.25f }, Row { 0.0f, 0.0f }, Row { 400.0f, 1.0f }, Row { -50.0f, 0.0f }, Row { 900.0f, 1.0f } })
    {
        bar.mouseDown (testing::mouseEventAt (bar, { row.x, 16.0f }));
        EXPECT_FLOAT_EQ (treshold, row.expected) << "press at " << row.x;
    }
    bar.mouseDown (testing::mouseEventAt (bar, { 200.0f, 16.0f }));
    // The drag sets the threshold from the pointer's place, 300 / 400 = 0.75, not from the
    // distance travelled since the press.
    bar.mouseDrag (testing::mouseEventAt (bar, { 300.0f, 16.0f }));
    EXPECT_FLOAT_EQ (treshold, 0.75f);
    // What the bar shows must follow its own write, without a separate refresh.
    EXPECT_FLOAT_EQ (bar.look().treshold, 0.75f);

    // A bar not laid out yet has no width to divide by: the threshold stays.
    bar.setSize (0, 32);
    bar.mouseDown (testing::mouseEventAt (bar, { 0.0f, 16.0f }));
    EXPECT_FLOAT_EQ (treshold, 0.75f);
}

TEST (TresholdSliderView, RedrawsOnlyWhenWhatItShowsChanged)
{
    float treshold = 0.5f;
    TresholdSliderView bar ({ [&] { return treshold; }, [&] (float v) { treshold = v; }, {} }, 0.3f);
    // The result tells whether the look changed. Nothing has moved since construction, so the
    // first refresh has nothing to redraw.
    EXPECT_FALSE (bar.refresh());
    // The float changes behind the bar's back, and only a refresh makes the bar read it again.
    treshold = 0.6f;
    EXPECT_TRUE (bar.refresh());
    // A new level reaches the look directly, with no refresh in between.
    bar.setInputValue (0.4f);
    EXPECT_EQ (bar.look(), (TresholdSliderView::Look { 0.6f, 0.4f }));
}

//==============================================================================
class TresholdEditor : public ::testing::Test
{
protected:
    // Googletest builds a new fixture for each test, so a style or threshold set in one test does
    // not reach the next.
    std::shared_ptr<EnvelopeGenerator> envelope = std::make_shared<EnvelopeGenerator>();
    ControlEnvironment environment = quietEnvironment();
};

TEST_F (TresholdEditor, StyleMenuListsTheStylesAndSetsThem)
{
    TresholdView view (envelope, std::nullopt, environment);
    auto& menu = view.styleMenu();
    EXPECT_EQ (menu.label(), "Style");
    // A fresh envelope starts in the average style, which the slider test below relies on too.
    EXPECT_EQ (menu.title(), "Average");
    ASSERT_EQ (menu.items().size(), 3u);
    EXPECT_EQ (menu.items()[0].title, "Peak");
    EXPECT_EQ (menu.items()[1].title, "Average");
    EXPECT_EQ (menu.items()[2].title, "Raw");

    // The argument is an index into the items. The first one is titled "Peak" but sets the style
    // called moving.
    menu.choose (0);
    EXPECT_EQ (envelope->envelopeStyle().get(), EnvelopeStyle::moving);
    EXPECT_EQ (view.styleMenu().title(), "Peak");
}

TEST_F (TresholdEditor, SlidersAndLabelsFollowTheStyle)
{
    TresholdView view (envelope, std::nullopt, environment);
    struct Row
    {
        EnvelopeStyle style;
        bool slidersShown;
        const char* firstLabel;
    };
    // Raw stands between the two styles with sliders, so the sliders must hide and then come back.
    // Its label is null because there is no visible slider to read.
    for (const auto& row : { Row { EnvelopeStyle::moving, true, "Adjust Speed" }, Row { EnvelopeStyle::raw, false, nullptr },
                             Row { EnvelopeStyle::average, true, "Smoothing" } })
    {
        envelope->setEnvelopeStyle (row.style);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ (view.slider (i).isVisible(), row.slidersShown);
        if (row.firstLabel != nullptr)
        {
            EXPECT_EQ (view.slider (0).look().text, row.firstLabel);
        }
        EXPECT_TRUE (view.styleMenu().isVisible());
        EXPECT_TRUE (view.bar().isVisible());
    }
}

TEST_F (TresholdEditor, SlidersWriteTheFollower)
{
    TresholdView view (envelope, std::nullopt, environment);
    // Upward movement of 150 points adds a half.
    view.slider (1).dragReport (0.0);
    view.slider (1).dragReport (150.0);
    view.slider (1).dragEnded();
    EXPECT_FLOAT_EQ (envelope->attack().get(), 0.5f);
    EXPECT_EQ (view.slider (1).look().text, "Attack 300 ms");
    // The release slider was not dragged and must keep its default text.
    EXPECT_EQ (view.slider (2).look().text, "Release 480 ms");

    view.slider (0).dragReport (0.0);
    // At 300 points for the whole range, 30 points add 0.1, which takes the fall speed from its
    // default of 0.1 to 0.2.
    view.slider (0).dragReport (30.0);
    view.slider (0).dragEnded();
    EXPECT_FLOAT_EQ (envelope->fallSpeed().get(), 0.2f);
}

TEST_F (TresholdEditor, BarFollowsTheFollowerAtEachRefreshAndWritesItsThreshold)
{
    TresholdView view (envelope, "Bass", environment);
    ASSERT_NE (view.caption(), nullptr);
    EXPECT_EQ (view.caption()->getText(), "Bass");
    EXPECT_FALSE (view.isRefreshing());

    // In the raw style a single processed level shows up unsmoothed, so exactly 0.6 can be
    // expected below.
    envelope->setEnvelopeStyle (EnvelopeStyle::raw);
    test::onRenderQueue ([&] { envelope->process (0.6f); });
    // Hands what the render queue produced to the main side. Refreshing before this would still
    // show the old level.
    MainQueue::shared().pump();
    view.refreshBar();
    EXPECT_FLOAT_EQ (view.bar().look().inputValue, 0.6f);

    // A press at half the bar's width means a threshold of 0.5, whatever width the layout gave it.
    view.bar().mouseDown (testing::mouseEventAt (view.bar(), { view.bar().getWidth() * 0.5f, 16.0f }));
    EXPECT_FLOAT_EQ (envelope->treshold(), 0.5f);
    // The rendering side has its own reading of the threshold, so it is asked on the render queue
    // and not from the test's thread.
    EXPECT_FLOAT_EQ (test::onRenderQueue ([&] { return envelope->renderTreshold(); }), 0.5f);
}

TEST_F (TresholdEditor, WithoutANameThereIsNoCaptionAndNoGap)
{
    TresholdView view (envelope, std::nullopt, environment);
    EXPECT_EQ (view.caption(), nullptr);
    // With no caption the bar must start at the very top.
    EXPECT_EQ (view.bar().getY(), 0);
}

} // namespace
} // namespace qv
