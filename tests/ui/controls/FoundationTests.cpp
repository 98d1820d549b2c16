#include "ui/controls/Binding.h"
#include "ui/controls/DragAndHideCursor.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterWithLabel.h"
#include "ui/controls/Theme.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

TEST (Theme, TrackColoursFollowTheirTags)
{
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
    EXPECT_TRUE (path.contains (109.0f, 21.5f));
    // Radii larger than half the shorter side are limited, so the shape stays closed.
    EXPECT_EQ (layout::roundedRectangle ({ 0.0f, 0.0f, 10.0f, 4.0f }, 8.0f).getBounds(),
               juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 4.0f));
    EXPECT_TRUE (layout::roundedRectangle ({}, 4.0f).isEmpty());
}

struct LabelledCell : public ::testing::Test
{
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
    EXPECT_EQ (named->contentBounds(), juce::Rectangle<int> (2, 32, 44, 32));
    EXPECT_EQ (named->captionBounds().getBottom(), 28);

    auto unnamed = cell (std::nullopt, false);
    EXPECT_EQ (unnamed->contentBounds(), juce::Rectangle<int> (2, 16, 44, 32));
    EXPECT_TRUE (unnamed->captionBounds().isEmpty());
}

TEST_F (LabelledCell, SelectionDrawsTheAccentOutline)
{
    auto selected = cell ("Speed", true);
    auto plain = cell ("Speed", false);
    const auto edge = testing::paintComponent (*selected).getPixelAt (24, 63);
    EXPECT_GT (edge.getRed(), 100);
    EXPECT_LT (edge.getGreen(), 80);
    EXPECT_EQ (testing::paintComponent (*plain).getPixelAt (24, 63).getAlpha(), 0);
}

TEST_F (LabelledCell, LongCaptionPaintsInsideItsArea)
{
    auto longName = cell ("A caption far too long for one line of a small cell", false);
    const auto image = testing::paintComponent (*longName);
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
        level.set (0.5f);
        EXPECT_EQ (reactions, 2);
    }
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
    EXPECT_EQ (changes, 2);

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
    DragAndHideCursor drag;
};

TEST (DragAndHideCursor, ReportsUpwardMovementAndGivesThePointerBack)
{
    auto hider = std::make_shared<testing::RecordingPointerHider>();
    DragTarget target (hider);
    testing::verticalDrag (target, { 20.0f, 20.0f }, { -3.0f, -2.0f, 4.0f });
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
        target.mouseDown (testing::mouseEventAt (target, { 5.0f, 5.0f }));
        target.mouseDrag (testing::mouseEventAt (target, { 5.0f, 1.0f }));
        EXPECT_TRUE (hider->hidden);
    }
    EXPECT_FALSE (hider->hidden);
    EXPECT_EQ (hider->releases, 1);
}

} // namespace
} // namespace qv
