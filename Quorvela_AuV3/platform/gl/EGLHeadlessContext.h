#pragma once

#include "platform/gl/GLContext.h"

#include <memory>

namespace qv {

// A context with no window and no default framebuffer, on EGL's surfaceless platform (Mesa,
// llvmpipe where there is no GPU): desktop OpenGL, core profile, 3.3 or newer. Everything is
// drawn into framebuffer objects.
class EGLHeadlessContext final : public GLContext
{
public:
    // Throws GLError saying which step failed when no such context can be made.
    EGLHeadlessContext();
    ~EGLHeadlessContext() override;

    EGLHeadlessContext (const EGLHeadlessContext&) = delete;
    EGLHeadlessContext& operator= (const EGLHeadlessContext&) = delete;

    void makeCurrent() override;
    bool isCurrent() const override;
    void releaseCurrent() override;
    void* nativeHandle() const override;
    std::string windowSystem() const override;

private:
    struct Handles;
    std::unique_ptr<Handles> handles;
};

} // namespace qv
