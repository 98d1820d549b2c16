#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// A picture laid over a view's frame: premultiplied BGRA pixels, top row first, drawn at
// pixelsPerPoint pixels to the view's point, and the place it takes in the view, in points from
// the view's top-left corner.
struct OverlayPicture
{
    std::vector<std::uint8_t> bgra;
    int width = 0;
    int height = 0;
    float pixelsPerPoint = 1.0f;
    int x = 0;
    int y = 0;
};

// Draws an overlay picture over what the current framebuffer already shows, blended by its
// alpha. Like the frame drawer, its objects belong to the context that was current when it was
// made, and it is dropped there. No JUCE header is involved.
class OverlayDrawer
{
public:
    // Builds the program on the current context. Throws GLError when it cannot.
    OverlayDrawer();
    ~OverlayDrawer();

    OverlayDrawer (const OverlayDrawer&) = delete;
    OverlayDrawer& operator= (const OverlayDrawer&) = delete;

    // Uploads the picture that later draws show; an empty picture shows nothing.
    void setPicture (const OverlayPicture& picture);

    // Draws the picture into a viewport of the given size in pixels, which has `scale` pixels to
    // the view's point. Nothing when there is no picture.
    void draw (float scale, int viewportWidth, int viewportHeight);

private:
    struct Objects;
    std::unique_ptr<Objects> objects;
};

} // namespace qv
