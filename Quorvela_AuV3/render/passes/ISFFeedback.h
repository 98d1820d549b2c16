#pragma once

#include "platform/coding/Uuid.h"
#include "render/passes/ShippedPassScene.h"
#include "values/RenderSize.h"

#include <memory>
#include <optional>

namespace qv {

class FloatValue;
class FrameBuffer;
class RenderProject;
class TrackModulation;

// The feedback stage of a track or chain over the shipped "Feedback" shader, whose persistent
// buffer "Buffer" carries each frame's result into the next: the chain starts its effects from
// that buffer and hands the stage their result, its own input and the amount. The amount is a
// float parameter with its own thread rules; the rest belongs to the render thread.
class ISFFeedback
{
public:
    // Amount 0, no linked stage, no buffer handed out.
    ISFFeedback();
    ~ISFFeedback();

    ISFFeedback (const ISFFeedback&) = delete;
    ISFFeedback& operator= (const ISFFeedback&) = delete;

    // The identity of the stage's scene; two stages are equal when it is the same.
    const Uuid& id() const noexcept { return identity; }
    bool operator== (const ISFFeedback& other) const noexcept { return identity == other.identity; }

    // The feedback amount, 0 for a new stage.
    FloatValue& dryWet() const noexcept { return *amount; }

    //==============================================================================
    // Render thread.

    // The next buffer request is answered by that stage instead, once.
    void setUseFrameFrom (std::weak_ptr<ISFFeedback> stage) noexcept { linked = std::move (stage); }

    // True once the buffer was handed out since the last render that reached the shader.
    bool hasUsedBuffer() const noexcept { return usedBuffer; }

    // The persistent buffer as the last render left it, at most once between two renders that
    // reach the shader; none before the scene exists. It is a buffer of its own, not the target
    // the scene renders into, so the chain may hand it straight back to render.
    std::shared_ptr<FrameBuffer> buffer();

    // Mixes the chain's result (input) with the chain's own input (chainInput) by the amount
    // into a new buffer of the size, and keeps it for the next frame. The input unchanged when
    // there is no chain input or the amount is not above 0; none while the scene cannot be made.
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> input, std::shared_ptr<FrameBuffer> chainInput,
                                         const TrackModulation* track, const RenderProject& project,
                                         const RenderSize& size);

private:
    Uuid identity;
    std::shared_ptr<FloatValue> amount;
    ShippedPassScene feedback;

    // Render side.
    std::optional<std::weak_ptr<ISFFeedback>> linked;
    bool usedBuffer = false;
    std::shared_ptr<FrameBuffer> persisted;
};

} // namespace qv
