#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "values/RenderSize.h"

#include <memory>
#include <optional>

namespace qv {

class FloatValue;
class FrameBuffer;
class ISFSceneWrapper;
class RenderProject;
class TrackModulation;

// The feedback stage of a track or chain: a scene wrapper over the shipped "Feedback" shader,
// whose persistent buffer "Buffer" carries each frame's result into the next. The chain starts
// its effects from that buffer and hands the stage their result, its own input and the amount.
// The wrapper and the amount are set at construction or reading; the amount is a float
// parameter with its own thread rules; the rest belongs to the render thread. Held by
// std::shared_ptr.
class ISFFeedback
{
public:
    // Amount 0, no linked stage, no buffer handed out.
    ISFFeedback();
    ~ISFFeedback();

    ISFFeedback (const ISFFeedback&) = delete;
    ISFFeedback& operator= (const ISFFeedback&) = delete;

    const std::shared_ptr<ISFSceneWrapper>& isfWrapper() const noexcept { return sceneWrapper; }

    // Two stages are equal when their wrappers are.
    const Uuid& id() const noexcept;
    bool operator== (const ISFFeedback& other) const noexcept { return id() == other.id(); }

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
    friend struct JsonCoder<ISFFeedback>;

    std::shared_ptr<ISFSceneWrapper> sceneWrapper;
    std::shared_ptr<FloatValue> amount;

    // Render side.
    std::optional<std::weak_ptr<ISFFeedback>> linked;
    bool usedBuffer = false;
    std::shared_ptr<FrameBuffer> persisted;
};

// {"isf_wrapper": <scene wrapper record>, "dry_wet": <float value>}, both written. "isf_wrapper"
// is required; without "dry_wet" the amount is 0. A failure inside prints the error on one line
// and throws typeMismatch "Wrong type for ISFFeedback"; a value that is no object fails as it is.
// Main thread.
template <>
struct JsonCoder<ISFFeedback>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for ISFFeedback";

    static Json encode (const ISFFeedback& stage);
    // Fills a new, not yet shared stage; on failure it keeps what it had.
    static void decodeInto (ISFFeedback& stage, const Json& json, const CodingPath& path);
};

} // namespace qv
