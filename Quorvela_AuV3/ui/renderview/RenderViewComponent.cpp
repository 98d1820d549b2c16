#include "ui/renderview/RenderViewComponent.h"

#include "platform/Console.h"
#include "platform/gl/GLPlatform.h"
#include "render/view/FrameDrawer.h"
#include "render/view/FrameViewBridge.h"
#include "render/view/ISFViewController.h"
#include "render/view/OverlayDrawer.h"
#include "ui/renderview/WindowedGL.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace qv {

namespace {

// The flip and split overlay of views that are not main: one row of buttons at the top left.
struct FlipButton
{
    const char* label;
    void (FlipController::*press)();
};

constexpr std::array flipButtons {
    FlipButton { "Flip H", &FlipController::toggleFlipH },
    FlipButton { "Flip V", &FlipController::toggleFlipV },
    FlipButton { "Split Left", &FlipController::splitLeft },
    FlipButton { "Split Right", &FlipController::splitRight },
};

constexpr int flipButtonWidth = 80;
constexpr int flipButtonHeight = 24;

class FlipRow final : public juce::Component, private juce::Button::Listener
{
public:
    explicit FlipRow (FlipController& controller)
    {
        setComponentID ("FlipView");
        for (const auto& entry : flipButtons)
        {
            auto& button = buttons.emplace_back (std::make_unique<juce::TextButton> (entry.label));
            button->onClick = [&controller, press = entry.press] { (controller.*press)(); };
            button->addListener (this);
            addAndMakeVisible (*button);
        }
        setSize (flipButtonWidth * static_cast<int> (flipButtons.size()), flipButtonHeight);
        setHovering (false);
    }

    ~FlipRow() override
    {
        for (auto& button : buttons)
            button->removeListener (this);
    }

    // Shown while the pointer is over the row; still there (and pressable) when it is not.
    void setHovering (bool isHovering)
    {
        hovering = isHovering;
        setAlpha (hovering ? 1.0f : 0.0f);
        if (onLookChanged)
            onLookChanged();
    }

    bool isHovering() const noexcept { return hovering; }

    // Called whenever what the row shows changes: shown, hidden, or a button's look.
    std::function<void()> onLookChanged;

    void resized() override
    {
        auto area = getLocalBounds();
        for (auto& button : buttons)
            button->setBounds (area.removeFromLeft (flipButtonWidth));
    }

private:
    void buttonClicked (juce::Button*) override {}

    void buttonStateChanged (juce::Button*) override
    {
        if (onLookChanged)
            onLookChanged();
    }

    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    bool hovering = false;
};

// The row as the view's context draws it: its pixels, placed where the row sits in the surface.
OverlayPicture pictureOf (juce::Component& row)
{
    OverlayPicture picture;
    // As many pixels to the point as the screen has, so the labels stay sharp.
    picture.pixelsPerPoint = juce::Component::getApproximateScaleFactorForComponent (&row);
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, picture.pixelsPerPoint)
                           .convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    picture.width = bitmap.width;
    picture.height = bitmap.height;
    picture.x = row.getX();
    picture.y = row.getY();
    // A premultiplied ARGB pixel lies in memory as B, G, R, A.
    const auto rowBytes = static_cast<std::size_t> (bitmap.width) * 4;
    picture.bgra.resize (rowBytes * static_cast<std::size_t> (bitmap.height));
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy (picture.bgra.data() + rowBytes * static_cast<std::size_t> (y), bitmap.getLinePointer (y), rowBytes);
    return picture;
}

// What the view's GL context draws into: the component plus the reach beyond its edges. The
// overlay lives inside it, since the context's own window covers everything beneath.
class GLSurface final : public juce::Component
{
public:
    GLSurface() { setInterceptsMouseClicks (false, true); }
};

// Where a new frame's repaint request goes; emptied before the context goes, so the render
// thread never reaches a context that no longer exists.
class RepaintTarget
{
public:
    explicit RepaintTarget (juce::OpenGLContext& glContext) : context (&glContext) {}

    void trigger()
    {
        const std::lock_guard guard (mutex);
        if (context != nullptr)
            context->triggerRepaint();
    }

    void clear()
    {
        const std::lock_guard guard (mutex);
        context = nullptr;
    }

private:
    std::mutex mutex;
    juce::OpenGLContext* context;
};

// The pixels of the bound framebuffer's area, top row first.
juce::Image readFramebuffer (int width, int height)
{
    using namespace juce::gl;
    std::vector<std::uint8_t> rgba (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4);
    GLint drawn = 0;
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, static_cast<GLuint> (drawn));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // GL's rows run bottom first.
        const auto* row = rgba.data() + static_cast<std::size_t> ((height - 1 - y) * width * 4);
        for (int x = 0; x < width; ++x)
        {
            const auto* p = row + x * 4;
            bitmap.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    }
    return image;
}

} // namespace

struct RenderViewComponent::Impl
{
    Impl (RenderViewComponent& owner, Sources givenSources, bool isMain, float givenOffset)
        : sources (std::move (givenSources)),
          offset (std::max (0.0f, givenOffset)),
          controller (std::make_shared<ISFViewController> (isMain, offset, sources.notifications)),
          repaintTarget (std::make_shared<RepaintTarget> (context)),
          bridge (std::make_shared<FrameViewBridge> ([target = repaintTarget] { target->trigger(); }))
    {
        owner.addAndMakeVisible (surface);
        if (! isMain)
        {
            flipRow = std::make_unique<FlipRow> (controller->flipController());
            flipRow->onLookChanged = [this] { publishOverlay(); };
            surface.addAndMakeVisible (*flipRow);
            flipRow->addMouseListener (&owner, true);
        }
    }

    Sources sources;
    const float offset;
    std::shared_ptr<ISFViewController> controller;
    juce::OpenGLContext context;
    std::shared_ptr<RepaintTarget> repaintTarget;
    std::shared_ptr<FrameViewBridge> bridge;
    GLSurface surface;
    std::unique_ptr<FlipRow> flipRow;
    bool showing = false;
    // Whether the engine's context is a GLX context on the views' display, so the view's context
    // can share its textures. A headless EGL context cannot be shared with a GLX one.
    bool sharesEngineTextures = false;

    // The view's GL thread.
    std::unique_ptr<FrameDrawer> drawer;
    std::unique_ptr<OverlayDrawer> overlayDrawer;

    // The overlay's latest picture (empty while it is hidden), made on the message thread; the GL
    // thread uploads it again whenever its number moves on or the context is new.
    std::mutex overlayMutex;
    std::shared_ptr<const OverlayPicture> overlay;
    unsigned int overlayNumber = 0;
    unsigned int uploadedOverlayNumber = 0; // GL thread

    void publishOverlay()
    {
        auto picture = std::make_shared<const OverlayPicture> (
            flipRow != nullptr && flipRow->isHovering() ? pictureOf (*flipRow) : OverlayPicture {});
        {
            const std::lock_guard guard (overlayMutex);
            overlay = std::move (picture);
            ++overlayNumber;
        }
        context.triggerRepaint();
    }

    // GL thread: the picture to upload, when it changed since the last upload.
    std::shared_ptr<const OverlayPicture> takeChangedOverlay()
    {
        const std::lock_guard guard (overlayMutex);
        if (overlayNumber == uploadedOverlayNumber)
            return nullptr;
        uploadedOverlayNumber = overlayNumber;
        return overlay;
    }

    // Set on the message thread, taken on the GL thread after the next drawn frame.
    std::mutex readBackMutex;
    std::function<void (juce::Image)> readBack;

    std::function<void (juce::Image)> takeReadBack()
    {
        const std::lock_guard guard (readBackMutex);
        return std::exchange (readBack, {});
    }
};

RenderViewComponent::RenderViewComponent (Sources sources, bool isMain, float offset)
    : impl (std::make_unique<Impl> (*this, std::move (sources), isMain, offset))
{
    auto& context = impl->context;
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    impl->sharesEngineTextures = installWindowedGLIfPossible();
    if (impl->sharesEngineTextures)
        context.setNativeSharedContext (GLPlatform::shared().nativeHandle());
    context.setContinuousRepainting (false);
    // Components are not painted into the context: JUCE does that on its GL thread under the
    // message lock, which now and then crashes Mesa's software driver while another view's
    // window closes. The overlay row is drawn as a picture of its own instead.
    context.setComponentPaintingEnabled (false);
    context.setRenderer (this);
    context.attachTo (impl->surface);

    auto& s = impl->sources;
    impl->controller->setup (s.project, s.manager, s.renderer, s.liteRenderer);
    impl->controller->attachView (impl->bridge);
}

RenderViewComponent::~RenderViewComponent()
{
    if (impl->showing)
        impl->controller->viewWillDisappear();
    impl->controller->attachView (nullptr);
    impl->repaintTarget->clear();
    if (impl->flipRow != nullptr)
    {
        // The row outlives the overlay's picture slot it reports to.
        impl->flipRow->onLookChanged = nullptr;
        impl->flipRow->removeMouseListener (this);
    }
    impl->context.detach();
}

ISFViewController& RenderViewComponent::controller() noexcept
{
    return *impl->controller;
}

void RenderViewComponent::readBackNextFrame (std::function<void (juce::Image)> delivered)
{
    {
        const std::lock_guard guard (impl->readBackMutex);
        impl->readBack = std::move (delivered);
    }
    impl->context.triggerRepaint();
}

void RenderViewComponent::resized()
{
    const auto reach = static_cast<int> (std::lround (impl->offset));
    impl->surface.setBounds (getLocalBounds().expanded (reach));
    if (impl->flipRow != nullptr)
        impl->flipRow->setTopLeftPosition (reach, reach);
}

void RenderViewComponent::visibilityChanged()
{
    updateShowing();
}

void RenderViewComponent::parentHierarchyChanged()
{
    updateShowing();
}

void RenderViewComponent::mouseEnter (const juce::MouseEvent& event)
{
    if (impl->flipRow != nullptr && (event.eventComponent == impl->flipRow.get() || impl->flipRow->isParentOf (event.eventComponent)))
        impl->flipRow->setHovering (true);
}

void RenderViewComponent::mouseExit (const juce::MouseEvent&)
{
    // Moving between the row's buttons leaves one and enters the next.
    if (impl->flipRow != nullptr)
        impl->flipRow->setHovering (impl->flipRow->isMouseOver (true));
}

void RenderViewComponent::updateShowing()
{
    const bool nowShowing = isShowing() && getPeer() != nullptr;
    if (nowShowing == impl->showing)
        return;

    impl->showing = nowShowing;
    if (nowShowing)
        impl->controller->viewDidAppear();
    else
        impl->controller->viewWillDisappear();
}

void RenderViewComponent::newOpenGLContextCreated()
{
    // Without shared textures the engine's frames are names of another context: the view stays
    // dark rather than drawing them.
    if (! impl->sharesEngineTextures)
    {
        consoleLine ("[RENDER VIEW] The view cannot show frames: the engine renders on a headless OpenGL context");
        return;
    }
    try
    {
        impl->drawer = std::make_unique<FrameDrawer>();
        if (impl->flipRow != nullptr)
        {
            impl->overlayDrawer = std::make_unique<OverlayDrawer>();
            const std::lock_guard guard (impl->overlayMutex);
            impl->uploadedOverlayNumber = 0;
        }
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("[RENDER VIEW] The view cannot draw frames: ") + error.what());
    }
}

void RenderViewComponent::renderOpenGL()
{
    const auto scale = impl->context.getRenderingScale();
    const auto width = juce::roundToInt (impl->surface.getWidth() * scale);
    const auto height = juce::roundToInt (impl->surface.getHeight() * scale);
    if (width <= 0 || height <= 0)
        return;

    if (impl->drawer == nullptr)
    {
        FrameDrawer::clear (width, height);
        return;
    }

    if (! impl->bridge->drawLatest (*impl->drawer, width, height))
        return;

    if (impl->overlayDrawer != nullptr)
    {
        if (auto picture = impl->takeChangedOverlay())
            impl->overlayDrawer->setPicture (*picture);
        impl->overlayDrawer->draw (static_cast<float> (scale), width, height);
    }

    if (auto delivered = impl->takeReadBack())
    {
        auto image = readFramebuffer (width, height);
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RenderViewComponent> (this),
                                          delivered = std::move (delivered), image]
        {
            if (safe != nullptr)
                delivered (image);
        });
    }
}

void RenderViewComponent::openGLContextClosing()
{
    impl->bridge->releaseFrames();
    impl->overlayDrawer.reset();
    impl->drawer.reset();
}

} // namespace qv
