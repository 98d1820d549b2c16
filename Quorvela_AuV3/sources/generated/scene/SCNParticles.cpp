/*
 * Turns the latest frame of a texture source into the description of a point draw, without
 * touching the pixels on the CPU. Channel and source edits go through resetGeometry, which carries
 * a snapshot of the channels to the render queue, where applyReset stores the point count and
 * drops the held frame. There update must run before pointDraw: it refreshes the values and takes
 * the frame, and pointDraw packs both for the scene renderer. A frame is drawn only when its pixel
 * number equals the stored count.
 */
#include "sources/generated/scene/SCNParticles.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/RenderQueue.h"
#include "render/gpu/GPUBuffer.h"
#include "values/FloatValue.h"

namespace qv {

std::shared_ptr<SCNParticles> SCNParticles::create()
{
    auto points = std::make_shared<SCNParticles>();
    // Set here and not in the constructor, because no shared pointer to the object exists until
    // make_shared has returned.
    points->source->setDelegate (points);
    return points;
}

SCNParticles::SCNParticles()
    : source (std::make_shared<TextureValue>()), sizeValue (FloatValue::make (0.5f)),
      maxSizeValue (FloatValue::make (0.8f)), gainX (FloatValue::make (0.7f)),
      gainY (FloatValue::make (0.7f)), gainZ (FloatValue::make (0.9f)),
      intensity (FloatValue::make (1.0f))
{
}

SCNParticles::~SCNParticles() = default;

void SCNParticles::setXChannel (Channel channel)
{
    channelX = channel;
    // The count goes back in unchanged, so the reset only carries the new channels across and
    // drops the held frame until the next update.
    resetGeometry (count.load());
}

void SCNParticles::setYChannel (Channel channel)
{
    channelY = channel;
    resetGeometry (count.load());
}

void SCNParticles::setZChannel (Channel channel)
{
    channelZ = channel;
    resetGeometry (count.load());
}

void SCNParticles::textureSourceDidChange()
{
    // The new source's frame size is not known yet; update corrects the count when a frame of
    // another size arrives.
    resetGeometry (count.load());
}

void SCNParticles::resetGeometry (std::int64_t newCount)
{
    // Copied as plain integers, so a block that runs later on the render queue does not read the
    // main thread's published fields.
    const std::array<std::int32_t, 3> channels { static_cast<std::int32_t> (channelX.get()),
                                                 static_cast<std::int32_t> (channelY.get()),
                                                 static_cast<std::int32_t> (channelZ.get()) };
    const auto apply = [newCount, channels] (SCNParticles& self) {
        self.renderChannels = channels;
        self.applyReset (newCount);
    };
    if (renderQueue().isCurrent())
        apply (*this);
    else if (const auto self = weak_from_this().lock())
        renderQueue().asyncWeak (self, apply);
    else
        apply (*this); // not shared yet: nothing renders it
}

void SCNParticles::applyReset (std::int64_t newCount)
{
    consoleLine ("Flushing old data and resetting geometry...");
    // A negative count becomes 0, for which pointDraw returns nothing.
    count.store (std::max<std::int64_t> (newCount, 0));
    geometryMade = true;
    frame = nullptr;
    // Marks both as not applied, so the next update writes them again.
    appliedMax = -1.0;
    appliedSize = -1.0;
}

void SCNParticles::update (const TrackModulation* track, const ProjectModulation* project)
{
    maxSizeValue->update (track, project);
    sizeValue->update (track, project);
    // Quantity 0 gives a radius of 1 pixel, 0.8 gives 40.2 and 1 gives 50.
    const double radius = static_cast<double> (maxSizeValue->renderedValue() * 49.0f + 1.0f);
    if (radius != appliedMax && geometryMade)
        appliedMax = radius;
    // The added 0.001 keeps the size above zero at quantity 0; 0.5 gives 0.051 scene units.
    const double size = static_cast<double> (sizeValue->renderedValue() * 0.1f + 0.001f);
    if (size != appliedSize && geometryMade)
        appliedSize = size;
    gainX->update (track, project);
    gainY->update (track, project);
    gainZ->update (track, project);
    intensity->update (track, project);

    auto latest = std::dynamic_pointer_cast<GPUBuffer> (source->resolveTexture (nullptr));
    if (latest == nullptr)
        return;
    const auto pixels = static_cast<std::int64_t> (latest->width()) * latest->height();
    // With the initial count of 1000, a 1920 by 1080 frame has 2073600 pixels, so this call only
    // resets; the next update with that size gets past the test and holds the frame.
    if (pixels != count)
    {
        applyReset (pixels);
        consoleLine ("Buffer size mismatch, resetting geometry");
        return;
    }
    frame = std::move (latest);
}

std::optional<SCNParticles::PointDraw> SCNParticles::pointDraw() const
{
    const auto* buffer = dynamic_cast<const GPUBuffer*> (frame.get());
    if (! geometryMade || buffer == nullptr || count <= 0)
        return std::nullopt;
    PointDraw draw;
    // Only the texture's name is handed over, so the draw must be used before a later update or
    // reset replaces the frame held here.
    draw.texture = buffer->texture();
    draw.width = buffer->width();
    draw.height = buffer->height();
    draw.channels = renderChannels;
    draw.gains = { gainX->renderedValue(), gainY->renderedValue(), gainZ->renderedValue() };
    draw.colorIntensity = intensity->renderedValue();
    // The -1 markers do not get this far: a reset also drops the frame, and update applies both
    // values before it takes a new one.
    draw.pointSize = static_cast<float> (appliedSize);
    draw.maxRadius = static_cast<float> (appliedMax);
    return draw;
}

Json JsonCoder<SCNParticles>::encode (const SCNParticles& points)
{
    // The id is not written, so a decoded cloud has a fresh one.
    Json object = Json::object();
    object["texture_source"] = JsonCoder<TextureValue>::encode (*points.source);
    object["point_size"] = JsonCoder<FloatValue>::encode (*points.sizeValue);
    object["point_max_size"] = JsonCoder<FloatValue>::encode (*points.maxSizeValue);
    object["x_channel"] = JsonCoder<SCNParticles::Channel>::encode (points.channelX.get());
    object["y_channel"] = JsonCoder<SCNParticles::Channel>::encode (points.channelY.get());
    object["z_channel"] = JsonCoder<SCNParticles::Channel>::encode (points.channelZ.get());
    object["x_gain"] = JsonCoder<FloatValue>::encode (*points.gainX);
    object["y_gain"] = JsonCoder<FloatValue>::encode (*points.gainY);
    object["z_gain"] = JsonCoder<FloatValue>::encode (*points.gainZ);
    object["color_intensity"] = JsonCoder<FloatValue>::encode (*points.intensity);
    return object;
}

void JsonCoder<SCNParticles>::decodeInto (SCNParticles& points, const Json& json, const CodingPath& path)
{
    using Channel = SCNParticles::Channel;
    decodeGuarded<JsonCoder<SCNParticles>> (path, [&] {
        requireObject (json, path);
        const auto floatOr = [&] (std::string_view key, float fallback) {
            auto value = decodeMemberIfPresent<std::shared_ptr<FloatValue>> (json, key, path);
            return value ? std::move (*value) : FloatValue::make (fallback);
        };
        points.sizeValue = floatOr ("point_size", 0.0f);
        auto texture = decodeMemberIfPresent<std::shared_ptr<TextureValue>> (json, "texture_source", path);
        points.source = texture ? std::move (*texture) : std::make_shared<TextureValue>();
        points.maxSizeValue = floatOr ("point_max_size", 0.1f);
        const auto x = decodeMemberIfPresent<Channel> (json, "x_channel", path).value_or (Channel::red);
        const auto y = decodeMemberIfPresent<Channel> (json, "y_channel", path).value_or (Channel::green);
        const auto z = decodeMemberIfPresent<Channel> (json, "z_channel", path).value_or (Channel::blue);
        points.gainX = floatOr ("x_gain", 0.5f);
        points.gainY = floatOr ("y_gain", 0.5f);
        points.gainZ = floatOr ("z_gain", 0.5f);
        points.intensity = floatOr ("color_intensity", 1.0f);
        // Each setter resets the geometry with the channels stored so far; the last reset carries
        // all three.
        points.setXChannel (x);
        points.setYChannel (y);
        points.setZChannel (z);
    });
    // The source made by the constructor has been replaced, so the new one needs the delegate too.
    if (const auto self = points.weak_from_this().lock())
        points.source->setDelegate (self);
}

} // namespace qv
