#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "values/ManualModSources.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Chain;
class VideoEffect;

// The author of a shared chain as the online service names them. A plain value.
struct UserMinimal
{
    std::string username;
    std::string id;

    bool operator== (const UserMinimal&) const = default;
};

// A chain preset's screenshot, decoded: RGBA pixels, top row first. A plain value.
struct ChainThumbnail
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// A chain packaged for saving and sharing: the chain, the locked post effects that go with it,
// its feedback and layer flags, a compressed screenshot, and the ties to its file and to its
// shared copy. Made, read and changed on the main thread. Held by std::shared_ptr.
class ChainPreset final : public std::enable_shared_from_this<ChainPreset>
{
public:
    using EffectList = std::vector<std::shared_ptr<VideoEffect>>;

    // What the shared-chain feed knows of a shared copy. A plain value.
    struct RemoteData
    {
        UserMinimal creator;
        std::string id;
        std::vector<std::string> likes;

        bool operator== (const RemoteData&) const = default;
    };

    // The largest screenshot a preset shows; a larger picture in a file is refused unread.
    static constexpr int maxThumbnailSide = 4096;

    // A preset around the chain with the chain's id; mods from the chain. No feedback flag
    // means off; no chain means a new empty one.
    ChainPreset (std::shared_ptr<Chain> chain, std::optional<bool> isFeedback,
                 std::optional<std::filesystem::path> localURL, bool isLayer);
    // The state reading a record starts from: an empty chain.
    ChainPreset();
    ~ChainPreset();

    ChainPreset (const ChainPreset&) = delete;
    ChainPreset& operator= (const ChainPreset&) = delete;

    const Uuid& id() const noexcept { return identity; }

    const std::shared_ptr<Chain>& chain() const noexcept { return presetChain; }

    const std::optional<RemoteData>& remoteData() const noexcept { return remote; }
    void setRemoteData (std::optional<RemoteData> data) { remote = std::move (data); }

    const EffectList& lockedEffects() const noexcept { return locked; }
    void setLockedEffects (EffectList effects) { locked = std::move (effects); }

    // The screenshot as compressed text: base64 of the LZMA-compressed base64 text of a PNG.
    const std::optional<std::string>& image() const noexcept { return imageText; }
    void setImage (std::optional<std::string> text) { imageText = std::move (text); }

    const Published<bool>& isFeedback() const noexcept { return feedbackOn; }
    void setFeedback (bool on) { feedbackOn = on; }

    // The modulation sources the chain uses, as of construction or reading.
    const Published<TrackMods>& mods() const noexcept { return usedMods; }

    bool isLayer() const noexcept { return layer; }
    void setLayer (bool on) noexcept { layer = on; }

    const Published<bool>& isSaved() const noexcept { return saved; }
    void setSaved (bool on) { saved = on; }

    const Published<std::optional<std::string>>& publishedId() const noexcept { return published; }
    void setPublishedId (std::optional<std::string> newId) { published = std::move (newId); }

    // The file the preset was read from or is to be written to.
    const std::optional<std::filesystem::path>& localURL() const noexcept { return file; }
    void setLocalURL (std::optional<std::filesystem::path> path) { file = std::move (path); }

    // As a browsable item: the chain's name, and a local thumbnail to load.
    std::string title() const;
    static constexpr bool loadLocalThumbnail = true;

    // The screenshot, decoded; none when there is none or any step fails (a damaged stream
    // prints its "Decompression error: " line, nothing else is printed).
    std::optional<ChainThumbnail> localThumbnailImage() const;

    // Presets are the same preset when their ids are.
    std::size_t hashValue() const noexcept;
    bool operator== (const ChainPreset& other) const noexcept { return identity == other.identity; }

private:
    friend struct JsonCoder<ChainPreset>;

    Uuid identity;
    std::shared_ptr<Chain> presetChain;
    std::optional<RemoteData> remote;
    EffectList locked;
    std::optional<std::string> imageText;
    Published<bool> feedbackOn { false };
    Published<TrackMods> usedMods;
    bool layer = false;
    Published<bool> saved { false };
    Published<std::optional<std::string>> published;
    std::optional<std::filesystem::path> file;
};

// {"chain", "locked_effects", "is_feedback", "is_layer", "image" (when present), "published_id"
// (when present)}. "chain", "locked_effects" and "is_feedback" are required and fail with the
// decoder's own error (a broken chain prints its own line); the others fall back to none or
// false when absent or of a wrong type. A read preset has a fresh id and no file. Main thread.
template <>
struct JsonCoder<ChainPreset>
{
    static Json encode (const ChainPreset& preset);
    // Fills a new, not yet shared preset; on failure it keeps what it had.
    static void decodeInto (ChainPreset& preset, const Json& json, const CodingPath& path);
};

// Stores a chain screenshot in the preset file it was taken for.
namespace ChainImageManager {

// imageText is the PNG's base64 text, target the file URL text of the preset file. A target that
// is no file URL does nothing; otherwise the compressed picture goes into the file and "Saved
// image" is printed (also when compressing failed, which prints its own line first).
void saveImage (std::string_view imageText, std::string_view target);

} // namespace ChainImageManager

} // namespace qv
