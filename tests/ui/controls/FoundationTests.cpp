/*
 * Exercises the small pieces that controls share: theme colours and fonts, corner shapes, the
 * labelled cell, change observation, bindings and vertical drags. The theme, layout and binding
 * tests compare returned values; the cell tests also paint into an image and read its pixels. For
 * the drags, small components forward their mouse events to a drag object they own and record its
 * callbacks, while a RecordingPointerHider counts how often the pointer is hidden and released.
 * Drag steps are screen movements, so a negative step goes up and raises the value.
 */
#include "ui/controls/Binding.h"
#include "ui/controls/DragAndHideCursor.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterWithLabel.h"
#include "ui/controls/Theme.h"
#include "ui/controls/VerticalValueDrag.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

TEST (Theme, TrackColoursFollowTheirTags)
{
    // Red has a fixed RGB value of its own, while the other three tags checked here take system
    // colours.
    EXPECT_EQ (Theme::trackColour (TrackColor::red), juce::Colour (202, 54, 5));
    EXPECT_EQ (Theme::trackColour (TrackColor::violet), Theme::system (SystemColour::purple));
    EXPECT_EQ (Theme::trackColour (TrackColor::orange), Theme::system (SystemColour::orange));
    EXPECT_EQ (Theme::trackColour (TrackColor::gray), Theme::system (SystemColour::gray));
}

TEST (Theme, SourceColoursFollowTheTable)
{
    struct Case
    {
        std::optional<ParameterSource> source;
        juce::Colour expected;
    };
    // Time and the two audio bands have their own colours, and audioUnit and fader share one. The
    // lfo and global3 sources use the accent, and so does a parameter with no source at all.
    const Case cases[] = {
        { ParameterSource::audioUnit, Theme::system (SystemColour::orange) },
        { ParameterSource::fader, Theme::system (SystemColour::orange) },
        { ParameterSource::time, Theme::system (SystemColour::purple) },
        { ParameterSource::audioLow, Theme::system (SystemColour::red) },
        { ParameterSource::audioHigh, Theme::system (SystemColour::yellow) },
        { ParameterSource::lfo, Theme::accent() },
        { ParameterSource::global3, Theme::accent() },
        { std::nullopt, Theme::accent() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Theme::sourceColour (c.source), c.expected);
}

TEST (Theme, DarkerAndLighterKeepTheHue)
{
    const auto accent = Theme::globalAccent();
    const auto dark = Theme::darker (accent, 0.6f);
    // darker scales the brightness by 1 - amount, so 0.6 leaves 0.4 of it and 0 gives back the
    // very same colour. The tolerance covers the rounding to 8-bit channels.
    EXPECT_NEAR (dark.getBrightness(), accent.getBrightness() * 0.4f, 0.01f);
    EXPECT_NEAR (dark.getHue(), accent.getHue(), 0.01f);
    EXPECT_EQ (Theme::darker (accent, 0.0f), accent);

    const auto light = Theme::lighter (accent, 0.5f);
    EXPECT_GT (light.getBrightness(), accent.getBrightness());
    EXPECT_NEAR (light.getHue(), accent.getHue(), 0.01f);

    // Menu grey: white darkened by 0.15.
    EXPECT_NEAR (Theme::darker (juce::Colours::white, 0.15f).getBrightness(), 0.85f, 0.01f);
}

TEST (Theme, HeadlineIsAlwaysBold)
{
    EXPECT_TRUE (Theme::font (TextStyle::headline).isBold());
    // Checked as well because a font function that made everything bold would pass the headline
    // check alone.
    EXPECT_FALSE (Theme::font (TextStyle::body).isBold());
    EXPECT_GT (Theme::font (TextStyle::title2).getHeight(), Theme::font (TextStyle::caption).getHeight());
}

TEST (LayoutConstants, UnevenCornersStayInsideTheirBounds)
{
    const juce::Rectangle<float> bounds (10.0f, 20.0f, 100.0f, 40.0f);
    const auto path = layout::unevenRoundedRectangle (bounds, { 8.0f, 2.0f, 2.0f, 8.0f });
    EXPECT_EQ (path.getBounds(), bounds);
    // The large top-left corner leaves its very corner outside; the small top-right nearly fills.
    EXPECT_FALSE (path.contains (10.5f, 20.5f));
    // The top-right arc has its centre at (108, 22) and radius 2; this point is about 1.1 away, so
    // inside. The point tested before is about 10.6 from the top-left centre (18, 28), beyond the
    // radius of 8.
    EXPECT_TRUE (path.contains (109.0f, 21.5f));
    // Radii larger than half the shorter side are limited, so the shape stays closed.
    EXPECT_EQ (layout::roundedRectangle ({ 0.0f, 0.0f, 10.0f, 4.0f }, 8.0f).getBounds(),
               juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 4.0f));
    EXPECT_TRUE (layout::roundedRectangle ({}, 4.0f).isEmpty());
}

struct LabelledCell : public ::testing::Test
{
    // Wraps a 40 x 32 component in a cell. Only the height is set here and the width is the one
    // the cell took in its constructor, so a check for 48 tests the cell's own choice.
    std::unique_ptr<ParameterWithLabel> cell (std::optional<std::string> name, bool selected)
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (40, 32);
        auto made = std::make_unique<ParameterWithLabel> (std::move (name), selected, std::move (content));
        made->setSize (made->getWidth(), ParameterWithLabel::cellHeight);
        return made;
    }
};

TEST_F (LabelledCell, ControlAreaIs32HighAtTheFootOfA64Cell)
{
    auto named = cell ("Speed", false);
    EXPECT_EQ (named->getHeight(), 64);
    EXPECT_EQ (named->getWidth(), 48);
    // The cell is 48 wide with 2 left free at each side, hence 44. The area runs from y = 32 to
    // the foot at 64, and the caption ends 4 pixels above it.
    EXPECT_EQ (named->contentBounds(), juce::Rectangle<int> (2, 32, 44, 32));
    EXPECT_EQ (named->captionBounds().getBottom(), 28);

    auto unnamed = cell (std::nullopt, false);
    // With no name there is no caption to make room for, so the area moves to the middle: (64 -
    // 32) / 2 = 16.
    EXPECT_EQ (unnamed->contentBounds(), juce::Rectangle<int> (2, 16, 44, 32));
    EXPECT_TRUE (unnamed->captionBounds().isEmpty());
}

TEST_F (LabelledCell, SelectionDrawsTheAccentOutline)
{
    auto selected = cell ("Speed", true);
    auto plain = cell ("Speed", false);
    // The middle of the bottom row, which a plain cell leaves fully clear. The bounds on red and
    // green are loose, so an edge pixel blended with its surroundings still passes.
    const auto edge = testing::paintComponent (*selected).getPixelAt (24, 63);
    EXPECT_GT (edge.getRed(), 100);
    EXPECT_LT (edge.getGreen(), 80);
    EXPECT_EQ (testing::paintComponent (*plain).getPixelAt (24, 63).getAlpha(), 0);
}

TEST_F (LabelledCell, LongCaptionPaintsInsideItsArea)
{
    auto longName = cell ("A caption far too long for one line of a small cell", false);
    const auto image = testing::paintComponent (*longName);
    // Counts the painted pixels in the caption's rows, 0 to 27. Without this the check below would
    // also pass for a cell that drew no caption. Row 30 lies in the gap between the caption, which
    // ends at 28, and the content, which starts at 32.
    int inkAbove = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inkAbove += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (inkAbove, 0);
    for (int x = 0; x < image.getWidth(); ++x)
        EXPECT_EQ (image.getPixelAt (x, 30).getAlpha(), 0) << x;
}

class CountingComponent : public juce::Component
{
public:
    void paint (juce::Graphics&) override {}
    // A member of the component it is built from, so both go together; that is what ends the
    // observation in the test below.
    ModelObserver observer { *this };
};

TEST (ModelObserver, ReactsToEachChangeAndStopsWithItsComponent)
{
    Published<float> level { 0.0f };
    int reactions = 0;
    {
        CountingComponent component;
        component.observer.observe (level, [&] { ++reactions; });
        level.set (0.5f);
        // Published doesn't compare with the old value: setting 0.5 again notifies again, so two
        // calls make two reactions.
        level.set (0.5f);
        EXPECT_EQ (reactions, 2);
    }
    // level outlives the component and its captured counter is still there, so a reaction left
    // connected would show as a third one.
    level.set (1.0f);
    EXPECT_EQ (reactions, 2);
}

TEST (Binding, PublishedBindingReadsWritesAndObserves)
{
    Published<float> value { 0.25f };
    auto binding = bindPublished (value);
    int changes = 0;
    auto subscription = binding.subscribe ([&] { ++changes; });
    EXPECT_FLOAT_EQ (binding(), 0.25f);
    binding.set (0.75f);
    EXPECT_FLOAT_EQ (value.get(), 0.75f);
    value.set (0.1f);
    // One change went through the binding and one straight to the value; the subscriber hears of
    // both.
    EXPECT_EQ (changes, 2);

    // The third function, the one for observing, is empty. subscribe then returns an empty
    // subscription instead of failing, so code can subscribe without asking first.
    Binding<int> unobserved { [] { return 3; }, [] (int) {}, {} };
    EXPECT_FALSE (static_cast<bool> (unobserved.subscribe ([] {})));
}

class DragTarget : public juce::Component
{
public:
    explicit DragTarget (std::shared_ptr<PointerHider> hider)
        : drag (std::move (hider), [this] (double delta) { reports.push_back (delta); }, [this] { ++ends; })
    {
        setSize (40, 40);
    }

    void mouseDown (const juce::MouseEvent& e) override { drag.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { drag.mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { drag.mouseUp (e); }

    std::vector<double> reports;
    int ends = 0;
    // Declared after the list and the counter, so it is destroyed first, while the members its
    // callbacks write to still exist.
    DragAndHideCursor drag;
};

TEST (DragAndHideCursor, ReportsUpwardMovementAndGivesThePointerBack)
{
    auto hider = std::make_shared<testing::RecordingPointerHider>();
    DragTarget target (hider);
    testing::verticalDrag (target, { 20.0f, 20.0f }, { -3.0f, -2.0f, 4.0f });
    // A report of 0 comes before the movement. Then each step is reported by itself, not as a
    // running total, with its sign turned: 3 up on the screen, -3, becomes 3, and 4 down becomes
    // -4.
    EXPECT_EQ (target.reports, (std::vector<double> { 0.0, 3.0, 2.0, -4.0 }));
    EXPECT_EQ (target.ends, 1);
    EXPECT_EQ (hider->hides, 1);
    EXPECT_EQ (hider->releases, 1);
    EXPECT_FALSE (hider->hidden);
}

TEST (DragAndHideCursor, OwnerGoneMidDragStillGivesThePointerBack)
{
    auto hider = std::make_shared<testing::RecordingPointerHider>();
    {
        DragTarget target (hider);
        // No mouseUp follows. The block's end destroys the target in the middle of the drag, and
        // the hider, which the test also holds, shows that the pointer was still released once.
        target.mouseDown (testing::mouseEventAt (target, { 5.0f, 5.0f }));
        target.mouseDrag (testing::mouseEventAt (target, { 5.0f, 1.0f }));
        EXPECT_TRUE (hider->hidden);
    }
    EXPECT_FALSE (hider->hidden);
    EXPECT_EQ (hider->releases, 1);
}

// A control edited by a vertical drag, logging each hook with what the drag holds at that moment.
class ValueDragTarget : public juce::Component
{
public:
    ValueDragTarget (float start, float maximum)
        : value (start),
          drag (hider, maximum,
                { .read = [this] { log.push_back ("read"); return value; },
                  .write = [this] (float next) { log.push_back ("write"); value = next; },
                  .beginning = [this]
                  {
                      note ("beginning");
                      if (moveOnBeginning.has_value())
                          value = *moveOnBeginning;
                  },
                  .began = [this] { note ("began"); },
                  .ending = [this] { note ("ending"); },
                  .ended = [this] { note ("ended"); },
                  .clicked = [this] { note ("clicked"); } })
    {
        setSize (40, 40);
    }

    void mouseDown (const juce::MouseEvent& e) override { drag.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { drag.mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { drag.mouseUp (e); }

    // The hook's name, and the start value kept when it ran.
    void note (const std::string& hook)
    {
        // The drag holds a start only from the read that follows beginning until it has ended. So
        // the log shows "beginning" bare, "began 0.50" and "ending 0.50" with the number, and
        // "ended" bare again.
        const auto kept = drag.startValue();
        log.push_back (hook + (kept.has_value() ? " " + juce::String (*kept, 2).toStdString() : ""));
    }

    // Members are built in the order declared here, whatever the constructor's list says. The
    // hider must exist before drag takes it, and drag comes last so that the value and log its
    // hooks use are built before it and destroyed after it.
    std::shared_ptr<testing::RecordingPointerHider> hider = std::make_shared<testing::RecordingPointerHider>();
    float value;
    // A value the beginning hook puts in place, as a host's fader may on its touch.
    std::optional<float> moveOnBeginning;
    std::vector<std::string> log;
    VerticalValueDrag drag;
};

TEST (VerticalValueDrag, PressKeepsTheStartAndEachMoveWritesFromTheValueThen)
{
    ValueDragTarget target (0.5f, 1.0f);
    testing::verticalDrag (target, { 20.0f, 20.0f }, { -30.0f, 60.0f });
    // The start is read between the two begin hooks; each change reads the value afresh.
    EXPECT_EQ (target.log, (std::vector<std::string> { "beginning", "read", "began 0.50", "read", "write", "read", "write",
                                                       "ending 0.50", "ended" }));
    // 30 pixels are worth 0.1 in this range: 0.5 + 0.1 = 0.6 after the first step, then 60 down
    // takes off 0.2 and leaves 0.4.
    EXPECT_NEAR (target.value, 0.4f, 1e-6f);
    EXPECT_FALSE (target.drag.startValue().has_value());
    EXPECT_EQ (target.hider->hides, 1);
    EXPECT_EQ (target.hider->releases, 1);

    // A value moved while the press is announced is the start the drag keeps.
    target.moveOnBeginning = 0.25f;
    // Drives the drag without mouse events. The first report after an ended drag, even one of 0,
    // opens a new drag and runs the begin hooks; end closes it.
    target.drag.report (0.0);
    EXPECT_EQ (target.drag.startValue(), 0.25f);
    // Changed from outside in the middle of the drag. 30 up must now give 0.8 + 0.1 = 0.9;
    // counting from the kept start would give 0.25 + 0.1 = 0.35.
    target.value = 0.8f;
    target.drag.report (30.0);
    EXPECT_NEAR (target.value, 0.9f, 1e-6f) << "each change builds on the value as it is now";
    target.drag.end();
    EXPECT_FALSE (target.drag.startValue().has_value());
}

TEST (VerticalValueDrag, ClampsToZeroAndItsMaximum)
{
    struct Case
    {
        const char* what;
        float maximum;
        float start;
        std::vector<float> steps; // screen movement: negative is up
        float expected;
    };
    // Each step is clamped by itself and the overshoot is forgotten. From 0.9, 60 up would reach
    // 1.1 but stops at 1.0, so 30 down gives 0.9 at once; an unclamped sum would end at 1.0. With
    // a maximum of -1 the range shrinks to 0 alone. The last case starts above its maximum and
    // keeps 1.5, because clamping happens only when a step writes.
    const Case cases[] = {
        { "unit range, past the top", 1.0f, 0.9f, { -60.0f }, 1.0f },
        { "past the top, then back at once", 1.0f, 0.9f, { -60.0f, 30.0f }, 0.9f },
        { "past the bottom", 1.0f, 0.1f, { 90.0f }, 0.0f },
        { "a wider range", 2.0f, 1.5f, { -300.0f }, 2.0f },
        { "a maximum below 0 leaves only 0", -1.0f, 0.5f, { -30.0f }, 0.0f },
        { "the press alone writes nothing", 1.0f, 1.5f, {}, 1.5f },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        ValueDragTarget target (each.start, each.maximum);
        testing::verticalDrag (target, { 20.0f, 20.0f }, each.steps);
        EXPECT_NEAR (target.value, each.expected, 1e-5f);
    }
}

TEST (VerticalValueDrag, OnlyASingleClickWithoutMovementIsAClick)
{
    // Matches the bare word. A click announced while the drag still held its start would be logged
    // as "clicked 0.50" and not be counted.
    const auto clicks = [] (const ValueDragTarget& target)
    { return std::count (target.log.begin(), target.log.end(), "clicked"); };
    // A press and release at one point, the given click of a series.
    const auto pressAndRelease = [] (ValueDragTarget& target, int clickNumber)
    {
        const juce::Point<float> at { 10.0f, 10.0f };
        target.mouseDown (testing::mouseEventAt (target, at, clickNumber, juce::ModifierKeys::leftButtonModifier, at));
        target.mouseUp (testing::mouseEventAt (target, at, clickNumber, juce::ModifierKeys(), at));
    };

    ValueDragTarget still (0.5f, 1.0f);
    pressAndRelease (still, 1);
    EXPECT_EQ (clicks (still), 1);
    EXPECT_EQ (still.log.back(), "clicked") << "after the drag has ended";
    EXPECT_FLOAT_EQ (still.value, 0.5f);

    ValueDragTarget backToStart (0.5f, 1.0f);
    // Ends where it was pressed, 3 up and 3 down, yet it isn't a click: movement on the way
    // counts, not the distance at release.
    testing::verticalDrag (backToStart, { 20.0f, 20.0f }, { -3.0f, 3.0f });
    EXPECT_EQ (clicks (backToStart), 0);

    ValueDragTarget doubled (0.5f, 1.0f);
    // The second press of a series doesn't count even without movement, so a double click gives
    // one "clicked" and not two.
    pressAndRelease (doubled, 2);
    EXPECT_EQ (clicks (doubled), 0);
}

} // namespace
} // namespace qv
