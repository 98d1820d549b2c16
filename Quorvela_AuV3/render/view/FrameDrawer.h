#pragma once

#include "render/view/FrameTransform.h"

#include <memory>

namespace qv {

// Draws one frame's texture into the current framebuffer, fitted to the viewport with its aspect
// kept (black bars elsewhere) and then transformed. Its program and vertex array belong to the
// context that was current when it was made (vertex arrays are not shared between contexts), so
// a view makes one in its own context and drops it there. No JUCE header is involved.
class FrameDrawer
{
public:
    // Builds the program on the current context. Throws GLError when it cannot.
    FrameDrawer();
    ~FrameDrawer();

    FrameDrawer (const FrameDrawer&) = delete;
    FrameDrawer& operator= (const FrameDrawer&) = delete;

    // Draws the texture (a 2-D RGBA texture of frameWidth × frameHeight) into the viewport (0, 0,
    // width, height of the current framebuffer, in pixels); what the frame leaves uncovered is
    // cleared to black first (nothing is cleared when it covers the whole view).
    void draw (unsigned int texture, int frameWidth, int frameHeight, const FrameTransform& transform,
               int viewportWidth, int viewportHeight);

    // Clears the viewport to black: a view with no frame yet.
    static void clear (int viewportWidth, int viewportHeight);

private:
    static void prepareViewport (int viewportWidth, int viewportHeight);

    struct Objects;
    std::unique_ptr<Objects> objects;
};

} // namespace qv
