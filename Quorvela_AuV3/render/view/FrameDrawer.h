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

    // Clears the viewport (x, y, width, height of the current framebuffer, in pixels) to black,
    // then draws the texture (a 2-D RGBA texture of frameWidth × frameHeight) into it.
    void draw (unsigned int texture, int frameWidth, int frameHeight, const FrameTransform& transform,
               int viewportWidth, int viewportHeight);

    // Clears the viewport to black: a view with no frame yet.
    static void clear (int viewportWidth, int viewportHeight);

private:
    struct Objects;
    std::unique_ptr<Objects> objects;
};

} // namespace qv
