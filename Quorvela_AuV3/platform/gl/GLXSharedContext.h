#pragma once

#include "platform/gl/GLContext.h"

#include <atomic>
#include <memory>
#include <thread>

namespace qv {

// The engine's context on an X display, for a process that shows windows: GLX, desktop OpenGL,
// core profile, 3.3 or newer, made on the display the views use so their contexts can share
// objects with it. It has no drawable of its own (everything is drawn into framebuffer objects).
// The display is the caller's and must outlive the context. Any thread may make it current,
// one at a time.
class GLXSharedContext final : public GLContext
{
public:
    // display: the X Display* the views' contexts live on. Throws GLError saying which step
    // failed when no such context can be made (also for a null display).
    explicit GLXSharedContext (void* display);
    ~GLXSharedContext() override;

    GLXSharedContext (const GLXSharedContext&) = delete;
    GLXSharedContext& operator= (const GLXSharedContext&) = delete;

    // Throws GLError when the context is current on another thread.
    void makeCurrent() override;
    bool isCurrent() const override;
    void releaseCurrent() override;
    // The GLXContext.
    void* nativeHandle() const override;
    std::string windowSystem() const override;

private:
    struct Handles;
    std::unique_ptr<Handles> handles;
    // The thread the context is current on; a default id for none. GLX would answer a second
    // thread's attempt with an X protocol error, which ends the process by default.
    std::atomic<std::thread::id> owner {};
};

} // namespace qv
