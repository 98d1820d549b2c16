#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "sources/generated/scene/ModelLoader.h"

#include <glm/vec3.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

class ColorValue;
class FloatValue;
class ProjectModulation;
class SCNParticles;
class TrackModulation;

// A model file shown in a 3-D scene. The file is read on the model loader's own thread and the
// finished model is handed over atomically; the render thread takes it between frames. The url
// never changes after creation. Held by std::shared_ptr (use create).
class SCN3DFile final : public std::enable_shared_from_this<SCN3DFile>
{
public:
    // An item for the file URL; call load to read it.
    static std::shared_ptr<SCN3DFile> create (std::string url);

    explicit SCN3DFile (std::string url);
    ~SCN3DFile();

    SCN3DFile (const SCN3DFile&) = delete;
    SCN3DFile& operator= (const SCN3DFile&) = delete;

    const Uuid& id() const noexcept { return identity; }
    const std::string& url() const noexcept { return fileURL; }

    // Starts reading the file on the loader thread and returns at once. A file that cannot be
    // read leaves the item without a model and says why on the console. Any thread.
    void load();

    // Whether a read has started and not finished; any thread.
    bool isLoading() const noexcept { return loading.load (std::memory_order_acquire); }
    // The model once read, else none; any thread.
    std::shared_ptr<const LoadedModel> model() const noexcept { return loaded.load (std::memory_order_acquire); }
    // Why the last read gave no model; empty when it did or has not finished. Any thread.
    std::string loadError() const;

    // The scale the whole model is shown at: 1 / its largest extent, kept within 0.25 to 0.5 (0.5
    // for an empty box).
    static float displayScale (const LoadedModel& model) noexcept;

private:
    Uuid identity = Uuid::random();
    std::string fileURL;
    std::atomic<std::shared_ptr<const LoadedModel>> loaded;
    std::atomic<std::shared_ptr<const std::string>> failureReason;
    std::atomic<bool> loading { false };
};

// An omni light of a 3-D scene: a modulatable colour and intensity (intensity × 1000 as the
// light's strength, 1000 being full strength). Values belong to their own threads; the light's
// render-side colour and strength are written only on the render queue. Held by std::shared_ptr.
class SCNLight final
{
public:
    // Yellow at 0.5.
    SCNLight();

    SCNLight (const SCNLight&) = delete;
    SCNLight& operator= (const SCNLight&) = delete;

    const Uuid& id() const noexcept { return identity; }
    ColorValue& color() const noexcept { return *colour; }
    FloatValue& intensity() const noexcept { return *strength; }

    // Render queue: the frame's colour and intensity reach the light; the colour only when it
    // changed.
    void update (const TrackModulation* track, const ProjectModulation* project);

    // Render queue: what the light shines with, colour × strength / 1000 (white at 1000 until
    // the first frame).
    glm::vec3 radiance() const noexcept { return lightColour * (lightIntensity / 1000.0f); }

private:
    friend struct JsonCoder<SCNLight>;

    Uuid identity = Uuid::random();
    std::shared_ptr<ColorValue> colour;
    std::shared_ptr<FloatValue> strength;

    // Render side.
    glm::vec3 lightColour { 1.0f };
    float lightIntensity = 1000.0f;
};

// One item of a 3-D scene: a model file, a point cloud or an omni light. A value; copies share
// the item object. Items are the same when their objects' identities are.
class SCN3DItem
{
public:
    static constexpr std::array<std::string_view, 3> caseNames { "localFile", "particles", "light" };

    using Payload = std::variant<std::shared_ptr<SCN3DFile>, std::shared_ptr<SCNParticles>, std::shared_ptr<SCNLight>>;

    explicit SCN3DItem (Payload item) : payload (std::move (item)) {}

    SCN3DFile* file() const noexcept;
    SCNParticles* particles() const noexcept;
    SCNLight* light() const noexcept;
    const Payload& content() const noexcept { return payload; }

    const Uuid& id() const noexcept;
    // "localFile(<url>)", "particles" or "light", as the console shows an item.
    std::string description() const;

    friend bool operator== (const SCN3DItem& a, const SCN3DItem& b) noexcept { return a.id() == b.id(); }

private:
    Payload payload;
};

// {"url": "<file URL>"}, required; reading starts the load. A failure prints "SCN3DFile Decode
// Error <error>" and throws typeMismatch "Wrong type for SCN3DFile". Main thread.
template <>
struct JsonCoder<std::shared_ptr<SCN3DFile>>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for SCN3DFile";
    static constexpr std::string_view consoleTag = "SCN3DFile Decode Error";

    static Json encode (const std::shared_ptr<SCN3DFile>& file);
    static std::shared_ptr<SCN3DFile> decode (const Json& json, const CodingPath& path);
};

// {"color": <colour value>, "intensity": <float value>}, both required. A failure prints
// "SCNLight Decode Error <error>" and throws typeMismatch "Wrong type for SCNLight". Main thread.
template <>
struct JsonCoder<SCNLight>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for SCNLight";
    static constexpr std::string_view consoleTag = "SCNLight Decode Error";

    static Json encode (const SCNLight& light);
    static void decodeInto (SCNLight& light, const Json& json, const CodingPath& path);
};

// {"localFile": {"_0": …}}, {"particles": {"_0": …}} or {"light": {"_0": …}}; members naming no
// case are ignored, none or two fail with "Invalid number of keys found, expected one.". Main
// thread.
template <>
struct JsonCoder<SCN3DItem>
{
    static Json encode (const SCN3DItem& item);
    static SCN3DItem decode (const Json& json, const CodingPath& path);
};

} // namespace qv
