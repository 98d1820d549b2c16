/*
 * Keeps the user's output choices as published values and pushes size and frame rate on to the
 * process-wide settings that rendering reads. Size and lo-fi changes meet in applyRenderSize,
 * which works out the effective size from both. Decoding goes through the same setters, so loading
 * a saved state acts like the user making each choice in turn.
 */
#include "render/loop/RenderSettings.h"

#include "platform/coding/JsonSchema.h"

#include <string>

namespace qv {

namespace {

struct RenderSettingsCoding
{
    static constexpr std::string_view mismatchDescription = "Wrong type for RenderSettings";
};

} // namespace

RenderSettings::RenderSettings (NotificationCenter* notifications, SyphonSettings::ServerFactory serverFactory)
    : center (notifications), size (RenderSize (RenderSize::Size::p1280x720, RenderSize::AspectRatio::r16x9)),
      syphon (std::move (serverFactory))
{
    // Publishes the size at once; the shared frame rate stays as it was until setFPS runs.
    applyRenderSize();
}

void RenderSettings::setRenderSize (const RenderSize& newSize)
{
    size.set (newSize);
    applyRenderSize();
}

void RenderSettings::setFPS (FrameRate newRate)
{
    rate.set (newRate);
    setSharedFPS (newRate);
}

void RenderSettings::setLofiUpscale (bool on)
{
    lofi.set (on);
    applyRenderSize();
}

void RenderSettings::setRecordQuality (RecordQuality newQuality)
{
    quality.set (newQuality);
}

void RenderSettings::applyRenderSize()
{
    // The chosen size is left untouched, so turning lo-fi off brings it back: 1280 x 720 gives a
    // shared 960 x 540 and then 1280 x 720 again. The post comes after the store, so observers
    // read the new size.
    const RenderSize& chosen = size.get();
    setSharedRenderSize (lofi.get() ? RenderSize (RenderSize::Size::p960x540, chosen.aspectRatio) : chosen);
    if (center != nullptr)
        center->post (notifications::renderSizeChanged);
}

Json JsonCoder<FrameRate>::encode (FrameRate rate)
{
    return static_cast<int> (framesPerSecond (rate));
}

FrameRate JsonCoder<FrameRate>::decode (const Json& json, const CodingPath& path)
{
    const auto raw = JsonCoder<int>::decode (json, path);
    // Compares through the same cast as encode, so each written number finds its row again; 25
    // matches none and fails.
    for (const auto& row : frameRateCases)
        if (static_cast<int> (row.framesPerSecond) == raw)
            return row.rate;
    detail::throwInvalidRawValue (typeName, "Int", std::to_string (raw), path);
}

Json JsonCoder<RenderSettings>::encode (const RenderSettings& settings)
{
    Json object = Json::object();
    object["render_size"] = toJson (settings.size.get());
    object["fps"] = toJson (settings.rate.get());
    object["lofi_upscale"] = settings.lofi.get();
    object["syphon_settings"] = toJson (settings.syphon);
    return object;
}

void JsonCoder<RenderSettings>::decodeInto (RenderSettings& settings, const Json& json, const CodingPath& path)
{
    decodeGuarded<RenderSettingsCoding> (path, [&] {
        requireObject (json, path);

        // Back to the initial values first, without applying them; each key below then has its
        // usual effect as it is assigned.
        settings.size.set (RenderSize (RenderSize::Size::p1280x720, RenderSize::AspectRatio::r16x9));
        settings.rate.set (FrameRate::thirty);
        settings.lofi.set (false);
        // No key carries the quality, so a load returns it to mid.
        settings.quality.set (RecordQuality::mid);

        // A failure from here on rolls nothing back: values already assigned stay applied.
        settings.setRenderSize (decodeMember<RenderSize> (json, "render_size", path));
        settings.setFPS (decodeMember<FrameRate> (json, "fps", path));
        // Applies the size a second time, now with the decoded switch.
        settings.setLofiUpscale (decodeMemberIfPresent<bool> (json, "lofi_upscale", path).value_or (false));

        const auto* syphon = detail::findMember (requireObject (json, path), "syphon_settings");
        if (syphon != nullptr && ! syphon->is_null())
            JsonCoder<SyphonSettings>::decodeInto (settings.syphon, *syphon, path.child ("syphon_settings"));
        else
            settings.syphon.setOutputEnabled (false);
    });
}

} // namespace qv
