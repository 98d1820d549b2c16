#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Signal.h"
#include "render/mix/BlendMode.h"
#include "values/ParameterSource.h"
#include "values/RenderSize.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class BoolValue;
class FloatValue;
class FrameBuffer;
class ISFScene;
class MixerMask;
class RenderProject;

// Lays one frame (the upper, new picture) over another (the lower, what was there) through the
// shader of a blend mode, with a dry/wet amount, an optional mask on the upper frame and a
// black-out switch. The settings (mode, black-out, mask, dry/wet mapping) belong to the main
// thread; the active mode and the mask reach the render thread through atomics, and the blend
// scene lives on the render thread alone. Held by std::shared_ptr.
class ISFMixer final
{
public:
    using BlendMode = qv::BlendMode;

    // Dry/wet 1.0, the given mode and black-out switch; with a source, dry/wet follows it on
    // channel 0 (and gets the LFO or sequencer that source needs).
    explicit ISFMixer (BlendMode mode = BlendMode::max, bool blackOut = true,
                       std::optional<ParameterSource> dryWetSource = std::nullopt);
    ~ISFMixer();

    ISFMixer (const ISFMixer&) = delete;
    ISFMixer& operator= (const ISFMixer&) = delete;

    //==============================================================================
    // Main thread.

    // The mix amount; the render side reads its rendered value.
    FloatValue& dryWet() const noexcept { return *wet; }
    // Switching it re-derives the active mode at once.
    BoolValue& blackOut() const noexcept { return *blackOutSwitch; }

    BlendMode blendMode() const noexcept { return mode; }
    // Stores the mode, re-derives the active mode and tells subscribers.
    void setBlendMode (BlendMode newMode);

    // The active mode becomes the black-out form of the blend mode while black-out is on, the
    // blend mode itself otherwise. Runs after every change of either.
    void blendModeDidSet();

    // Applied to the upper frame before each mix; none for no mask. Takes effect at the next mix.
    const std::shared_ptr<MixerMask>& mask() const noexcept { return maskSetting; }
    void setMask (std::shared_ptr<MixerMask> newMask);

    // The slot runs on the main thread after the blend mode or the mask changed.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

    // Combines the blend mode's raw value and the dry/wet value.
    std::size_t hashValue() const noexcept;
    // The same two compared; black-out and mask play no part.
    bool operator== (const ISFMixer& other) const noexcept;

    //==============================================================================
    // Any thread.

    // The mode that renders.
    BlendMode activeBlendMode() const noexcept { return active.load (std::memory_order_acquire); }

    //==============================================================================
    // Render thread.

    // Loads the shader of the active mode into a new blend scene unless the scene was loaded for
    // that mode already. While the project's kit has no context nothing changes.
    void compileBlendScene (const RenderProject& project);

    // Lays the upper frame over the lower one (either may be none) into a new buffer of the size:
    // the mask first cuts the upper frame; then, with black-out on and a dry/wet of 1 or more,
    // the upper frame itself is the result, without a shader pass; otherwise the blend scene
    // renders with the dry/wet amount. None while no blend scene could be loaded.
    std::shared_ptr<FrameBuffer> mixBuffers (const RenderProject& project, std::shared_ptr<FrameBuffer> lower,
                                             std::shared_ptr<FrameBuffer> upper, const RenderSize& size);

    // The mode the blend scene was loaded for; none before the first load.
    std::optional<BlendMode> compiledBlendMode() const noexcept { return compiledMode; }

private:
    friend struct JsonCoder<ISFMixer>;

    void watchBlackOut();

    std::shared_ptr<FloatValue> wet;
    std::shared_ptr<BoolValue> blackOutSwitch;
    Subscription blackOutWatch;
    BlendMode mode = BlendMode::max;
    std::shared_ptr<MixerMask> maskSetting;

    std::atomic<BlendMode> active { BlendMode::max };
    std::atomic<std::shared_ptr<MixerMask>> renderMask;

    // Render side.
    std::unique_ptr<ISFScene> blendScene;
    std::optional<BlendMode> compiledMode;

    mutable Signal<> changed;
};

} // namespace qv

// "dry_wet", "mask" (only with a mask), "blend_mode", "black_out". "dry_wet" and "blend_mode" are
// required; without "black_out" black-out is on, without "mask" there is no mask. A failure inside
// prints "MIXER Error <error>" and throws typeMismatch "Wrong type for MIXEr"; a value that is no
// object fails as it is. Main thread.
template <>
struct qv::JsonCoder<qv::ISFMixer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for MIXEr";
    static constexpr std::string_view consoleTag = "MIXER Error";

    static Json encode (const ISFMixer& mixer);
    // Fills a new, not yet shared mixer; on failure the mixer keeps what it had.
    static void decodeInto (ISFMixer& mixer, const Json& json, const CodingPath& path);
};
