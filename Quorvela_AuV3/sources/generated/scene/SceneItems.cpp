/*
 * Implements the three kinds of 3-D scene item and their JSON forms. A model file is read on one
 * serial loader queue and published through atomics, so readers on other threads see either the
 * old result or the finished new one. A light pulls its modulated colour and intensity into
 * render-side fields once per update, from which its radiance is computed. SCN3DItem wraps a
 * shared pointer to one of the kinds, and its coder relies on caseNames and the variant listing
 * the kinds in the same order. Decoding a model file also starts its load.
 */
#include "sources/generated/scene/SceneItems.h"

#include "platform/Console.h"
#include "platform/coding/EnumCoding.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/FileURL.h"
#include "sources/generated/scene/SCNParticles.h"
#include "values/ColorValue.h"
#include "values/FloatValue.h"

#include <algorithm>

namespace qv {

namespace {

// Model files are read one at a time, away from the main and render threads.
SerialQueue& modelLoaderQueue()
{
    // Made on first use and shared by every SCN3DFile, so loads queue behind one another.
    static SerialQueue queue ("com.quorvela.modelLoader");
    return queue;
}

} // namespace

//==============================================================================
std::shared_ptr<SCN3DFile> SCN3DFile::create (std::string url)
{
    return std::make_shared<SCN3DFile> (std::move (url));
}

SCN3DFile::SCN3DFile (std::string url) : fileURL (std::move (url)) {}

SCN3DFile::~SCN3DFile() = default;

void SCN3DFile::load()
{
    // Set before the job is queued, so isLoading already answers true when load returns.
    loading.store (true, std::memory_order_release);
    // The job owns a copy of the url and only a weak reference, so a waiting or running read does
    // not keep a dropped item alive.
    modelLoaderQueue().async ([weak = weak_from_this(), url = fileURL] {
        const auto path = pathFromFileURL (url);
        auto model = path ? loadModelFile (*path)
                          : Result<std::shared_ptr<const LoadedModel>, std::string> (qv::failure (url + " is not a local file"));
        // Locked only after the read; if the item has gone meanwhile, the result is discarded.
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        if (model)
        {
            // The reason and the model are stored before loading is cleared below, so a thread
            // that sees isLoading turn false finds the outcome in place.
            self->failureReason.store (nullptr, std::memory_order_release);
            self->loaded.store (std::move (model).value(), std::memory_order_release);
        }
        else
        {
            consoleLine (model.error());
            self->failureReason.store (std::make_shared<const std::string> (model.error()), std::memory_order_release);
        }
        self->loading.store (false, std::memory_order_release);
    });
}

std::string SCN3DFile::loadError() const
{
    // Loads the pointer once and copies the text, so a load finishing meanwhile cannot pull the
    // string away.
    const auto reason = failureReason.load (std::memory_order_acquire);
    return reason != nullptr ? *reason : std::string();
}

float SCN3DFile::displayScale (const LoadedModel& model) noexcept
{
    const auto extent = model.boundsMax - model.boundsMin;
    const float largest = std::max ({ extent.x, extent.y, extent.z });
    // Written as a negation so that a NaN extent also ends here, as do a zero and an inverted box.
    if (! (largest > 0.0f))
        return 0.5f;
    // An extent of 3 gives 0.333; 10 would give 0.1 and is raised to 0.25; 1 would give 1 and is
    // lowered to 0.5.
    return std::clamp (1.0f / largest, 0.25f, 0.5f);
}

Json JsonCoder<std::shared_ptr<SCN3DFile>>::encode (const std::shared_ptr<SCN3DFile>& file)
{
    if (file == nullptr)
        throw EncodingError ("Unable to encode a null reference.");
    Json object = Json::object();
    object["url"] = file->url();
    return object;
}

std::shared_ptr<SCN3DFile> JsonCoder<std::shared_ptr<SCN3DFile>>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    auto file = decodeGuarded<JsonCoder<std::shared_ptr<SCN3DFile>>> (path, [&] {
        return SCN3DFile::create (decodeMember<std::string> (json, "url", path));
    });
    // Comes after the guarded part, so a missing or malformed url throws before any read is
    // queued.
    file->load();
    return file;
}

//==============================================================================
SCNLight::SCNLight()
    : colour (ColorValue::make (1.0f, 1.0f, 0.0f)), strength (FloatValue::make (0.5f))
{
}

void SCNLight::update (const TrackModulation* track, const ProjectModulation* project)
{
    // The colour is rendered first because cachedRGB below picks up what this call worked out.
    colour->render (track, project);
    strength->update (track, project);
    const auto rgb = colour->cachedRGB();
    const glm::vec3 now (rgb.r, rgb.g, rgb.b);
    if (now != lightColour)
        lightColour = now;
    // A rendered value of 0.5 becomes 500, which radiance() divides by 1000 again, giving half the
    // colour.
    lightIntensity = strength->renderedValue() * 1000.0f;
}

Json JsonCoder<SCNLight>::encode (const SCNLight& light)
{
    Json object = Json::object();
    object["color"] = JsonCoder<ColorValue>::encode (*light.colour);
    object["intensity"] = JsonCoder<FloatValue>::encode (*light.strength);
    return object;
}

void JsonCoder<SCNLight>::decodeInto (SCNLight& light, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<SCNLight>> (path, [&] {
        // Both members are read into locals first, so a bad intensity leaves the light with its
        // old colour as well.
        auto colour = decodeMember<std::shared_ptr<ColorValue>> (json, "color", path);
        auto strength = decodeMember<std::shared_ptr<FloatValue>> (json, "intensity", path);
        light.colour = std::move (colour);
        light.strength = std::move (strength);
    });
}

//==============================================================================
SCN3DFile* SCN3DItem::file() const noexcept
{
    // get_if gives null when the payload is another kind. The pointer returned is borrowed and
    // lasts only as long as some item or owner holds the object.
    const auto* held = std::get_if<std::shared_ptr<SCN3DFile>> (&payload);
    return held != nullptr ? held->get() : nullptr;
}

SCNParticles* SCN3DItem::particles() const noexcept
{
    const auto* held = std::get_if<std::shared_ptr<SCNParticles>> (&payload);
    return held != nullptr ? held->get() : nullptr;
}

SCNLight* SCN3DItem::light() const noexcept
{
    const auto* held = std::get_if<std::shared_ptr<SCNLight>> (&payload);
    return held != nullptr ? held->get() : nullptr;
}

const Uuid& SCN3DItem::id() const noexcept
{
    // Dereferences whichever pointer is held, so an item must never be built around a null one;
    // operator== comes through here too.
    return std::visit ([] (const auto& item) -> const Uuid& { return item->id(); }, payload);
}

std::string SCN3DItem::description() const
{
    if (const auto* model = file())
        return "localFile(" + model->url() + ")";
    return particles() != nullptr ? "particles" : "light";
}

Json JsonCoder<SCN3DItem>::encode (const SCN3DItem& item)
{
    // The indices into caseNames follow the order of the variant's alternatives; a new kind has to
    // be added to both, and to the switch in decode.
    if (const auto* held = std::get_if<std::shared_ptr<SCN3DFile>> (&item.content()))
        return encodeCase (SCN3DItem::caseNames[0], *held);
    if (const auto* held = std::get_if<std::shared_ptr<SCNParticles>> (&item.content()))
        return encodeCase (SCN3DItem::caseNames[1], *held);
    return encodeCase (SCN3DItem::caseNames[2], std::get<std::shared_ptr<SCNLight>> (item.content()));
}

SCN3DItem JsonCoder<SCN3DItem>::decode (const Json& json, const CodingPath& path)
{
    const auto index = decodeCaseIndex (json, SCN3DItem::caseNames, path);
    const auto name = SCN3DItem::caseNames[index];
    switch (index)
    {
        case 0: return SCN3DItem (decodeCasePayload<std::shared_ptr<SCN3DFile>> (json, name, path));
        case 1: return SCN3DItem (decodeCasePayload<std::shared_ptr<SCNParticles>> (json, name, path));
        // Index 2, the light, as caseNames has three entries.
        default: return SCN3DItem (decodeCasePayload<std::shared_ptr<SCNLight>> (json, name, path));
    }
}

} // namespace qv
