/*
 * Mixes a chain's result with the chain's input through a shader scene and keeps the outcome, so
 * that the next frame can start from it. In each frame buffer is asked first and hands out what
 * the last render kept; render then replaces it. The two are tied by usedBuffer: a request sets
 * it, and further ones get nothing until a render passes its early exits. The JSON coder stores
 * only the wrapper and the amount.
 */
#include "render/passes/ISFFeedback.h"

#include "platform/Console.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/RenderProject.h"
#include "render/isf/ISFScene.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "values/FloatValue.h"

namespace qv {

namespace {

constexpr std::string_view chainInputName = "originalInput";
constexpr std::string_view amountName = "amount";

std::shared_ptr<GPUBuffer> asGPUBuffer (const std::shared_ptr<FrameBuffer>& frame)
{
    // Gives null for a null frame and for one that is not a GPUBuffer.
    return std::dynamic_pointer_cast<GPUBuffer> (frame);
}

} // namespace

ISFFeedback::ISFFeedback()
    : sceneWrapper (std::make_shared<ISFSceneWrapper> ("Feedback")), amount (FloatValue::make (0.0f))
{
}

ISFFeedback::~ISFFeedback() = default;

const Uuid& ISFFeedback::id() const noexcept
{
    return sceneWrapper->id();
}

std::shared_ptr<FrameBuffer> ISFFeedback::buffer()
{
    if (linked.has_value())
    {
        // One request only; a linked stage that went away answers nothing.
        const auto other = linked->lock();
        // Cleared before the other stage is asked, so two stages linked to each other cannot call
        // back and forth forever. This path leaves usedBuffer alone, and the stage's own buffer
        // can still be requested afterwards.
        linked.reset();
        return other != nullptr ? other->buffer() : nullptr;
    }

    if (usedBuffer)
        return nullptr;
    // Set even when there is no scene and the answer is null, so that request counts too.
    usedBuffer = true;
    return sceneWrapper->scene() != nullptr ? persisted : nullptr;
}

std::shared_ptr<FrameBuffer> ISFFeedback::render (std::shared_ptr<FrameBuffer> input, std::shared_ptr<FrameBuffer> chainInput,
                                                  const TrackModulation* track, const RenderProject& project,
                                                  const RenderSize& size)
{
    if (chainInput == nullptr)
        return input;

    amount->update (track, &project);
    const float rendered = amount->renderedValue();
    // Written as a negation so that NaN also takes this exit; the frame kept from before and
    // usedBuffer stay untouched.
    if (! (rendered > 0.0f))
        return input;

    // On the frame that makes the scene these reach it only from the next frame on.
    if (auto* scene = sceneWrapper->scene())
    {
        scene->setBuffer (chainInputName, asGPUBuffer (chainInput));
        const auto range = amount->isfScaling();
        // Maps the amount onto the range isfScaling gives: with -1 to 3, a rendered value of 0.25
        // becomes -1 + 4 * 0.25 = 0.
        scene->setValue (amountName, range.min + (range.max - range.min) * rendered);
    }
    // Cleared before the scene is loaded, so a render that ends without a scene still allows the
    // next request.
    usedBuffer = false;

    sceneWrapper->loadScene (project);
    auto* scene = sceneWrapper->scene();
    if (scene == nullptr)
        return nullptr;

    if (input != nullptr)
        scene->setFilterInputImageBuffer (asGPUBuffer (input));

    persisted = sceneWrapper->renderScene (size, 0.0);
    return persisted;
}

//==============================================================================
Json JsonCoder<ISFFeedback>::encode (const ISFFeedback& stage)
{
    Json object = Json::object();
    try
    {
        object["isf_wrapper"] = JsonCoder<ISFSceneWrapper>::encode (*stage.sceneWrapper);
    }
    catch (const EncodingError& error)
    {
        throw error.within (std::string ("isf_wrapper"));
    }
    object["dry_wet"] = JsonCoder<FloatValue>::encode (*stage.amount);
    return object;
}

void JsonCoder<ISFFeedback>::decodeInto (ISFFeedback& stage, const Json& json, const CodingPath& path)
{
    requireObject (json, path);

    try
    {
        auto wrapper = decodeMember<std::shared_ptr<ISFSceneWrapper>> (json, "isf_wrapper", path);
        auto dryWet = decodeMemberIfPresent<std::shared_ptr<FloatValue>> (json, "dry_wet", path)
                          .value_or (FloatValue::make (0.0f));

        // Everything read: only now does the stage change.
        stage.sceneWrapper = std::move (wrapper);
        stage.amount = std::move (dryWet);
    }
    catch (const DecodingError& inner)
    {
        // The stage's own line is the underlying error alone, without a tag; none when a reader
        // inside printed it.
        if (! inner.isReported())
            consoleLine (inner.describe());
        throw DecodingError::recordFailure (path, std::string (mismatchDescription), inner);
    }
}

} // namespace qv
