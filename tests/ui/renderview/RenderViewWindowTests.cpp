/*
 * Opens render views in real windows and checks the colours of the frames they draw. An
 * environment sets up JUCE and the windowed GL context once for all tests, and the fixture gives
 * each test a running Quadrants project and views of it. A test shows a view, reads frames back
 * with readUntil() until one has the expected colours, and compares four points of it. Everything
 * runs on the message thread, so each wait has to pump the loop; without a windowed context the
 * tests are skipped.
 */
#include "QuadrantsProject.h"
#include "support/WindowTestEnvironment.h"

#include "platform/gl/GLPlatform.h"
#include "platform/juce/MainQueueBridge.h"
#include "ui/renderview/RenderViewComponent.h"
#include "ui/renderview/WindowedGL.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// JUCE's message machinery and, first of all, the engine's context on JUCE's X display, as the
// plug-in makes them; the main queue drained by JUCE's loop.
class WindowedEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        atoms = std::make_unique<WindowManagerAtoms>();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        // Comes after JUCE's initialiser, because the context is made on the display that JUCE
        // opens. The result decides whether the window tests run at all.
        windowed = installWindowedGLIfPossible();
        bridge = std::make_unique<MainQueueBridge>();
    }

    // Takes things down in the opposite order: the bridge goes while the JUCE loop that drains it
    // still exists.
    void TearDown() override
    {
        bridge.reset();
        initialiser.reset();
        atoms.reset();
    }

    // Static, because the tests have no typed handle on the environment object. SetUp() writes it
    // once, before the first test, and the fixture reads it.
    static inline bool windowed = false;

private:
    std::unique_ptr<WindowManagerAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    std::unique_ptr<MainQueueBridge> bridge;
};

const auto* const windowedEnvironment = ::testing::AddGlobalTestEnvironment (new WindowedEnvironment());

const juce::Colour red (255, 0, 0);
const juce::Colour blue (0, 0, 255);
const juce::Colour green (0, 255, 0);
const juce::Colour white (255, 255, 255);
const juce::Colour black (0, 0, 0);

// The colours at four points of a picture: left and right at a fifth from each side, top and
// bottom at a quarter. The Quadrants shader is red top left, blue top right, green bottom left
// and white bottom right.
struct Probes
{
    juce::Colour topLeft, topRight, bottomLeft, bottomRight;
};

// The untouched picture, in the order top left, top right, bottom left, bottom right that all the
// expected values here follow.
const Probes upright { red, blue, green, white };

// Allows each channel to be off by up to 8: 247 passes for 255, 246 does not. Alpha is not
// compared. The channels are unsigned bytes but are widened to int before the subtraction, so the
// difference may be negative.
bool near (juce::Colour actual, juce::Colour expected)
{
    constexpr int tolerance = 8;
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

std::string describe (juce::Colour colour)
{
    return "(" + std::to_string (colour.getRed()) + ", " + std::to_string (colour.getGreen()) + ", "
         + std::to_string (colour.getBlue()) + ")";
}

// Samples relative to the area and not to the image, so that a picture with bars around it can be
// checked as well. In an area 160 wide that starts at 0, the columns are 32 and 128, well away
// from the seam at 80 where colours may blend.
Probes probe (const juce::Image& image, juce::Rectangle<int> area)
{
    auto at = [&] (float fx, float fy) {
        return image.getPixelAt (area.getX() + juce::roundToInt (area.getWidth() * fx),
                                 area.getY() + juce::roundToInt (area.getHeight() * fy));
    };
    return { at (0.2f, 0.25f), at (0.8f, 0.25f), at (0.2f, 0.75f), at (0.8f, 0.75f) };
}

bool matches (const Probes& actual, const Probes& expected)
{
    return near (actual.topLeft, expected.topLeft) && near (actual.topRight, expected.topRight)
        && near (actual.bottomLeft, expected.bottomLeft) && near (actual.bottomRight, expected.bottomRight);
}

std::string describe (const Probes& p)
{
    return "top " + describe (p.topLeft) + " " + describe (p.topRight) + ", bottom " + describe (p.bottomLeft) + " "
         + describe (p.bottomRight);
}

// Runs the message loop for the given time and then returns. Clicks, repaints and delivered frames
// only get through while it runs, so a plain sleep would not do in its place.
void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Reads back frame after frame until one satisfies the check (the first frames come before the
// scene has loaded) or time runs out; the last frame read, if any.
std::optional<juce::Image> readUntil (RenderViewComponent& view, const std::function<bool (const juce::Image&)>& done)
{
    // One deadline of 20 seconds covers the whole search, not each frame.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    std::optional<juce::Image> last;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // Each request gets a holder of its own, shared with the callback. A frame that arrives
        // after this function has given up then still has a valid place to be written to.
        auto delivered = std::make_shared<std::optional<juce::Image>>();
        view.readBackNextFrame ([delivered] (juce::Image image) { *delivered = std::move (image); });
        while (! delivered->has_value() && juce::Time::getMillisecondCounter() < deadline)
            pumpFor (10);
        // Time ran out on this request; a frame from an earlier round, if there was one, is still
        // returned.
        if (! delivered->has_value())
            break;
        last = **delivered;
        if (done (*last))
            break;
    }
    // Empty only if no frame came at all. After a timeout this is a frame that failed the check,
    // so callers that care about the picture test it again and can report the colours they saw.
    return last;
}

// Collects the tree below the root depth first, each child ahead of what lies inside it; the root
// itself is left out.
std::vector<juce::Component*> descendants (juce::Component& root)
{
    std::vector<juce::Component*> found;
    for (auto* child : root.getChildren())
    {
        found.push_back (child);
        for (auto* below : descendants (*child))
            found.push_back (below);
    }
    return found;
}

// Finds the overlay row by its component ID. Null means that the view has none, which is what the
// test of the main view expects.
juce::Component* flipRow (juce::Component& view)
{
    for (auto* component : descendants (view))
        if (component->getComponentID() == "FlipView")
            return component;
    return nullptr;
}

// Returns the first button whose text equals the label exactly, or null, so callers check the
// result before they click.
juce::Button* button (juce::Component& view, const juce::String& label)
{
    for (auto* component : descendants (view))
        if (auto* b = dynamic_cast<juce::Button*> (component); b != nullptr && b->getButtonText() == label)
            return b;
    return nullptr;
}

// Builds an event to hand to a mouse handler directly, so no real pointer has to move. The
// component serves as both the event's target and its origin, which is how the handler can tell
// the view from a button; the position stays at zero.
juce::MouseEvent pointerEvent (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, {}, now, 0, false);
}

// A project of one track over the Quadrants shader, rendered by the main renderer on a running
// render loop, and render views of it in windows of their own.
class RenderViewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp() at once, with the scene still null. The test body does not run
        // then, but TearDown() does, and it has to cope with having no scene.
        if (! WindowedEnvironment::windowed)
            GTEST_SKIP() << "no X display for windows";

        scene = std::make_unique<QuadrantsProject>();
    }

    void TearDown() override
    {
        // The views go first, as they hold the scene's project, manager and renderer. The short
        // pump lets what their closing posted run before the scene is stopped and destroyed.
        views.clear();
        pumpFor (50);
        scene.reset();
    }

    // Gives the view a desktop window of its own; make() alone leaves it without one, for a test
    // that puts it into another window.
    RenderViewComponent& show (bool isMain, float offset = 0.0f)
    {
        auto& view = make (isMain, offset);
        view.addToDesktop (0);
        return view;
    }

    RenderViewComponent& make (bool isMain, float offset = 0.0f)
    {
        RenderViewComponent::Sources sources;
        sources.project = scene->project();
        sources.manager = scene->manager();
        sources.renderer = scene->renderer();
        // The vector holds pointers, so the returned reference stays good when more views are
        // added. It ends when the vector is cleared.
        auto& view = *views.emplace_back (std::make_unique<RenderViewComponent> (std::move (sources), isMain, offset));
        view.setBounds (0, 0, viewWidth, viewHeight);
        view.setVisible (true);
        return view;
    }

    // Of the frames' aspect, so the picture fills the view.
    static constexpr int viewWidth = QuadrantsProject::frameWidth * 5;
    // 18 * 5 = 90, against 32 * 5 = 160 across, the same 16:9 shape as the frames.
    static constexpr int viewHeight = QuadrantsProject::frameHeight * 5;
    std::unique_ptr<QuadrantsProject> scene;
    std::vector<std::unique_ptr<RenderViewComponent>> views;
};

// Makes a check for readUntil() that looks at the whole image. The expected colours are captured
// by copy, so the check does not depend on the argument living on.
auto showing (const Probes& expected)
{
    return [expected] (const juce::Image& image) { return matches (probe (image, image.getBounds()), expected); };
}

TEST_F (RenderViewWindowTest, TheEngineRunsOnTheWindowedContextAndTheMainViewShowsItsFrames)
{
    EXPECT_THAT (GLPlatform::shared().description(), ::testing::HasSubstr ("GLX"));
    // The environment has already installed the context; asking again has to report true as well.
    EXPECT_TRUE (installWindowedGLIfPossible());

    auto& view = show (true);
    const auto image = readUntil (view, showing (upright));
    ASSERT_TRUE (image.has_value()) << "no frame was drawn";
    // The frame read back has the view's own size, 160 x 90, and so shows the picture without
    // bars.
    EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (viewWidth, viewHeight));
    const auto seen = probe (*image, image->getBounds());
    EXPECT_TRUE (matches (seen, upright)) << describe (seen);

    // The plug-in window's own view carries no overlay.
    EXPECT_EQ (flipRow (view), nullptr);
}

// The labels are pressed in the order given, on a fresh view that starts upright.
struct FlipCase
{
    std::vector<const char*> presses;
    Probes expected;
};

TEST_F (RenderViewWindowTest, TheButtonsOfAnOutputViewFlipAndSplitThePicture)
{
    // Starting from red, blue, green, white, Flip H swaps the two colours within each row, giving
    // blue, red, white, green. Flip V swaps the rows, giving green, white, red, blue. A split puts
    // the colours of one half on both sides: Split Left leaves red twice on top and green twice
    // below.
    const std::vector<FlipCase> cases {
        { { "Flip H" }, { blue, red, white, green } },
        { { "Flip V" }, { green, white, red, blue } },
        { { "Flip H", "Flip V" }, { white, green, blue, red } },
        { { "Split Left" }, { red, red, green, green } },
        { { "Split Right" }, { blue, blue, white, white } },
        // The other half replaces the first; nothing brings the whole picture back.
        { { "Split Left", "Split Right" }, { blue, blue, white, white } },
        { { "Flip H", "Flip H" }, upright },
    };

    for (const auto& flipCase : cases)
    {
        std::string name;
        for (const auto* press : flipCase.presses)
            name += std::string (press) + "; ";
        // Adds the list of presses to each failure message of this round, since all cases share
        // the same lines.
        SCOPED_TRACE (name);

        // A new view for each case, so no flip or split carries over from the one before.
        views.clear();
        auto& view = show (false);
        // Waits for the upright picture before the first press, so the scene has had time to load.
        ASSERT_TRUE (readUntil (view, showing (upright)).has_value());
        for (const auto* press : flipCase.presses)
        {
            auto* pressed = button (view, press);
            ASSERT_NE (pressed, nullptr);
            pressed->triggerClick();
            // The click is only posted, so the loop has to run before the next press for the two
            // to take effect one after the other.
            pumpFor (20);
        }

        // Frames drawn before the last press took effect may still come first, so this reads on
        // until the expected picture appears.
        const auto image = readUntil (view, showing (flipCase.expected));
        ASSERT_TRUE (image.has_value());
        const auto seen = probe (*image, image->getBounds());
        EXPECT_TRUE (matches (seen, flipCase.expected)) << describe (seen);
    }
}

TEST_F (RenderViewWindowTest, TheOverlayRowShowsOnlyWhileThePointerIsOverIt)
{
    auto& view = show (false);
    auto* row = flipRow (view);
    ASSERT_NE (row, nullptr);

    std::vector<juce::String> labels;
    for (auto* child : row->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            labels.push_back (b->getButtonText());
    // Checks the order as well as the labels, since the row's children are gathered from first to
    // last.
    EXPECT_THAT (labels, ::testing::ElementsAre ("Flip H", "Flip V", "Split Left", "Split Right"));
    EXPECT_EQ (row->getPosition(), juce::Point<int>());
    // Hidden here means an alpha of 0: the row exists all along and can be found while it is not
    // seen.
    EXPECT_EQ (row->getAlpha(), 0.0f);

    // Over the view but not the row: still hidden.
    view.mouseEnter (pointerEvent (view));
    EXPECT_EQ (row->getAlpha(), 0.0f);

    auto* flipV = button (view, "Flip V");
    // The view's own handler receives an event whose component is the button, as a listener to its
    // children's mouse events would. It has to show the row for this one, though not for an event
    // on the view itself.
    view.mouseEnter (pointerEvent (*flipV));
    EXPECT_EQ (row->getAlpha(), 1.0f);
    view.mouseExit (pointerEvent (*flipV));
    EXPECT_EQ (row->getAlpha(), 0.0f);
}

TEST_F (RenderViewWindowTest, TheOverlayRowIsDrawnOverThePictureWhileShown)
{
    auto& view = show (false);
    auto* row = flipRow (view);
    ASSERT_NE (row, nullptr);
    auto* flipH = button (view, "Flip H");
    ASSERT_NE (flipH, nullptr);
    ASSERT_TRUE (readUntil (view, showing (upright)).has_value());

    // The middle of the first button, over the red quarter of the picture.
    const auto inButton = flipH->getBounds().getCentre();
    // The button's bounds are relative to the row, and the row sits at the view's top left corner,
    // so the same point serves for the row's snapshot and for the view's frame.
    const auto pixelInButton = [&] (const juce::Image& image) { return image.getPixelAt (inButton.x, inButton.y); };

    view.mouseEnter (pointerEvent (*flipH));
    // Draws the row by itself, without the picture, to learn what colour it has at that point.
    const auto rowPixel = row->createComponentSnapshot (row->getLocalBounds()).getPixelAt (inButton.x, inButton.y);
    // The button may be partly see-through, so the colour to expect in the frame is the row's
    // pixel blended over the red beneath it.
    const auto expected = red.overlaidWith (rowPixel);
    // If the blend came out red, finding it in a frame would not show that the row was drawn, so
    // the test stops here.
    ASSERT_FALSE (near (expected, red)) << "the button looks like the picture beneath it";
    auto image = readUntil (view, [&] (const juce::Image& i) { return near (pixelInButton (i), expected); });
    ASSERT_TRUE (image.has_value());
    EXPECT_TRUE (near (pixelInButton (*image), expected))
        << describe (pixelInButton (*image)) << " where the row shows " << describe (expected);
    // The bottom right point lies outside the row and has to keep its white, so the row does not
    // blank the rest of the frame.
    EXPECT_TRUE (near (probe (*image, image->getBounds()).bottomRight, white)) << "the picture beside the row is drawn";

    view.mouseExit (pointerEvent (*flipH));
    // Once the pointer has left, the same pixel has to go back to plain red.
    image = readUntil (view, [&] (const juce::Image& i) { return near (pixelInButton (i), red); });
    ASSERT_TRUE (image.has_value());
    EXPECT_TRUE (near (pixelInButton (*image), red)) << describe (pixelInButton (*image)) << " once the row is hidden";
}

TEST_F (RenderViewWindowTest, AViewMovedIntoANewWindowKeepsDrawing)
{
    // Uses make(), not show(), because here the view is a child of a host window and has no window
    // of its own.
    auto& view = make (true);
    auto hostWindow = [] {
        auto window = std::make_unique<juce::Component>();
        window->setBounds (0, 0, viewWidth, viewHeight);
        window->setVisible (true);
        window->addToDesktop (0);
        return window;
    };
    auto first = hostWindow();
    first->addAndMakeVisible (view);
    ASSERT_TRUE (readUntil (view, showing (upright)).has_value());

    // As an editor closes and opens again: its window goes, the view's context goes with it and
    // is made anew in the next window.
    first->removeChildComponent (&view);
    first.reset();
    // Lets the closing of the first window run its course before the next one opens.
    pumpFor (100);
    auto second = hostWindow();
    second->addAndMakeVisible (view);

    // Only frames asked for after the move are read here, so an upright picture has to come from
    // the second window.
    const auto image = readUntil (view, showing (upright));
    ASSERT_TRUE (image.has_value()) << "nothing was drawn after the view came back";
    const auto seen = probe (*image, image->getBounds());
    EXPECT_TRUE (matches (seen, upright)) << describe (seen);

    // The window ends with this test but the view lives on in the fixture until TearDown(), so the
    // two are parted first.
    second->removeChildComponent (&view);
}

// Gives the view an offset of 20. The frame grows by that much on each side, from 160 x 90 to 200
// x 130.
TEST_F (RenderViewWindowTest, APreviewPictureReachesBeyondEachEdgeByItsOffset)
{
    constexpr int reach = 20;
    auto& view = show (true, static_cast<float> (reach));

    // The picture fills the wider area with the frame's aspect kept: black above and below.
    const juce::Rectangle<int> drawn (viewWidth + 2 * reach, viewHeight + 2 * reach);
    // The width decides the scale: 200 * 18 / 32 = 112.5, rounded to whole pixels. Centred in 130,
    // that leaves about 9 black rows above and below.
    const int pictureHeight = juce::roundToInt (drawn.getWidth() * double (QuadrantsProject::frameHeight) / QuadrantsProject::frameWidth);
    const juce::Rectangle<int> picture (0, (drawn.getHeight() - pictureHeight) / 2, drawn.getWidth(), pictureHeight);

    const auto image = readUntil (view, [&] (const juce::Image& i) {
        // The size is compared first, so the colours are only looked up in an image that has the
        // full drawn area.
        return i.getBounds() == drawn && matches (probe (i, picture), upright);
    });
    ASSERT_TRUE (image.has_value());
    EXPECT_EQ (image->getBounds(), drawn);
    const auto seen = probe (*image, picture);
    EXPECT_TRUE (matches (seen, upright)) << describe (seen);
    // Two pixels from the top lies inside the black bar, so this would fail if the picture were
    // stretched over the full height.
    EXPECT_TRUE (near (image->getPixelAt (drawn.getCentreX(), 2), black));
}

} // namespace
} // namespace qv::test
