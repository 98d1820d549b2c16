/*
 * Moves frames from the GPU to memory through a small ring of slots, each with a pixel buffer, a
 * fence and a state. queue starts a read and marks its slot reading; collectFinished polls the
 * fences, turns signalled slots to finished and forgets all but the newest; copyNewest goes
 * through viewNewest, which maps that newest frame. Sequence numbers, not slot positions, tell
 * which frame is newer.
 */
#include "render/gpu/PixelStreamer.h"

#include "platform/gl/GLError.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLPlatform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qv {

namespace {

// Bytes of a frame of RGBA pixels, 8 bits a channel.
std::size_t rgbaBytes (int width, int height) noexcept
{
    return static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4;
}

} // namespace

struct PixelStreamer::Slot
{
    enum class State
    {
        idle,
        reading,
        finished
    };

    GLBufferObject pixels;
    // Bytes allocated in the pixel buffer, which may exceed what the current frame needs.
    std::size_t capacity = 0;
    GLFence fence;
    State state = State::idle;
    // Queueing order, starting from 1; a forgotten slot goes back to 0.
    std::uint64_t sequence = 0;
    int width = 0;
    int height = 0;

    // Leaves the pixel buffer and its capacity alone, so the next read can reuse the storage.
    void forget() noexcept
    {
        fence.reset();
        state = State::idle;
        sequence = 0;
    }
};

PixelStreamer::PixelStreamer()
    : slots (depth)
{
}

PixelStreamer::~PixelStreamer() = default;

void PixelStreamer::queue (const GPUBuffer& buffer)
{
    GLPlatform::shared().makeCurrent();

    // An idle slot, else the oldest unfinished read; the newest finished frame stays on offer.
    const auto* kept = collectFinished();
    // Lowest rank wins, then lowest sequence. With frame 4 finished and 5 and 6 still reading, 4
    // ranks 2 and the others 1, so the slot of 5 is reused although 4 is older.
    auto slot = std::min_element (slots.begin(), slots.end(), [kept] (const Slot& a, const Slot& b)
    {
        const auto rank = [kept] (const Slot& candidate)
        {
            return candidate.state == Slot::State::idle ? 0 : (&candidate == kept ? 2 : 1);
        };
        if (rank (a) != rank (b))
            return rank (a) < rank (b);
        return a.sequence < b.sequence;
    });
    slot->forget();

    const auto bytes = rgbaBytes (buffer.width(), buffer.height());
    if (! slot->pixels)
        slot->pixels = GLBufferObject::create();

    clearGLErrors();
    glBindBuffer (GL_PIXEL_PACK_BUFFER, slot->pixels.get());
    // Storage only grows: a smaller frame reuses the larger buffer, and a larger one replaces it.
    if (slot->capacity < bytes)
    {
        glBufferData (GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr> (bytes), nullptr, GL_STREAM_READ);
        slot->capacity = bytes;
    }
    glBindFramebuffer (GL_READ_FRAMEBUFFER, buffer.framebuffer());
    glReadBuffer (GL_COLOR_ATTACHMENT0);
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glPixelStorei (GL_PACK_ROW_LENGTH, 0);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, so the call need
    // not wait for the pixels.
    glReadPixels (0, 0, buffer.width(), buffer.height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    glBindBuffer (GL_PIXEL_PACK_BUFFER, 0);
    try
    {
        throwIfGLError ("Queueing a pixel read-back");
    }
    catch (...)
    {
        // The allocation itself may have failed, so a capacity of 0 makes the next use of this
        // slot allocate again.
        slot->capacity = 0;
        slot->forget();
        throw;
    }

    // Created after the read command, so its signal means that the pixels have arrived.
    slot->fence = GLFence::create();
    // Sent on now, so the fence signals without waiting for the next frame's commands.
    glFlush();
    slot->state = Slot::State::reading;
    slot->sequence = nextSequence++;
    slot->width = buffer.width();
    slot->height = buffer.height();
}

PixelStreamer::Slot* PixelStreamer::collectFinished()
{
    for (auto& slot : slots)
    {
        if (slot.state != Slot::State::reading)
            continue;
        // A timeout of 0 only asks for the state. An unsignalled fence leaves the slot reading for
        // a later call.
        const auto status = glClientWaitSync (slot.fence.get(), 0, 0);
        if (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED)
        {
            slot.fence.reset();
            slot.state = Slot::State::finished;
        }
        else if (status == GL_WAIT_FAILED)
        {
            // A fence that cannot be waited on would never report completion, so its frame is
            // given up.
            slot.forget();
        }
    }

    Slot* newest = nullptr;
    for (auto& slot : slots)
        if (slot.state == Slot::State::finished && (newest == nullptr || slot.sequence > newest->sequence))
            newest = &slot;

    // Leaves at most one finished slot, which queue relies on when it ranks them.
    for (auto& slot : slots)
        if (slot.state == Slot::State::finished && &slot != newest)
            slot.forget();

    return newest;
}

PixelStreamer::Copy PixelStreamer::copyNewest (std::span<std::uint8_t> destination, int width, int height)
{
    // Sizes below 1 skip this check and come back from viewNewest as wrongSize.
    if (width >= 1 && height >= 1 && destination.size() < rgbaBytes (width, height))
        throw std::invalid_argument ("Pixel read-back into " + std::to_string (destination.size()) + " bytes; a "
                                     + std::to_string (width) + "x" + std::to_string (height) + " frame takes "
                                     + std::to_string (rgbaBytes (width, height)));
    return viewNewest (width, height, [destination] (std::span<const std::uint8_t> pixels)
    {
        std::memcpy (destination.data(), pixels.data(), pixels.size());
    });
}

PixelStreamer::Copy PixelStreamer::viewNewest (int width, int height,
                                               const std::function<void (std::span<const std::uint8_t>)>& use)
{
    if (width < 1 || height < 1)
        return Copy::wrongSize;

    GLPlatform::shared().makeCurrent();
    auto* frame = collectFinished();
    if (frame == nullptr)
    {
        const bool reading = std::any_of (slots.begin(), slots.end(), [] (const Slot& slot)
        {
            return slot.state == Slot::State::reading;
        });
        return reading ? Copy::notReady : Copy::nothingQueued;
    }

    // The frame stays finished, so a later call with the right size still gets it.
    if (frame->width != width || frame->height != height)
        return Copy::wrongSize;

    const auto bytes = rgbaBytes (width, height);
    glBindBuffer (GL_PIXEL_PACK_BUFFER, frame->pixels.get());
    const auto* mapped = glMapBufferRange (GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr> (bytes), GL_MAP_READ_BIT);
    if (mapped == nullptr)
    {
        // Unmap does not exist yet at this point, so the binding is undone by hand. The second
        // throw covers a null mapping for which GL reports no error.
        glBindBuffer (GL_PIXEL_PACK_BUFFER, 0);
        throwIfGLError ("Mapping read-back pixels");
        throw GLError ("Mapping read-back pixels failed");
    }
    // Unmapped however use ends, so the buffer can take the next read.
    struct Unmap
    {
        ~Unmap()
        {
            glUnmapBuffer (GL_PIXEL_PACK_BUFFER);
            glBindBuffer (GL_PIXEL_PACK_BUFFER, 0);
        }
    } unmap;
    use (std::span<const std::uint8_t> (static_cast<const std::uint8_t*> (mapped), bytes));
    return Copy::copied;
}

// Buffers and nextSequence survive, so frames queued later still number higher than earlier ones.
void PixelStreamer::clear()
{
    for (auto& slot : slots)
        slot.forget();
}

} // namespace qv
