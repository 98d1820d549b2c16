#pragma once

#include "platform/coding/EnumCoding.h"
#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "values/TextureValue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace qv {

class FloatValue;
class FrameBuffer;
class ProjectModulation;
class TrackModulation;

// A point cloud of a 3-D scene: one point per pixel of another track's latest frame. The scene
// renderer's vertex shader reads each point's pixel straight from that frame's texture and places
// it by the channel chosen for each axis (nothing is read back to the CPU). The channels and the
// texture source belong to the main thread; the point count, the frame to draw and the values'
// rendered copies are written only on the render queue. Held by std::shared_ptr (use create).
class SCNParticles final : public TextureValueDelegate, public std::enable_shared_from_this<SCNParticles>
{
public:
    // What drives an axis; the raw value is the code the shader and the file use.
    enum class Channel : std::int32_t
    {
        red = 0,
        green = 1,
        blue = 2,
        luma = 5,
        positionX = 3,
        positionY = 4
    };

    // Scene units a coordinate spans from quantity 0 to 1 at gain 1.
    static constexpr float spanAtFullGain = 10.0f;

    // Everything the scene renderer needs to draw this frame's points.
    struct PointDraw
    {
        unsigned int texture = 0;
        int width = 0;
        int height = 0;
        std::array<std::int32_t, 3> channels {};
        std::array<float, 3> gains {};
        float colorIntensity = 1.0f;
        // Point size in scene units and the largest on-screen radius in pixels.
        float pointSize = 0.0f;
        float maxRadius = 1.0f;
    };

    // Positions from column, row and red, 1000 points announced, fed by the input texture.
    static std::shared_ptr<SCNParticles> create();

    // Use create; public for reading records.
    SCNParticles();
    ~SCNParticles() override;

    SCNParticles (const SCNParticles&) = delete;
    SCNParticles& operator= (const SCNParticles&) = delete;

    const Uuid& id() const noexcept { return identity; }

    //==============================================================================
    // Main thread.

    TextureValue& textureSource() const noexcept { return *source; }
    const Published<Channel>& xChannel() const noexcept { return channelX; }
    const Published<Channel>& yChannel() const noexcept { return channelY; }
    const Published<Channel>& zChannel() const noexcept { return channelZ; }
    // Each stores the channel, then resets the points for the current count.
    void setXChannel (Channel channel);
    void setYChannel (Channel channel);
    void setZChannel (Channel channel);

    FloatValue& pointSize() const noexcept { return *sizeValue; }
    FloatValue& pointMaxSize() const noexcept { return *maxSizeValue; }
    FloatValue& xGain() const noexcept { return *gainX; }
    FloatValue& yGain() const noexcept { return *gainY; }
    FloatValue& zGain() const noexcept { return *gainZ; }
    FloatValue& colorIntensity() const noexcept { return *intensity; }

    // Any thread: the points are made again for that many, on the render queue between frames.
    void resetGeometry (std::int64_t count);

    void textureSourceDidChange() override;

    //==============================================================================
    // Render queue.

    // The frame's values, then the source frame: a frame of another pixel count resets the points
    // for it and draws nothing this frame; none keeps the last frame's points.
    void update (const TrackModulation* track, const ProjectModulation* project);

    // This frame's points, or none while there is no geometry or no source frame.
    std::optional<PointDraw> pointDraw() const;

    std::int64_t particleCount() const noexcept { return count.load(); }
    bool hasGeometry() const noexcept { return geometryMade; }
    // The on-screen radius limit and point size last applied.
    double cachedPointMax() const noexcept { return appliedMax; }
    double cachedPointSize() const noexcept { return appliedSize; }

private:
    friend struct JsonCoder<SCNParticles>;

    void applyReset (std::int64_t newCount);

    Uuid identity = Uuid::random();
    std::shared_ptr<TextureValue> source;
    std::shared_ptr<FloatValue> sizeValue;
    std::shared_ptr<FloatValue> maxSizeValue;
    std::shared_ptr<FloatValue> gainX;
    std::shared_ptr<FloatValue> gainY;
    std::shared_ptr<FloatValue> gainZ;
    std::shared_ptr<FloatValue> intensity;
    Published<Channel> channelX { Channel::positionX };
    Published<Channel> channelY { Channel::positionY };
    Published<Channel> channelZ { Channel::red };

    // Render side.
    std::atomic<std::int64_t> count { 1000 };
    bool geometryMade = false;
    double appliedMax = -1.0;
    double appliedSize = -1.0;
    std::array<std::int32_t, 3> renderChannels { 3, 4, 0 };
    std::shared_ptr<FrameBuffer> frame;
};

// Channels are written as their integer codes; an integer outside 0 to 5 names none.
template <>
struct JsonEnumCases<SCNParticles::Channel>
{
    using Channel = SCNParticles::Channel;
    static constexpr std::string_view typeName = "Channel";
    static constexpr std::array cases { EnumCase<Channel> { Channel::red, "red" }, EnumCase<Channel> { Channel::green, "green" },
                                        EnumCase<Channel> { Channel::blue, "blue" }, EnumCase<Channel> { Channel::luma, "luma" },
                                        EnumCase<Channel> { Channel::positionX, "positionX" },
                                        EnumCase<Channel> { Channel::positionY, "positionY" } };
    static constexpr bool rawInteger = true;
};

// {"texture_source", "point_size", "point_max_size", "x_channel", "y_channel", "z_channel",
// "x_gain", "y_gain", "z_gain", "color_intensity"}, each optional with its own default. A failure
// prints "SCNParticles Decode Error <error>" and throws typeMismatch "Wrong type for
// SCNParticles". Main thread.
template <>
struct JsonCoder<SCNParticles>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for SCNParticles";
    static constexpr std::string_view consoleTag = "SCNParticles Decode Error";

    static Json encode (const SCNParticles& points);
    static void decodeInto (SCNParticles& points, const Json& json, const CodingPath& path);
};

} // namespace qv
