#include "render/mix/ISFMixer.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/PixelExtent.h"
#include "render/gpu/RenderProject.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFScene.h"
#include "render/mix/MixerMask.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"
#include "values/ParameterSourceData.h"

#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

namespace {

constexpr float initialDryWet = 1.0f;

// A mapped amount at the top of its range arrives a few units in the last place below 1 (the
// range shaping divides by its window plus a tiny constant). Such an amount mixes the same
// 8-bit picture as 1 does, so it takes the same shortcut instead of a blend pass per frame.
constexpr float fullAmount = 1.0f - 4.0f * std::numeric_limits<float>::epsilon();

std::size_t combineHash (std::size_t seed, std::size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// The scene inputs every blend shader declares besides the main image, which takes the lower frame.
constexpr std::string_view upperImageInput = "topImage";
constexpr std::string_view amountInput = "dryWet";

std::shared_ptr<GPUBuffer> asGPUBuffer (const std::shared_ptr<FrameBuffer>& frame)
{
    return std::dynamic_pointer_cast<GPUBuffer> (frame);
}

} // namespace

ISFMixer::ISFMixer (BlendMode initialMode, bool blackOutOn, std::optional<ParameterSource> dryWetSource)
    : wet (FloatValue::make (initialDryWet)),
      blackOutSwitch (std::make_shared<BoolValue> (blackOutOn))
{
    if (dryWetSource.has_value())
        wet->setMap (ParameterSourceData (*dryWetSource, 0));

    mode = initialMode;
    watchBlackOut();
    blendModeDidSet();
}

ISFMixer::~ISFMixer() = default;

void ISFMixer::setBlendMode (BlendMode newMode)
{
    mode = newMode;
    blendModeDidSet();
    changed.emit();
}

void ISFMixer::blendModeDidSet()
{
    active.store (blackOutSwitch->isOn() ? blackOutForm (mode) : mode, std::memory_order_release);
}

void ISFMixer::setMask (std::shared_ptr<MixerMask> newMask)
{
    maskSetting = std::move (newMask);
    renderMask.store (maskSetting, std::memory_order_release);
    changed.emit();
}

Subscription ISFMixer::subscribe (std::function<void()> slot) const
{
    return changed.connect (std::move (slot));
}

std::size_t ISFMixer::hashValue() const noexcept
{
    const auto seed = std::hash<std::string_view>() (rawValue (mode));
    return combineHash (seed, wet->hashValue());
}

bool ISFMixer::operator== (const ISFMixer& other) const noexcept
{
    return rawValue (mode) == rawValue (other.mode) && *wet == *other.wet;
}

void ISFMixer::compileBlendScene (const RenderProject& project)
{
    const auto wanted = activeBlendMode();
    if (compiledMode == wanted)
        return;

    const auto& kit = project.renderKit();
    if (kit.context() == nullptr)
        return;

    // A missing file still gives a scene, which loads nothing and so renders nothing.
    auto scene = std::make_unique<ISFScene> (kit);
    if (const auto loaded = scene->useFile (BundledShaders::pathFor (rawValue (wanted))); ! loaded)
        consoleLine ("Blend shader \"" + std::string (rawValue (wanted)) + "\" did not load: " + loaded.error().describe());

    blendScene = std::move (scene);
    compiledMode = wanted;
}

std::shared_ptr<FrameBuffer> ISFMixer::mixBuffers (const RenderProject& project, std::shared_ptr<FrameBuffer> lower,
                                                   std::shared_ptr<FrameBuffer> upper, const RenderSize& size)
{
    compileBlendScene (project);
    if (blendScene == nullptr)
        return nullptr;

    const auto extent = PixelExtent::of (size);
    if (const auto mask = renderMask.load (std::memory_order_acquire))
        upper = mask->render (std::move (upper), project, extent.width, extent.height);

    const float amount = wet->renderedValue();
    if (amount >= fullAmount && blackOutSwitch->isOn())
        return upper;

    blendScene->setValue (amountInput, amount);
    blendScene->setFilterInputImageBuffer (asGPUBuffer (lower));
    blendScene->setBuffer (upperImageInput, asGPUBuffer (upper));
    return blendScene->allocAndRenderToBuffer (extent.width, extent.height, 0.0);
}

void ISFMixer::watchBlackOut()
{
    // The switch is flipped by views and host automation alike; following it here keeps the
    // active mode right whoever flips it.
    blackOutWatch = blackOutSwitch->subscribe ([this] { blendModeDidSet(); });
}

//==============================================================================

Json JsonCoder<ISFMixer>::encode (const ISFMixer& mixer)
{
    Json object = Json::object();
    object["dry_wet"] = JsonCoder<FloatValue>::encode (*mixer.wet);
    if (mixer.maskSetting != nullptr)
        object["mask"] = mixer.maskSetting->encode();
    object["blend_mode"] = toJson (mixer.mode);
    object["black_out"] = JsonCoder<BoolValue>::encode (*mixer.blackOutSwitch);
    return object;
}

void JsonCoder<ISFMixer>::decodeInto (ISFMixer& mixer, const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unwrapped.
    requireObject (json, path);

    decodeGuarded<JsonCoder<ISFMixer>> (path, [&] {
        auto dryWet = decodeMember<std::shared_ptr<FloatValue>> (json, "dry_wet", path);
        const auto decodedMode = decodeMember<BlendMode> (json, "blend_mode", path);
        auto blackOut = decodeMemberIfPresent<std::shared_ptr<BoolValue>> (json, "black_out", path)
                            .value_or (std::make_shared<BoolValue> (true));
        std::shared_ptr<MixerMask> mask;
        if (const auto record = decodeMemberIfPresent<Json> (json, "mask", path))
            mask = MixerMask::decode (*record, path.child (std::string_view ("mask")));

        // Everything read: only now does the mixer change.
        mixer.wet = std::move (dryWet);
        mixer.blackOutSwitch = std::move (blackOut);
        mixer.watchBlackOut();
        mixer.maskSetting = std::move (mask);
        mixer.renderMask.store (mixer.maskSetting, std::memory_order_release);
        mixer.mode = decodedMode;
        mixer.blendModeDidSet();
    });
}

} // namespace qv
