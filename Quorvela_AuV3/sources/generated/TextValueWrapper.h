#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class FrameBuffer;
class GPUBuffer;
class RenderProject;

// One text item of a text source: the text the user typed, its picture drawn on the main thread
// with the installed painter, and the GPU buffer uploaded once from each new picture on the render
// thread. `text` belongs to the main thread; its render-side copy, the requests and the uploads to
// the render queue. A finished picture reaches the render thread as one immutable drawing, so the
// render thread never sees half of one. Held by std::shared_ptr.
class TextValueWrapper final : public std::enable_shared_from_this<TextValueWrapper>
{
public:
    // Frames a failed drawing waits before it is asked for again.
    static constexpr int retryAfterFrames = 30;

    explicit TextValueWrapper (std::string initialText = {});
    ~TextValueWrapper();

    TextValueWrapper (const TextValueWrapper&) = delete;
    TextValueWrapper& operator= (const TextValueWrapper&) = delete;

    const Uuid& id() const noexcept { return identity; }

    //==============================================================================
    // Main thread.

    const Published<std::string>& text() const noexcept { return typed; }
    // Publishes the text; the render side takes it over one render-queue hop later.
    void setText (std::string newText);

    // The item as JSON text, for drag and drop; plainText is what a text field takes.
    std::string transferText() const;
    const std::string& plainText() const noexcept { return typed.get(); }

    //==============================================================================
    // Render thread.

    // The buffer of the picture of the render-side text in the font at the size. While a drawing
    // is under way none; when text, font or size changed, asks the main thread for a new drawing
    // and still gives the buffer of the last one on this frame. None until the first picture.
    std::shared_ptr<FrameBuffer> render (const std::string& fontName, int width, int height,
                                         const RenderProject& project);

    const std::string& threadText() const noexcept { return renderText; }
    bool isPendingRender() const noexcept { return pendingRender.load (std::memory_order_acquire); }

private:
    friend struct JsonCoder<TextValueWrapper>;

    // A finished picture and what it shows: straight RGBA, rows from the bottom, as GPU buffers
    // take them.
    struct Drawing
    {
        std::string text;
        std::string font;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bottomUpRGBA;
    };

    // Main thread: draws the text with the painter and hands the picture over.
    void drawImage (const std::string& drawnText, const std::string& fontName, int width, int height);
    // Render thread: makes the buffer of the newest picture once.
    void uploadImage (const std::shared_ptr<const Drawing>& drawing, const RenderProject& project);

    Uuid identity = Uuid::random();
    Published<std::string> typed;

    // Render side.
    std::string renderText;
    std::shared_ptr<const Drawing> uploadedFrom;
    std::shared_ptr<GPUBuffer> buffer;
    int retryCountdown = 0;

    // The hand-over between the two threads.
    std::atomic<bool> pendingRender { false };
    std::atomic<bool> drawingFailed { false };
    std::atomic<std::shared_ptr<const Drawing>> finished;
};

// {"text": string}, required. A failure to read it throws typeMismatch "Wrong type for Text
// Item"; a value that is no object fails as it is. Main thread.
template <>
struct JsonCoder<TextValueWrapper>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Text Item";

    static Json encode (const TextValueWrapper& item);
    static void decodeInto (TextValueWrapper& item, const Json& json, const CodingPath& path);
};

} // namespace qv
