#include "render/passes/ISFFeedback.h"

#include "render/gpu/GPUBuffer.h"
#include "render/isf/ISFScene.h"
#include "render/passes/PixelExtent.h"
#include "render/passes/RenderProject.h"
#include "values/FloatValue.h"

namespace qv {

namespace {

constexpr std::string_view chainInputName = "originalInput";
constexpr std::string_view amountName = "amount";

std::shared_ptr<GPUBuffer> asGPUBuffer (const std::shared_ptr<FrameBuffer>& frame)
{
    return std::dynamic_pointer_cast<GPUBuffer> (frame);
}

} // namespace

ISFFeedback::ISFFeedback()
    : identity (Uuid::random()), amount (std::make_shared<FloatValue> (0.0f)), feedback ("Feedback")
{
}

ISFFeedback::~ISFFeedback() = default;

std::shared_ptr<FrameBuffer> ISFFeedback::buffer()
{
    if (linked.has_value())
    {
        // One request only; a linked stage that went away answers nothing.
        const auto other = linked->lock();
        linked.reset();
        return other != nullptr ? other->buffer() : nullptr;
    }

    if (usedBuffer)
        return nullptr;
    usedBuffer = true;
    return feedback.scene() != nullptr ? persisted : nullptr;
}

std::shared_ptr<FrameBuffer> ISFFeedback::render (std::shared_ptr<FrameBuffer> input, std::shared_ptr<FrameBuffer> chainInput,
                                                  const TrackModulation* track, const RenderProject& project,
                                                  const RenderSize& size)
{
    if (chainInput == nullptr)
        return input;

    amount->update (track, &project);
    const float rendered = amount->renderedValue();
    if (! (rendered > 0.0f))
        return input;

    // On the frame that makes the scene these reach it only from the next frame on.
    if (auto* scene = feedback.scene())
    {
        scene->setBuffer (chainInputName, asGPUBuffer (chainInput));
        const auto range = amount->isfScaling();
        scene->setValue (amountName, range.min + (range.max - range.min) * rendered);
    }
    usedBuffer = false;

    feedback.load (project);
    auto* scene = feedback.scene();
    if (scene == nullptr)
        return nullptr;

    if (input != nullptr)
        scene->setFilterInputImageBuffer (asGPUBuffer (input));

    const auto extent = PixelExtent::of (size);
    persisted = scene->allocAndRenderToBuffer (extent.width, extent.height, 0.0);
    return persisted;
}

} // namespace qv
