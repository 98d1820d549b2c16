// The standalone app as a child process opening a project on the display, seen as a person sees
// it: a screenshot of its window shows the top bar over the track list and the render view, with
// the bottom panel along the foot. The render view is the largest window inside the app's (its GL
// surface); the other regions are placed from it and checked by what the screenshot shows there.
#include "ProjectEditorAppSupport.h"
#include "StandaloneAppSupport.h"

#include "ui/controls/Theme.h"
#include "ui/panels/ProjectBottomView.h"
#include "ui/project/ProjectTopView.h"
#include "ui/project/TrackListView.h"

#include "support/ComponentTesting.h"
#include "support/TestPaths.h"

#include <set>
#include <thread>

namespace qv::test {
namespace {

#ifdef QV_STANDALONE_APP

using namespace standalone;

// The share of sampled pixels of the region that match the colour.
double shareOf (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour)
{
    region = region.getIntersection (image.getBounds());
    int matching = 0, all = 0;
    for (int y = region.getY(); y < region.getBottom(); y += 2)
        for (int x = region.getX(); x < region.getRight(); x += 2, ++all)
            matching += qv::testing::coloursNear (image.getPixelAt (x, y), colour, 10) ? 1 : 0;
    return static_cast<double> (matching) / std::max (1, all);
}

// The number of distinct colours among the sampled pixels of the region: a rendered picture has
// many, a flat fill one.
std::size_t coloursIn (const juce::Image& image, juce::Rectangle<int> region)
{
    region = region.getIntersection (image.getBounds());
    std::set<juce::uint32> seen;
    for (int y = region.getY(); y < region.getBottom(); y += 3)
        for (int x = region.getX(); x < region.getRight(); x += 3)
            seen.insert (image.getPixelAt (x, y).getARGB());
    return seen.size();
}

// The bar above the render view and the bottom panel below it have been painted.
bool aroundIsPainted (const juce::Image& shot, juce::Rectangle<int> render)
{
    const auto background = Theme::named (NamedColour::bg);
    const juce::Rectangle<int> bar (0, render.getY() - ProjectTopView::height, render.getRight(), ProjectTopView::height);
    const juce::Rectangle<int> bottom (0, render.getBottom(), render.getRight(), shot.getHeight() - render.getBottom());
    const juce::Rectangle<int> firstCard (render.getX() - TrackListView::panelWidth, render.getY(), TrackListView::panelWidth, 60);
    return shareOf (shot, bar, background) > 0.5 && coloursIn (shot, bottom) > 3 && shareOf (shot, firstCard, background) < 0.9;
}

class ProjectEditorStandalone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! display.connected())
            GTEST_SKIP() << "the app needs an X display";
        package = home.documents() / "Set.qvl";
        std::filesystem::create_directories (home.documents());
        std::filesystem::copy (*GlobalState::url (GlobalState::Example::base), package, std::filesystem::copy_options::recursive);
    }

    testing::TemporaryHome home;
    DisplayConnection display;
    std::filesystem::path package;
};

TEST_F (ProjectEditorStandalone, AScreenshotOfTheOpenProjectShowsTheBarTheTrackListTheRenderViewAndTheBottomPanel)
{
    ChildApp app ({ buildPath (QV_STANDALONE_APP).string(), package.string() });
    ASSERT_TRUE (app.started);
    const auto window = display.waitForWindow ("Quorvela", app.processId());
    ASSERT_TRUE (window.has_value()) << app.console();
    ASSERT_TRUE (app.waitForConsole ("Timer started.")) << app.console();

    // The render view: the largest window inside the app's, once it has drawn a picture.
    juce::Rectangle<int> render;
    juce::Image shot;
    const auto end = std::chrono::steady_clock::now() + generous;
    while (std::chrono::steady_clock::now() < end)
    {
        const auto inner = display.innerWindows (*window);
        render = {};
        for (const auto& each : inner)
            if (each.getWidth() * each.getHeight() > render.getWidth() * render.getHeight())
                render = each;
        shot = display.screenshot (*window);
        // The picture can show before the views around it are painted: wait for both.
        if (! render.isEmpty() && shot.isValid() && coloursIn (shot, render) > 50 && aroundIsPainted (shot, render))
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    ASSERT_FALSE (render.isEmpty()) << "no render view window\n" << app.console();
    ASSERT_TRUE (shot.isValid());
    EXPECT_GT (coloursIn (shot, render), 50u) << "the render view shows the project's picture";

    const auto background = Theme::named (NamedColour::bg);
    // The top bar right over the render view, across the window.
    const juce::Rectangle<int> bar (0, render.getY() - ProjectTopView::height, render.getRight(), ProjectTopView::height);
    ASSERT_GE (bar.getY(), 0) << "the bar has no room above the render view";
    EXPECT_GT (shareOf (shot, bar, background), 0.5) << "the top bar";
    // The track list at the left of the render view, its cards at the top and its background below.
    const juce::Rectangle<int> list (render.getX() - TrackListView::panelWidth, render.getY(), TrackListView::panelWidth, render.getHeight());
    ASSERT_GE (list.getX(), 0) << "the track list has no room left of the render view";
    // (the list's foot holds its "Add Track" button).
    EXPECT_GT (shareOf (shot, list.withTrimmedTop (list.getHeight() / 2).withTrimmedBottom (60), background), 0.8) << "the track list's background";
    EXPECT_LT (shareOf (shot, list.withHeight (60), background), 0.9) << "a track card at the top of the list";
    // The bottom panel under both, down to the window's foot: the current track's cards on black.
    const juce::Rectangle<int> bottom (list.getX(), render.getBottom(), render.getRight() - list.getX(), shot.getHeight() - render.getBottom());
    EXPECT_GE (bottom.getHeight(), ProjectBottomView::emptyHeight) << "the bottom panel along the foot";
    EXPECT_GT (coloursIn (shot, bottom), 3u) << "the bottom panel shows the current track's cards";
    EXPECT_LT (shareOf (shot, bottom, background), 0.9);

    display.askToClose (*window);
    EXPECT_TRUE (app.endsWithin (generous)) << app.console();
}

#endif

} // namespace
} // namespace qv::test
