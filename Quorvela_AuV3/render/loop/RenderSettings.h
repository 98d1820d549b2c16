#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/NotificationCenter.h"
#include "platform/dispatch/Published.h"
#include "render/loop/RecordQuality.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/loop/SyphonSettings.h"
#include "values/RenderSize.h"

#include <optional>

namespace qv {

// The output format the user picks: render size and aspect, frame rate, the lo-fi switch, the
// recording quality and the frame output. Its changes reach the render passes through the
// process-wide sharedRenderSize and sharedFPS, which every instance in the process shares (the
// last to change one wins). Message thread only.
class RenderSettings
{
public:
    // 1280 x 720 at 16:9, thirty, lo-fi off, mid quality, output off; then the size is applied.
    // With a notification centre, every applied size is announced there as "renderSizeChanged".
    explicit RenderSettings (NotificationCenter* notifications = nullptr,
                             SyphonSettings::ServerFactory serverFactory = SyphonSettings::makeDefaultServer);

    RenderSettings (const RenderSettings&) = delete;
    RenderSettings& operator= (const RenderSettings&) = delete;

    const Published<RenderSize>& renderSize() const noexcept { return size; }
    const Published<FrameRate>& fps() const noexcept { return rate; }
    const Published<bool>& lofiUpscale() const noexcept { return lofi; }
    const Published<RecordQuality>& recordQuality() const noexcept { return quality; }
    SyphonSettings& syphonSettings() noexcept { return syphon; }
    const SyphonSettings& syphonSettings() const noexcept { return syphon; }

    // Each assignment is announced, then has its effect: a size or lo-fi change applies the size,
    // a frame rate is stored in sharedFPS (a running loop picks it up when it next starts).
    void setRenderSize (const RenderSize& newSize);
    void setFPS (FrameRate newRate);
    void setLofiUpscale (bool on);
    void setRecordQuality (RecordQuality newQuality);

    // sharedRenderSize becomes the chosen size, or with lo-fi on the 960 x 540 preset of its aspect.
    void applyRenderSize();

private:
    friend struct JsonCoder<RenderSettings>;

    NotificationCenter* center;
    Published<RenderSize> size;
    Published<FrameRate> rate { FrameRate::thirty };
    Published<bool> lofi { false };
    Published<RecordQuality> quality { RecordQuality::mid };
    SyphonSettings syphon;
};

// The frame rate by its frames per second: 24, 30, 60 or 120; any other number fails.
template <>
struct JsonCoder<FrameRate>
{
    static constexpr std::string_view typeName = "FPS";
    static Json encode (FrameRate rate);
    static FrameRate decode (const Json& json, const CodingPath& path);
};

// {"render_size", "fps", "lofi_upscale", "syphon_settings"}; the record quality is not stored.
// Decoding starts from the initial values and assigns each key in that order, with its effect, so
// the shared size and rate follow the decoded values. A failure is typeMismatch
// "Wrong type for RenderSettings".
template <>
struct JsonCoder<RenderSettings>
{
    static Json encode (const RenderSettings& settings);
    static void decodeInto (RenderSettings& settings, const Json& json, const CodingPath& path);
};

} // namespace qv
