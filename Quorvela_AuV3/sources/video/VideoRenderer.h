#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/chain/LayerSource.h"
#include "sources/video/AVPlayerWithSeek.h"
#include "sources/video/ExternalVideoSource.h"
#include "sources/video/VideoClip.h"
#include "sources/video/VideoSelectValue.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class FloatValue;

// The source of a video layer: a playlist of videos whose selected entry plays through one media
// player, progress and offset parameters for the synced mode, and the layer transform that places
// each frame. The settings, the playlist and the player belong to the main thread; the render
// thread reads the player through an atomic copy and renders one frame per tick. Held by
// std::shared_ptr.
class VideoRenderer final : public LayerSource,
                            public VideoSelectValueDelegate,
                            public std::enable_shared_from_this<VideoRenderer>
{
public:
    // An empty layer: nothing loads.
    static std::shared_ptr<VideoRenderer> create();
    // A layer for one source, which it selects and starts loading.
    static std::shared_ptr<VideoRenderer> create (const ExternalVideoSource& source,
                                                  std::optional<std::string> name = std::nullopt);

    // Use create; public only for std::make_shared.
    VideoRenderer();
    ~VideoRenderer() override;

    VideoRenderer (const VideoRenderer&) = delete;
    VideoRenderer& operator= (const VideoRenderer&) = delete;

    const Uuid& id() const noexcept { return identity; }

    //==============================================================================
    // Main thread.

    const Published<std::optional<std::string>>& url() const noexcept { return storedURL; }
    void setURL (std::optional<std::string> newURL) { storedURL = std::move (newURL); }
    const Published<std::optional<std::string>>& displayName() const noexcept { return layerName; }
    void setName (std::optional<std::string> newName) { layerName = std::move (newName); }

    const Published<bool>& isMuted() const noexcept { return muted; }
    void setMuted (bool on);
    const Published<bool>& isSynced() const noexcept { return synced; }
    void setSynced (bool on);
    bool isPaused() const noexcept { return pausedAtRead; }

    VideoSelectValue& videoValue() const noexcept { return *playlist; }
    FloatValue& progressParameter() const noexcept { return *progress; }
    FloatValue& progressOffsetParameter() const noexcept { return *progressOffset; }
    const std::shared_ptr<VideoClip>& clip() const noexcept { return currentClip; }
    const std::shared_ptr<AVPlayerWithSeek>& player() const noexcept { return mediaPlayer; }
    bool needsSetupExternal() const noexcept { return setupFromRecord; }

    // The playlist's delegate: chooses the media of the source and loads it.
    void setupVideo (const ExternalVideoSource& source, bool preview) override;
    // Loads a movie: nothing when the player already plays it, else a new clip and a player made
    // once and switched from then on.
    void loadVideo (const std::string& mediaURL, bool preview);
    // The player wakes after a load and on resume: unsynced it plays unless paused by the user.
    void wakePlayer();
    // Stops and drops the player and the clip.
    void clear() override;

    // The stock video's file whose width is nearest 1280 pixels, the first of equals; none for
    // a video without files.
    static std::optional<PexelsVideoFile> pickVideoFile (const PexelsVideo& video);
    // The address a GIF record plays: its mp4 rendition, else its WebP one.
    static std::optional<std::string> gifMediaURL (const Gif& gif);

    //==============================================================================
    // LayerSource.
    RendererKind kind() const noexcept override { return RendererKind::externalVideo; }
    std::string name() const override;
    std::size_t hashValue() const noexcept override;
    bool sameIdentity (const LayerSource& other) const noexcept override;
    Json encode() const override;
    std::shared_ptr<ISFLayerTransform> layerTransform() const override { return transform; }

    // Render thread: the automatic player's ticks, the synced progress, then the player's frame
    // through the layer transform; none while there is no player.
    std::shared_ptr<FrameBuffer> render (const TrackModulation* track, const RenderProject& project,
                                         const RenderSize& size) override;
    // The synced-mode part of render: the parameters' values become the player's position.
    void updateProgress (const TrackModulation* track, const RenderProject& project);

    // The chain shows the layer again: a layer read from a file loads its selected source, then
    // the player wakes (on the main thread).
    void resume() override;
    // The chain stops showing it: the player sleeps (on the main thread).
    void sleep() override;
    bool isLoadingMedia() const override;

private:
    friend struct JsonCoder<VideoRenderer>;

    void publishPlayer();

    Uuid identity = Uuid::random();
    Published<std::optional<std::string>> storedURL;
    std::shared_ptr<VideoClip> currentClip;
    bool pausedAtRead = false;
    std::shared_ptr<VideoSelectValue> playlist = VideoSelectValue::create();
    std::shared_ptr<ISFLayerTransform> transform;
    Published<std::optional<std::string>> layerName;
    Published<bool> muted { true };
    Published<bool> synced { false };
    std::shared_ptr<FloatValue> progress;
    std::shared_ptr<FloatValue> progressOffset;
    std::shared_ptr<AVPlayerWithSeek> mediaPlayer;
    // The media url the player was last given, before the cache answered.
    std::string requestedMedia;
    bool setupFromRecord = false;

    // What the render thread reads.
    std::atomic<std::shared_ptr<AVPlayerWithSeek>> renderPlayer;
    std::atomic<bool> renderSynced { false };
    std::atomic<bool> setupQueued { false };
};

// {"url", "name", "is_muted", "is_synced", "is_paused", "progress_parameter",
// "progress_offset_parameter", "video_value", "layer_transform"}; an older single
// "external_source" is read as a one-entry playlist. A failed "url", "layer_transform",
// "video_value" or "external_source" prints "Video Layer Decode Error <error>" and throws
// typeMismatch "Wrong type VideoRenderer"; the other keys fall back to their defaults.
template <>
struct JsonCoder<VideoRenderer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type VideoRenderer";
    static constexpr std::string_view consoleTag = "Video Layer Decode Error";

    static Json encode (const VideoRenderer& renderer);
    static void decodeInto (VideoRenderer& renderer, const Json& json, const CodingPath& path);
};

} // namespace qv
