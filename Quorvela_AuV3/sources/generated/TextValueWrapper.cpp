/*
 * Turns a line of text into a GPU buffer, with the work split over two threads. render compares
 * the newest drawing with the text, font and size it wants and, when they differ, posts one
 * drawImage job to the main queue. That job stores its result and then clears pendingRender, and a
 * later render uploads the drawing. The hand-over rests on this order: the result is written
 * before the flag that lets render look for it.
 */
#include "sources/generated/TextValueWrapper.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/image/OffscreenPainter.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"

#include <cstring>

namespace qv {

TextValueWrapper::TextValueWrapper (std::string initialText)
    : typed (initialText), renderText (std::move (initialText))
{
}

TextValueWrapper::~TextValueWrapper() = default;

void TextValueWrapper::setText (std::string newText)
{
    typed = newText;
    // No redraw is asked for here: the next render finds that renderText differs from the
    // drawing's text and posts the job itself.
    renderQueue().asyncWeak (shared_from_this(), [newText = std::move (newText)] (TextValueWrapper& item) {
        item.renderText = newText;
    });
}

std::string TextValueWrapper::transferText() const
{
    return toJson (*this).dump();
}

//==============================================================================
std::shared_ptr<FrameBuffer> TextValueWrapper::render (const std::string& fontName, int width, int height,
                                                       const RenderProject& project)
{
    // Read before the other atomics: seeing false here also makes visible the drawing or the
    // failure that drawImage stored before clearing the flag.
    if (pendingRender.load (std::memory_order_acquire))
        return nullptr;

    const auto drawing = finished.load (std::memory_order_acquire);
    // A different pointer means a newer drawing, so the old buffer is dropped and uploadImage
    // makes another.
    if (drawing != uploadedFrom)
        buffer = nullptr;
    // The exchange takes each failure once. With 30 frames to wait, this frame already counts down
    // to 29, and the 31st frame asks again if the picture is still out of date.
    if (drawingFailed.exchange (false, std::memory_order_acq_rel))
        retryCountdown = retryAfterFrames;

    const bool upToDate = drawing != nullptr && drawing->text == renderText && drawing->font == fontName
                       && drawing->width == width && drawing->height == height;
    if (! upToDate)
    {
        if (retryCountdown > 0)
            --retryCountdown;
        else
        {
            // Set before posting, so that following frames do not queue a second job. The job
            // carries copies of the text and font, as the render-side values may change before it
            // runs.
            pendingRender.store (true, std::memory_order_release);
            MainQueue::shared().post ([weak = weak_from_this(), drawnText = renderText, fontName, width, height] {
                if (auto item = weak.lock())
                    item->drawImage (drawnText, fontName, width, height);
            });
        }
    }

    uploadImage (drawing, project);
    return buffer;
}

void TextValueWrapper::uploadImage (const std::shared_ptr<const Drawing>& drawing, const RenderProject& project)
{
    if (buffer != nullptr || drawing == nullptr)
        return;
    auto* pool = project.renderKit().bufferPool();
    if (pool == nullptr)
        return;
    auto made = pool->allocate (drawing->width, drawing->height, PixelFormat::rgba8);
    // The bytes fit only a buffer of exactly the drawing's size. On this return uploadedFrom stays
    // as it was and the next upload attempt starts over.
    if (made == nullptr || made->width() != drawing->width || made->height() != drawing->height)
        return;
    made->upload (drawing->bottomUpRGBA);
    buffer = std::move (made);
    // Holding the drawing also keeps its address from being reused, so the pointer comparison in
    // render can tell a new drawing from this one.
    uploadedFrom = drawing;
}

void TextValueWrapper::drawImage (const std::string& drawnText, const std::string& fontName, int width, int height)
{
    std::optional<DecodedImage> picture;
    if (const auto painter = OffscreenPainter::installed())
        picture = painter->drawTextLine (drawnText, fontName, width, height);

    if (! picture.has_value() || picture->width != width || picture->height != height)
    {
        // Asked again a few frames later: a picture that cannot be made now may be made then.
        consoleLine ("Could not render text " + drawnText);
        // The failure is stored before the flag is cleared, so the first render that gets past the
        // flag sees it. The last good drawing stays in place.
        drawingFailed.store (true, std::memory_order_release);
        pendingRender.store (false, std::memory_order_release);
        return;
    }

    auto drawing = std::make_shared<Drawing>();
    drawing->text = drawnText;
    drawing->font = fontName;
    drawing->width = width;
    drawing->height = height;
    drawing->bottomUpRGBA.resize (picture->rgba.size());
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    // Turns the rows upside down: with a height of 3, row 0 is copied to row 2 and row 2 to row 0.
    for (int row = 0; row < height; ++row)
        std::memcpy (drawing->bottomUpRGBA.data() + static_cast<std::size_t> (height - 1 - row) * rowBytes,
                     picture->rgba.data() + static_cast<std::size_t> (row) * rowBytes, rowBytes);

    consoleLine ("Did render text with " + drawnText);
    finished.store (std::move (drawing), std::memory_order_release);
    pendingRender.store (false, std::memory_order_release);
}

//==============================================================================
Json JsonCoder<TextValueWrapper>::encode (const TextValueWrapper& item)
{
    Json object = Json::object();
    object["text"] = item.typed.get();
    return object;
}

void JsonCoder<TextValueWrapper>::decodeInto (TextValueWrapper& item, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    auto text = decodeGuarded<JsonCoder<TextValueWrapper>> (path, [&] {
        return decodeMember<std::string> (json, "text", path);
    });
    // Both copies are set directly, without the render queue, so this is for an item the render
    // thread is not using yet.
    item.typed = text;
    item.renderText = std::move (text);
}

} // namespace qv
