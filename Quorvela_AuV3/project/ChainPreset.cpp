/*
 * Wraps a chain with its saved settings and moves it to and from JSON. Reading collects the keys
 * into locals before the preset changes, then gives it a fresh id and drops its file and remote
 * ties. The screenshot stays in the preset as compressed text and is unpacked anew on each call of
 * localThumbnailImage, while saveImage packs a picture and passes it on for the preset file.
 */
#include "project/ChainPreset.h"
#include "platform/files/FileURL.h"

#include "platform/Console.h"
#include "platform/coding/Base64.h"
#include "project/Chain.h"
#include "project/ChainCode.h"
#include "project/ChainPresetFiles.h"
#include "render/chain/VideoEffect.h"

#include "platform/image/ImageDecoder.h"

#include <cstring>
#include <functional>

namespace qv {

// usedMods reads presetChain and not the parameter, which may have been moved from by then; this
// works because presetChain is declared before usedMods in the class. The mods are read once and
// do not follow later edits of the chain.
ChainPreset::ChainPreset (std::shared_ptr<Chain> chain, std::optional<bool> isFeedback,
                          std::optional<std::filesystem::path> localURL, bool isLayer)
    : presetChain (chain != nullptr ? std::move (chain) : std::make_shared<Chain>()),
      feedbackOn (isFeedback.value_or (false)),
      usedMods (presetChain->modUsage()),
      layer (isLayer),
      file (std::move (localURL))
{
    identity = presetChain->id();
}

ChainPreset::ChainPreset() : ChainPreset (std::make_shared<Chain>(), std::nullopt, std::nullopt, false)
{
    // Replaces the id that the delegated constructor took from the chain, so an empty preset and
    // its chain have different ids.
    identity = Uuid::random();
}

ChainPreset::~ChainPreset() = default;

std::string ChainPreset::title() const
{
    return presetChain->name().get();
}

std::size_t ChainPreset::hashValue() const noexcept
{
    // Uses the same id that operator== compares. Reading one record twice gives two unequal
    // presets, as each read draws a new id.
    return std::hash<Uuid> {} (identity);
}

std::optional<ChainThumbnail> ChainPreset::localThumbnailImage() const
{
    if (! imageText.has_value())
        return std::nullopt;
    const auto pngText = decompressFromBase64 (CompressionAlgorithm::lzma, *imageText);
    if (! pngText.has_value())
        return std::nullopt;
    // Undoes the inner layer: the decompressed text is itself base64, of the PNG bytes. An empty
    // result is refused before it reaches the decoder.
    const auto png = base64Decode (*pngText);
    if (! png.has_value() || png->empty())
        return std::nullopt;

    // The decoder checks the header against the bounds first, so a file that claims a huge
    // picture is refused before anything is allocated for it.
    constexpr ImageBounds bounds { ImageBounds::defaultMaxPixels, maxThumbnailSide };
    auto decoded = decodeImage (*png, bounds);
    if (! decoded)
        return std::nullopt;

    ChainThumbnail thumbnail;
    thumbnail.width = decoded->width;
    thumbnail.height = decoded->height;
    thumbnail.rgba = std::move (decoded->rgba);
    return thumbnail;
}

//==============================================================================
namespace {

// A key that reads as none when it is absent, null or of a wrong type.
template <class V>
std::optional<V> decodeOrNone (const Json& object, std::string_view key, const CodingPath& path)
{
    try
    {
        return decodeMemberIfPresent<V> (object, key, path);
    }
    catch (const DecodingError&)
    {
        return std::nullopt;
    }
}

} // namespace

Json JsonCoder<ChainPreset>::encode (const ChainPreset& preset)
{
    Json object = Json::object();
    object["chain"] = JsonCoder<Chain>::encode (*preset.presetChain);
    try
    {
        object["locked_effects"] = JsonCoder<ChainPreset::EffectList>::encode (preset.locked);
    }
    catch (const EncodingError& error)
    {
        // Rethrown with the key attached, so the failure can be traced to this list.
        throw error.within (std::string ("locked_effects"));
    }
    object["is_feedback"] = preset.feedbackOn.get();
    object["is_layer"] = preset.layer;
    if (preset.imageText.has_value())
        object["image"] = *preset.imageText;
    if (preset.published.get().has_value())
        object["published_id"] = *preset.published.get();
    return object;
}

void JsonCoder<ChainPreset>::decodeInto (ChainPreset& preset, const Json& json, const CodingPath& path)
{
    auto chain = decodeMember<std::shared_ptr<Chain>> (json, "chain", path);
    auto locked = decodeMember<ChainPreset::EffectList> (json, "locked_effects", path);
    const bool feedback = decodeMember<bool> (json, "is_feedback", path);
    auto publishedId = decodeOrNone<std::string> (json, "published_id", path);
    auto image = decodeOrNone<std::string> (json, "image", path);
    // An "is_layer" holding the text "yes" has the wrong type, so it reads as none and then as
    // false.
    const bool isLayer = decodeOrNone<bool> (json, "is_layer", path).value_or (false);

    // Everything read: only now does the preset change.
    preset.identity = Uuid::random();
    // Must come before the move below, which leaves the local chain pointer null.
    preset.usedMods = chain->modUsage();
    preset.presetChain = std::move (chain);
    preset.locked = std::move (locked);
    preset.feedbackOn = feedback;
    preset.published = std::move (publishedId);
    preset.imageText = std::move (image);
    preset.layer = isLayer;
    preset.remote = std::nullopt;
    preset.saved = false;
    preset.file = std::nullopt;
}

//==============================================================================
void ChainImageManager::saveImage (std::string_view imageText, std::string_view target)
{
    const auto file = pathFromFileURL (target);
    if (! file.has_value())
        return;
    // A failed compression leaves the file's picture alone. The result has the layers
    // localThumbnailImage unpacks in reverse: PNG, base64, LZMA, base64.
    if (const auto compressed = compressToBase64 (CompressionAlgorithm::lzma, imageText))
        ChainPresetFiles::setChainImage (*file, *compressed);
    consoleLine ("Saved image");
}

} // namespace qv
