/*
 * Keeps a chain item's settings for the main thread, hands copies of them to the render thread,
 * and renders from those copies. A setter writes the setting first; publishRenderer, publishClock
 * or a queued task then carries it across. In a frame, updateDryWets has to come before
 * renderSource, which passes the input through while the rendered dry/wet is not above 0. The JSON
 * coder at the end reads a whole record into locals before it touches the item.
 */
#include "render/chain/VideoEffect.h"

#include "platform/Hashing.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/EnumCoding.h"
#include "platform/dispatch/RenderQueue.h"
#include "render/chain/LayerSource.h"
#include "render/chain/TextureRenderer.h"
#include "render/mix/ISFMixer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "sources/generated/TextRenderer.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"
#include "values/FrameBuffer.h"
#include "values/TextureValue.h"

#include <functional>

namespace qv {

VideoEffect::VideoEffect() : VideoEffect (ISFRenderWrapper::empty()) {}

VideoEffect::VideoEffect (ISFRenderWrapper renderer)
    : rendererSetting (std::move (renderer)), itemMixer (std::make_shared<ISFMixer> (BlendMode::max, true))
{
    // renderSource dereferences the published renderer without a null check, so it has to be set
    // before the item can render.
    publishRenderer();
}

VideoEffect::~VideoEffect() = default;

std::shared_ptr<VideoEffect> VideoEffect::fromShader (const ISFShaderResponse& shader, bool isLayer,
                                                      const ShaderFileWriter& writer)
{
    std::shared_ptr<ISFSceneWrapper> scene;
    try
    {
        scene = std::make_shared<ISFSceneWrapper> (shader, writer);
    }
    catch (const DecodingError&)
    {
        return nullptr;
    }
    // The constructor makes a layer item with a max mixer; both are replaced here, before the item
    // is handed out.
    auto item = std::make_shared<VideoEffect> (ISFRenderWrapper::isf (std::move (scene)));
    item->type = isLayer ? EffectType::layer : EffectType::effect;
    item->itemMixer = std::make_shared<ISFMixer> (fxBlendModes.front(), true);
    return item;
}

void VideoEffect::setRenderer (ISFRenderWrapper newRenderer)
{
    rendererSetting = std::move (newRenderer);
    publishRenderer();
}

void VideoEffect::clearRenderer()
{
    // A source stops its playback before the item lets go of it.
    if (auto* layer = rendererSetting.get().layerSource())
        layer->clear();
    setRenderer (ISFRenderWrapper::empty());
}

void VideoEffect::publishRenderer()
{
    hidesParameters = rendererSetting.get().kind() == RendererKind::scn3d;
    // Publishes a new const wrapper instead of altering the old one, so a frame that has already
    // loaded the previous copy keeps a consistent renderer alive until it lets go. The release
    // store pairs with the acquire loads in threadRenderer and renderSource.
    renderRenderer.store (std::make_shared<const ISFRenderWrapper> (rendererSetting.get()), std::memory_order_release);
}

void VideoEffect::setEnabled (bool on)
{
    enabled = on;
    const auto weak = weak_from_this();
    if (weak.expired())
    {
        // Not shared yet, so no frame can be reading it.
        renderEnabled.store (on, std::memory_order_relaxed);
        return;
    }
    // The weak reference lets the task do nothing if the item has gone by the time it runs, and a
    // waiting task does not prolong the item's life.
    renderQueue().async ([weak, on] {
        if (const auto item = weak.lock())
            item->renderEnabled.store (on, std::memory_order_relaxed);
    });
}

void VideoEffect::setTimeSource (TimeSource newSource)
{
    source = newSource;
    publishClock();
}

void VideoEffect::setTimeMultiplier (TimeMultiplier newMultiplier)
{
    multiplier = newMultiplier;
    publishClock();
}

// Both values travel in one atomic store, so a frame never combines halves of two publications.
// Calling both setters still publishes two pairs, one after the other.
void VideoEffect::publishClock()
{
    renderClock.store (TimeWrapper { source.get(), multiplier.get() }, std::memory_order_release);
}

// Feeds only parts that operator== compares, or equal items could hash apart. The clock and the
// render type are in neither. The hash follows live settings, so folding or switching an item
// changes it, which matters wherever the item serves as a hash key.
std::size_t VideoEffect::hashValue() const noexcept
{
    auto seed = std::hash<Uuid> {} (identity);
    seed = combineHashOf (seed, rawValue (itemMixer->blendMode()));
    seed = combineHash (seed, itemMixer->dryWet().hashValue());
    seed = combineHash (seed, rendererSetting.get().hashValue());
    seed = combineHashOf (seed, enabled.get());
    return combineHashOf (seed, folded.get());
}

bool VideoEffect::operator== (const VideoEffect& other) const noexcept
{
    return identity == other.identity && itemMixer->blendMode() == other.itemMixer->blendMode()
        && itemMixer->dryWet() == other.itemMixer->dryWet() && rendererSetting.get() == other.rendererSetting.get()
        && enabled.get() == other.enabled.get() && folded.get() == other.folded.get();
}

std::string VideoEffect::transferText() const
{
    return toJson (*this).dump();
}

// The id travels with the text, so a pasted item has the id of the one it was copied from until
// setId gives it another.
std::shared_ptr<VideoEffect> VideoEffect::fromTransferText (std::string_view text)
{
    return decodeJsonText<std::shared_ptr<VideoEffect>> (text);
}

//==============================================================================
void VideoEffect::updateDryWets (const TrackModulation* track, const ProjectModulation* project) const
{
    // Each level's renderer copy keeps the item inside it alive while the loop stands on it.
    std::shared_ptr<const ISFRenderWrapper> holder;
    // For an item holding a nested item that holds a shader, the loop updates the outer dry/wet,
    // then the inner one, and stops at the shader. The holder is replaced only after the next item
    // has been taken from its wrapper.
    for (const VideoEffect* each = this; each != nullptr;)
    {
        each->mixer().dryWet().update (track, project);
        auto next = each->threadRenderer();
        each = next != nullptr && next->kind() == RendererKind::effect ? next->nestedEffect() : nullptr;
        holder = std::move (next);
    }
}

std::shared_ptr<FrameBuffer> VideoEffect::renderSource (std::shared_ptr<FrameBuffer> input,
                                                        const std::shared_ptr<FrameBuffer>& chainInput,
                                                        const TrackModulation* track, const RenderProject& project,
                                                        const RenderSize& size)
{
    // The negated comparison also treats a NaN dry/wet as off. Returning here leaves output
    // untouched, so isfBuffer() still gives the last picture rendered.
    if (! (itemMixer->dryWet().renderedValue() > 0.0f) || ! renderIsEnabled())
        return input;

    // One load serves the whole call, so kind and payload belong together even if the main thread
    // publishes another renderer meanwhile.
    const auto wrapper = renderRenderer.load (std::memory_order_acquire);
    switch (wrapper->kind())
    {
        case RendererKind::effect:
            // The nested item mixes over the same input first, and its result is then mixed again
            // by this item's mixer. A nested item that is off returns the input, which becomes the
            // output here. chainInput passes down unchanged, so samplers at every depth see the
            // same picture.
            output = wrapper->nestedEffect()->renderSource (input, chainInput, track, project, size);
            break;
        case RendererKind::isf:
            output = wrapper->scene()->render (project, track, input, renderClock.load (std::memory_order_acquire),
                                               size);
            break;
        case RendererKind::textureSampler:
        {
            auto sampled = wrapper->sampler()->parameter().resolveTexture (chainInput);
            output = sampled != nullptr ? std::move (sampled) : input;
            break;
        }
        case RendererKind::text:
            // textSource() is null when the text kind carries another payload, such as a kept
            // record; clearing output then makes the call return the input.
            if (auto* text = wrapper->textSource())
            {
                output = text->render (input, track, project, size);
                break;
            }
            output = nullptr;
            break;
        case RendererKind::feedback:
        case RendererKind::mask:
        case RendererKind::textureResizer:
        case RendererKind::empty:
            // Run by the chain, the track or the mixer, not here; the last output stays.
            break;
        default:
            // A source kept only as its record renders nothing.
            output = wrapper->layerSource() != nullptr ? wrapper->layerSource()->render (track, project, size) : nullptr;
            break;
    }

    // Without an input the result is null even when a picture was made; that picture can still be
    // had through isfBuffer().
    if (input != nullptr && output != nullptr)
        return itemMixer->mixBuffers (project, input, output, size);
    return input;
}

//==============================================================================
namespace {

// Of a bool value's record only the on state is kept, so encoding the item again writes a plain
// boolean.
bool decodeEnabled (const Json& json, const CodingPath& path)
{
    const auto* found = detail::findMember (requireObject (json, path), "is_enabled");
    if (found == nullptr || found->is_null())
        throw DecodingError::keyNotFound (path, "is_enabled");
    if (found->is_boolean())
        return found->get<bool>();
    return JsonCoder<std::shared_ptr<BoolValue>>::decode (*found, path.child ("is_enabled"))->isOn();
}

// A key that falls back to its default when absent, null or unreadable.
template <class V>
std::optional<V> decodeLenient (const Json& json, std::string_view key, const CodingPath& path)
{
    // All three cases become nullopt, which leaves the default to the caller's value_or.
    // Exceptions other than DecodingError still pass through.
    try
    {
        const auto* found = detail::findMember (requireObject (json, path), key);
        if (found == nullptr || found->is_null())
            return std::nullopt;
        return JsonCoder<V>::decode (*found, path.child (key));
    }
    catch (const DecodingError&)
    {
        return std::nullopt;
    }
}

} // namespace

Json JsonCoder<VideoEffect>::encode (const VideoEffect& item)
{
    Json object = Json::object();
    object["render_type"] = JsonCoder<EffectType>::encode (item.type);
    object["is_enabled"] = item.enabled.get();
    try
    {
        object["renderer"] = JsonCoder<ISFRenderWrapper>::encode (item.rendererSetting.get());
    }
    catch (const EncodingError& error)
    {
        // Rethrown with this member's key, so the error can tell where in the record encoding
        // failed.
        throw error.within (std::string ("renderer"));
    }
    object["mixer"] = JsonCoder<ISFMixer>::encode (*item.itemMixer);
    object["time_source"] = JsonCoder<TimeSource>::encode (item.source.get());
    object["time_multiplier"] = JsonCoder<TimeMultiplier>::encode (item.multiplier.get());
    object["is_folded"] = item.folded.get();
    object["id"] = JsonCoder<Uuid>::encode (item.identity);
    return object;
}

void JsonCoder<VideoEffect>::decodeInto (VideoEffect& item, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<VideoEffect>> (path, [&] {
        const bool on = decodeEnabled (json, path);

        // Differs from a newly constructed item, which is a layer. A value that is present but
        // unreadable throws instead of falling back.
        auto type = EffectType::effect;
        if (const auto* found = detail::findMember (json.get_ref<const Json::object_t&>(), "render_type");
            found != nullptr && ! found->is_null())
            type = JsonCoder<EffectType>::decode (*found, path.child ("render_type"));

        auto mixer = decodeLenient<std::shared_ptr<ISFMixer>> (json, "mixer", path)
                         .value_or (std::make_shared<ISFMixer> (BlendMode::max, true));
        const auto timeSource = decodeLenient<TimeSource> (json, "time_source", path).value_or (TimeSource::time);
        const auto timeMultiplier =
            decodeLenient<TimeMultiplier> (json, "time_multiplier", path).value_or (TimeMultiplier::x4);
        // A record without a usable id becomes a different item each time it is read.
        const auto identity = decodeLenient<Uuid> (json, "id", path).value_or (Uuid::random());
        const bool isFolded = decodeLenient<bool> (json, "is_folded", path).value_or (false);
        // Read without a fallback, so an item whose renderer is unreadable is refused as a whole
        // instead of loading empty.
        auto renderer = decodeMember<ISFRenderWrapper> (json, "renderer", path);

        // Everything read: only now does the item change.
        item.identity = identity;
        item.type = type;
        item.itemMixer = std::move (mixer);
        item.source = timeSource;
        item.multiplier = timeMultiplier;
        item.folded = isFolded;
        item.enabled = on;
        // Stored directly, without the queue hop of setEnabled, because no frame can be reading
        // the item yet. The two publish calls below copy from the settings, so they have to follow
        // the assignments.
        item.renderEnabled.store (on, std::memory_order_relaxed);
        item.rendererSetting = std::move (renderer);
        item.publishRenderer();
        item.publishClock();
    });
}

} // namespace qv
