#include "ScreensPreviewPreset.h"

#include "platform/dispatch/RenderQueue.h"
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "render/renderer/ChainPreview.h"
#include "render/renderer/ISFLiteRenderer.h"
#include "render/renderer/ISFRenderer.h"
#include "ui/renderview/ChainPreviewView.h"
#include "ui/renderview/RenderViewComponent.h"
#include "ui/root/QuorvelaRootView.h"
#include "ui/screens/ExternalScreenWindow.h"
#include "ui/screens/WindowManager.h"

#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using qv::testing::runMessagesFor;
using qv::testing::runMessagesUntil;

const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new WindowTestEnvironment());

//==============================================================================
// What a picture shows.

bool near (juce::Colour actual, juce::Colour expected)
{
    constexpr int tolerance = 8;
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

bool lit (juce::Colour colour)
{
    return colour.getPerceivedBrightness() > 0.05f;
}

// A picture, not a view that has drawn nothing yet: most points of a coarse grid are lit.
bool mostlyLit (const juce::Image& image)
{
    int points = 0, litPoints = 0;
    for (int y = image.getHeight() / 20; y < image.getHeight(); y += image.getHeight() / 10)
        for (int x = image.getWidth() / 20; x < image.getWidth(); x += image.getWidth() / 10)
        {
            ++points;
            litPoints += lit (image.getPixelAt (x, y)) ? 1 : 0;
        }
    return points > 0 && litPoints * 2 > points;
}

// Where the frame lies in a read-back view: a frame is fitted with its aspect kept and black
// bars beside it, so the lit span of the middle row and of the middle column.
juce::Rectangle<int> pictureArea (const juce::Image& image)
{
    const int midX = image.getWidth() / 2, midY = image.getHeight() / 2;
    int left = midX, right = midX, top = midY, bottom = midY;
    while (left > 0 && lit (image.getPixelAt (left - 1, midY)))
        --left;
    while (right < image.getWidth() - 1 && lit (image.getPixelAt (right + 1, midY)))
        ++right;
    while (top > 0 && lit (image.getPixelAt (midX, top - 1)))
        --top;
    while (bottom < image.getHeight() - 1 && lit (image.getPixelAt (midX, bottom + 1)))
        ++bottom;
    return { left, top, right - left + 1, bottom - top + 1 };
}

// The Quadrants shader of the preview's preset: red top left, blue top right, green bottom left,
// white bottom right, probed a fifth in from each side and a quarter from the top and bottom.
bool showsQuadrants (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    const auto area = pictureArea (image);
    const auto at = [&] (float fx, float fy) {
        return image.getPixelAt (area.getX() + juce::roundToInt (area.getWidth() * fx),
                                 area.getY() + juce::roundToInt (area.getHeight() * fy));
    };
    return near (at (0.2f, 0.25f), juce::Colour (255, 0, 0)) && near (at (0.8f, 0.25f), juce::Colour (0, 0, 255))
        && near (at (0.2f, 0.75f), juce::Colour (0, 255, 0)) && near (at (0.8f, 0.75f), juce::Colour (255, 255, 255));
}

// Reads back frame after frame until one satisfies the check (the first come before the scene
// has loaded) or time runs out; the last frame read, if any.
std::optional<juce::Image> readUntil (RenderViewComponent& view, const std::function<bool (const juce::Image&)>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::optional<juce::Image> last;
    while (std::chrono::steady_clock::now() < deadline)
    {
        auto delivered = std::make_shared<std::optional<juce::Image>>();
        view.readBackNextFrame ([delivered] (juce::Image image) { *delivered = std::move (image); });
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (! runMessagesUntil ([&] { return delivered->has_value(); }, left))
            break;
        last = **delivered;
        if (done (*last))
            break;
    }
    return last;
}

std::optional<juce::Image> readNext (RenderViewComponent& view)
{
    return readUntil (view, [] (const juce::Image&) { return true; });
}

template <class Type>
Type* findChild (juce::Component& root, const std::function<bool (Type&)>& wanted)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && wanted (*typed))
            return typed;
        if (auto* below = findChild<Type> (*child, wanted))
            return below;
    }
    return nullptr;
}

//==============================================================================
// One plug-in instance as a host holds it: the processor with its editor on the desktop, the
// shipped example open.
struct PluginWithEditor
{
    PluginWithEditor()
    {
        const auto example = GlobalState::url (GlobalState::Example::base);
        if (! example.has_value() || ! processor->instance().openPackage (*example).has_value())
            ADD_FAILURE() << "the example does not open";
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        runMessagesFor (200ms);
    }

    ~PluginWithEditor()
    {
        editor.reset();
        processor.reset();
        runMessagesFor (50ms);
    }

    GlobalState& state() const { return *processor->instance().globalState(); }
    WindowManager& screens() const { return processor->windowManager(); }
    QuorvelaRootView& root() const { return editor->rootView(); }

    // The top bar's "External Screen", pressed; the screen it opened.
    ExternalScreenWindow& openExternalScreen() const
    {
        const auto before = screens().externalWindows().size();
        auto* button = findChild<juce::Button> (*editor, [] (juce::Button& b) { return b.getButtonText() == "External Screen"; });
        if (button == nullptr)
            throw std::runtime_error ("the top bar has no External Screen button");
        button->triggerClick();
        if (! runMessagesUntil ([&] { return screens().externalWindows().size() == before + 1; }, 10s))
            throw std::runtime_error ("no external screen opened");
        return *screens().externalWindows().back();
    }

    // The person closes the window, as its title bar's close button does.
    void close (ExternalScreenWindow& window) const
    {
        const auto before = screens().externalWindows().size();
        if (auto* peer = window.getPeer())
            peer->handleUserClosingWindow();
        else
            window.closeButtonPressed();
        EXPECT_TRUE (runMessagesUntil ([&] { return screens().externalWindows().size() == before - 1; }, 10s));
    }

    std::unique_ptr<QuorvelaAudioProcessor> processor = std::make_unique<QuorvelaAudioProcessor>();
    std::unique_ptr<QuorvelaEditor> editor;
};

RenderViewComponent& renderViewOf (ExternalScreenWindow& window)
{
    auto* view = dynamic_cast<RenderViewComponent*> (window.getContentComponent());
    if (view == nullptr)
        throw std::runtime_error ("the external screen shows no render view");
    return *view;
}

class ScreensAndPreviews : public ::testing::Test
{
protected:
    qv::testing::TemporaryHome home;
    ScreensPreviewPreset quadrants;
};

//==============================================================================
// The screen saver, with two instances in one process.

TEST_F (ScreensAndPreviews, TheScreenSaverStaysOffUntilTheLastScreenOfEveryInstanceCloses)
{
    for (const bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "the first instance's screen closes first" : "the second's closes first");
        PluginWithEditor first, second;
        ASSERT_TRUE (juce::Desktop::isScreenSaverEnabled());

        auto& firstScreen = first.openExternalScreen();
        auto& secondScreen = second.openExternalScreen();
        EXPECT_FALSE (juce::Desktop::isScreenSaverEnabled());

        auto& closingFirst = firstClosesFirst ? first : second;
        auto& closingLast = firstClosesFirst ? second : first;
        closingFirst.close (firstClosesFirst ? firstScreen : secondScreen);
        EXPECT_FALSE (juce::Desktop::isScreenSaverEnabled()) << "the other instance's screen still shows";

        // Closing the editor of the instance whose screen still shows changes nothing.
        closingLast.editor.reset();
        runMessagesFor (50ms);
        EXPECT_FALSE (juce::Desktop::isScreenSaverEnabled());

        closingLast.close (firstClosesFirst ? secondScreen : firstScreen);
        EXPECT_TRUE (juce::Desktop::isScreenSaverEnabled());
    }
}

TEST_F (ScreensAndPreviews, AnInstanceThatGoesWithItsScreenOpenLetsTheScreenSaverBack)
{
    auto first = std::make_unique<PluginWithEditor>();
    PluginWithEditor second;
    first->openExternalScreen();
    auto& kept = second.openExternalScreen();

    // The host removes the first plug-in, its screen still open.
    first.reset();
    EXPECT_FALSE (juce::Desktop::isScreenSaverEnabled());

    second.close (kept);
    EXPECT_TRUE (juce::Desktop::isScreenSaverEnabled());
}

//==============================================================================
// The main renderer's views and the chain preview's.

TEST_F (ScreensAndPreviews, TheMainAndExternalViewsNeverShowTheChainPreview)
{
    PluginWithEditor plugin;
    auto& state = plugin.state();
    auto* mainView = plugin.root().renderView();
    ASSERT_NE (mainView, nullptr);
    auto& externalView = renderViewOf (plugin.openExternalScreen());

    // The chain preview renders the Quadrants preset on the same loop, shown in a preview.
    quadrants.showIn (*state.chainPreview());
    auto preview = makeChainPreviewView (*state.chainPreview(), state.renderManager(), plugin.processor->instance().notifications(), false);
    preview->setBounds (200, 200, 300, 200);
    plugin.editor->addAndMakeVisible (*preview);
    const auto shown = readUntil (*preview, showsQuadrants);
    ASSERT_TRUE (shown.has_value() && showsQuadrants (*shown)) << "the preview shows its preset";

    for (auto* view : { mainView, &externalView })
    {
        const auto frame = readUntil (*view, mostlyLit);
        ASSERT_TRUE (frame.has_value());
        EXPECT_TRUE (mostlyLit (*frame)) << "the main renderer's picture shows";
        EXPECT_FALSE (showsQuadrants (*frame));
    }

    // The main renderer lets its project go and gives no frame from its next tick on, while the
    // preview goes on rendering; the views keep the main renderer's last frame.
    state.renderer()->attach (nullptr, nullptr);
    EXPECT_TRUE (runMessagesUntil ([&] { return renderQueue().sync ([&] { return state.renderer()->latestTexture() == nullptr; }); }, 10s));
    for (int frame = 0; frame < 3; ++frame)
    {
        const auto next = readNext (*preview);
        ASSERT_TRUE (next.has_value() && showsQuadrants (*next));
    }

    for (auto* view : { mainView, &externalView })
        for (int frame = 0; frame < 3; ++frame)
        {
            const auto image = readNext (*view);
            ASSERT_TRUE (image.has_value());
            EXPECT_FALSE (showsQuadrants (*image)) << (view == mainView ? "the plug-in window's view" : "the external screen's view")
                                                   << " shows the preview's frame";
        }
}

TEST_F (ScreensAndPreviews, AChainPreviewShowsThePreviewAtTheExploreOrHomeSizeReachingBeyondItsEdges)
{
    PluginWithEditor plugin;
    auto& state = plugin.state();
    quadrants.showIn (*state.chainPreview());

    struct Case
    {
        const char* label;
        bool isHome;
        RenderSize size;
    };
    // The renderer starts at the home size: the explorer's view changes it, the home view's
    // brings it back.
    const Case cases[] = {
        { "explorer", false, chainPreviewSizes().explore },
        { "start screen", true, chainPreviewSizes().home },
    };
    EXPECT_EQ (chainPreviewSizes().explore, RenderSize (RenderSize::Size::p960x540, RenderSize::AspectRatio::r5x4));
    EXPECT_EQ (chainPreviewSizes().home, RenderSize (RenderSize::Size::p960x540, RenderSize::AspectRatio::r1x1));

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.label);
        auto preview = makeChainPreviewView (*state.chainPreview(), state.renderManager(), plugin.processor->instance().notifications(), each.isHome);
        EXPECT_EQ (state.chainPreview()->renderer()->size(), each.size);
        preview->setBounds (200, 200, 300, 100);
        plugin.editor->addAndMakeVisible (*preview);

        const auto image = readUntil (*preview, [] (const juce::Image& i) { return showsQuadrants (i); });
        ASSERT_TRUE (image.has_value());
        EXPECT_TRUE (showsQuadrants (*image));
        // The picture reaches 80 points beyond each edge of the view.
        EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (300 + 160, 100 + 160));
        // The frame is drawn with its own aspect: the lit area has the render size's shape.
        const auto area = pictureArea (*image);
        EXPECT_EQ (area.getHeight(), image->getHeight());
        EXPECT_NEAR (double (area.getWidth()) / area.getHeight(), each.size.width / each.size.height, 0.02);
        // A preview is a main view: no flip and split buttons.
        EXPECT_EQ (findChild<juce::Component> (*preview, [] (juce::Component& c) { return c.getComponentID() == "FlipView"; }), nullptr);

        // Gone as views go, attached to the window until it is destroyed: JUCE's GL context
        // on Linux leaves its repaint listener with the window's peer when the view is taken
        // out of the window while its context is attached.
        preview.reset();
    }
}

} // namespace
} // namespace qv::test
