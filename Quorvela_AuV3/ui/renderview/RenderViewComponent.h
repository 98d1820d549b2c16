#pragma once

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

namespace qv {

class FrameDrawer;
class FrameViewBridge;
class ISFLiteRenderer;
class ISFRenderer;
class ISFViewController;
class NotificationCenter;
class Project;
class RenderManager;

// An on-screen render view: a JUCE component with its own OpenGL context, which shares objects
// with the engine's context, so it draws the renderers' frame textures directly. Its controller
// subscribes to the render loop while the view is showing; views that are not main carry the
// flip and split buttons, shown while the pointer is over them. Message thread.
class RenderViewComponent final : public juce::Component, private juce::OpenGLRenderer
{
public:
    struct Sources
    {
        std::shared_ptr<Project> project;
        std::shared_ptr<RenderManager> manager;
        std::shared_ptr<ISFRenderer> renderer;         // main renderer, first choice of frame
        std::shared_ptr<ISFLiteRenderer> liteRenderer; // preview renderer, second choice
        std::weak_ptr<NotificationCenter> notifications;
    };

    // offset: how far the picture reaches beyond each edge, in points (80 for previews).
    RenderViewComponent (Sources sources, bool isMain, float offset = 0.0f);
    ~RenderViewComponent() override;

    ISFViewController& controller() noexcept;

    // The pixels of the next frame this view draws, top row first, delivered on the message
    // thread (for checks of what is on screen).
    void readBackNextFrame (std::function<void (juce::Image)> delivered);

    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void updateShowing();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace qv
