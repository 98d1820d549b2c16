#pragma once

#include "platform/gl/GLContext.h"

#include <atomic>
#include <memory>
#include <thread>

namespace qv {

// The engine's context on an X server, for a process that shows windows: GLX, desktop OpenGL,
// core profile, 3.3 or newer, on the server and screen the views use so their contexts can share
// objects with it. It has no drawable of its own (everything is drawn into framebuffer objects).
// It holds its own connection to the server: the views' toolkit closes its display when its last
// window user goes (a plug-in host unloading the last instance) and opens a new one for the
// next, while this context lives as long as the process. Any thread may make it current, one at
// a time.
class GLXSharedContext final : public GLContext
{
public:
    // display: an X Display* of the views, naming the server to connect to; it is only read
    // here. Throws GLError saying which step failed when no such context can be made (also for a
    // null display or a server that refuses the connection).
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
