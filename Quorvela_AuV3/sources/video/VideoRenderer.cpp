/*
 * Plays the selected entry of a playlist as a video layer. On the main thread a source is turned
 * into a media address, the cache answers with the address to play, and one player is made or
 * switched to it. That player is published through an atomic, from which the render thread takes
 * it to set the synced position and fetch a frame. Reading a record only stores settings; its
 * selected source loads when the layer is resumed.
 */
#include "sources/video/VideoRenderer.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "render/cache/VideoCacher.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/passes/ISFLayerTransform.h"
#include "values/FloatValue.h"
#include "values/GlobalTime.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace qv {

VideoRenderer::VideoRenderer()
    : transform (std::make_shared<ISFLayerTransform>()), progress (FloatValue::make (0.0f)),
      progressOffset (FloatValue::make (0.0f))
{
}

// The player's own end stops its decoding.
VideoRenderer::~VideoRenderer() = default;

std::shared_ptr<VideoRenderer> VideoRenderer::create()
{
    auto renderer = std::make_shared<VideoRenderer>();
    // The delegate needs a shared_ptr to this object, which does not exist yet inside the
    // constructor.
    renderer->playlist->setDelegate (std::static_pointer_cast<VideoSelectValueDelegate> (renderer));
    return renderer;
}

std::shared_ptr<VideoRenderer> VideoRenderer::create (const ExternalVideoSource& source, std::optional<std::string> name)
{
    auto renderer = std::make_shared<VideoRenderer>();
    if (name.has_value())
        renderer->layerName = std::move (name);
    // The list has no delegate yet, so adding selects without loading.
    renderer->playlist->addSource (source);
    renderer->playlist->setDelegate (std::static_pointer_cast<VideoSelectValueDelegate> (renderer));
    // Loads the selected source by hand, since the selection was made before there was a delegate
    // to tell.
    if (const auto selected = renderer->playlist->selectedSource())
        renderer->setupVideo (selected->source(), false);
    return renderer;
}

void VideoRenderer::setMuted (bool on)
{
    // Kept even without a player; loadVideo passes it to the player it makes later.
    muted = on;
    if (mediaPlayer != nullptr)
        mediaPlayer->setMuted (on);
}

void VideoRenderer::setSynced (bool on)
{
    synced = on;
    // The render thread's copy of the flag, as the published one belongs to the main thread.
    renderSynced = on;
    if (mediaPlayer != nullptr)
    {
        mediaPlayer->setSynced (on);
        mediaPlayer->refreshPlayState();
    }
}

//==============================================================================
std::optional<PexelsVideoFile> VideoRenderer::pickVideoFile (const PexelsVideo& video)
{
    // Sorts a copy by distance from 1280. Widths 640, 1920 and 960 are 640, 640 and 320 away, so
    // 960 wins; with only the first two, the stable sort keeps whichever is listed first. A
    // missing width counts as 0 and is 1280 away.
    auto files = video.videoFiles;
    std::stable_sort (files.begin(), files.end(), [] (const PexelsVideoFile& a, const PexelsVideoFile& b) {
        return std::llabs (a.width.value_or (0) - 1280) < std::llabs (b.width.value_or (0) - 1280);
    });
    if (files.empty())
        return std::nullopt;
    return files.front();
}

std::optional<std::string> VideoRenderer::gifMediaURL (const Gif& gif)
{
    // The mp4 rendition first: a movie decoder plays it, while animated WebP is a picture format.
    const auto rendition = gif.fixedWidthSmall();
    // An empty address counts as a missing one and falls through to the next rendition.
    if (rendition.mp4.has_value() && ! rendition.mp4->empty())
        return rendition.mp4;
    if (rendition.webp.has_value() && ! rendition.webp->empty())
        return rendition.webp;
    return std::nullopt;
}

void VideoRenderer::setupVideo (const ExternalVideoSource& source, bool preview)
{
    // Any set-up replaces the one still due from a record, so a later resume only wakes the player
    // and does not load the selection again.
    setupFromRecord = false;
    setupQueued = false;
    if (const auto* stock = std::get_if<PexelsVideo> (&source))
    {
        // A link without a scheme is not loaded, and whatever is playing goes on.
        if (const auto file = pickVideoFile (*stock); file.has_value() && file->link.find ("://") != std::string::npos)
            loadVideo (file->link, preview);
    }
    else if (const auto* local = std::get_if<LocalVideo> (&source))
        loadVideo (local->url, false);
    else if (const auto* gif = std::get_if<Gif> (&source))
    {
        if (const auto media = gifMediaURL (*gif))
            loadVideo (*media, preview);
        else
            consoleLine ("COULDNT FIND MEDIA");
    }
    consoleLine ("[VIDEO PLAYER] Finished setting up video");
}

void VideoRenderer::loadVideo (const std::string& mediaURL, bool preview)
{
    // The first player follows the pause flag from the record; a later load follows the present
    // player's own pause state, so switching videos does not start a paused layer.
    bool shouldPlay = ! pausedAtRead;
    if (mediaPlayer != nullptr)
    {
        // Compared with the address asked for, not the one played, because the cache may answer
        // with a different one. Returning here leaves the player and its clip as they are.
        if (requestedMedia == mediaURL)
            return;
        shouldPlay = ! mediaPlayer->isManuallyPaused().get();
    }
    consoleLine ("Loading video asset " + mediaURL);
    requestedMedia = mediaURL;
    currentClip = VideoClip::create (mediaURL);

    // A remote movie plays from the cache once it is there; without the preview flag the first
    // play also starts its download.
    const auto playable = VideoCacher::shared().cache (mediaURL, preview);
    if (mediaPlayer == nullptr)
    {
        AVPlayerWithSeek::Options options;
        options.isPlaying = shouldPlay;
        options.isSynced = synced.get();
        options.isMuted = muted.get();
        options.isLooping = true;
        // Published as soon as it is made, so the render thread can find it.
        mediaPlayer = AVPlayerWithSeek::create (playable, options);
        publishPlayer();
    }
    else
    {
        // The player object stays the same, so the render thread already holds it and nothing
        // needs publishing.
        mediaPlayer->changeURL (playable);
        if (shouldPlay)
            mediaPlayer->play();
    }
    wakePlayer();
}

void VideoRenderer::wakePlayer()
{
    if (mediaPlayer == nullptr)
        return;
    mediaPlayer->wake();
    // A synced player gets its position from updateProgress on each rendered frame, so it needs
    // neither the timer nor play.
    if (! mediaPlayer->isSynced())
    {
        mediaPlayer->startTimeStampTimer();
        if (! mediaPlayer->isManuallyPaused().get())
            mediaPlayer->play();
    }
}

void VideoRenderer::clear()
{
    consoleLine ("[VIDEO PLAYER] clear");
    // Stopped before it is dropped: a frame being rendered may hold its own reference, which keeps
    // the player alive a little longer.
    if (mediaPlayer != nullptr)
        mediaPlayer->stop();
    currentClip = nullptr;
    mediaPlayer = nullptr;
    // Forgotten with the player, so no address remains that nothing is playing.
    requestedMedia.clear();
    publishPlayer();
}

void VideoRenderer::publishPlayer()
{
    // Must follow each making or dropping of the player. The release order pairs with the acquire
    // loads on the reading side, so a player seen there is fully built.
    renderPlayer.store (mediaPlayer, std::memory_order_release);
}

void VideoRenderer::resume()
{
    consoleLine ("[VIDEO PLAYER] resume");
    // Until the main thread has run the set-up, the layer counts as loading.
    setupQueued = true;
    // The job holds a reference, so the layer lives until it has run. The record's set-up happens
    // at most once per read, because setupVideo clears the flag.
    MainQueue::shared().post ([self = shared_from_this()] {
        if (self->setupFromRecord)
            if (const auto selected = self->playlist->selectedSource())
                self->setupVideo (selected->source(), false);
        // Cleared here as well, for the case where no set-up ran; otherwise the layer would count
        // as loading for good.
        self->setupQueued = false;
        self->wakePlayer();
    });
}

void VideoRenderer::sleep()
{
    // Posted to the same queue as resume, so the player is touched on the main thread only.
    MainQueue::shared().post ([self = shared_from_this()] {
        if (self->mediaPlayer != nullptr)
            self->mediaPlayer->sleep();
    });
}

bool VideoRenderer::isLoadingMedia() const
{
    if (setupQueued.load())
        return true;
    // A layer without a player has nothing to wait for and does not count as loading.
    const auto player = renderPlayer.load (std::memory_order_acquire);
    return player != nullptr && ! player->isSettled();
}

//==============================================================================
std::string VideoRenderer::name() const
{
    return layerName.get().value_or ("Video");
}

std::size_t VideoRenderer::hashValue() const noexcept
{
    // Uses the same identity that sameIdentity compares, so equal layers hash alike.
    return std::hash<Uuid> {} (identity);
}

bool VideoRenderer::sameIdentity (const LayerSource& other) const noexcept
{
    const auto* video = dynamic_cast<const VideoRenderer*> (&other);
    return video != nullptr && video->identity == identity;
}

Json VideoRenderer::encode() const
{
    return JsonCoder<VideoRenderer>::encode (*this);
}

void VideoRenderer::updateProgress (const TrackModulation* track, const RenderProject& project)
{
    // Unsynced, the player runs on its own clock, and the two parameters are not even updated.
    if (! renderSynced.load())
        return;
    const auto player = renderPlayer.load (std::memory_order_acquire);
    if (player == nullptr)
        return;
    // Both parameters are brought up to this frame before their values are read, and the offset is
    // handed over before the seek so that it is in place when the position changes.
    progress->update (track, &project);
    progressOffset->update (track, &project);
    player->setSyncOffset (progressOffset->renderedValue());
    player->seek (progress->renderedValue());
}

std::shared_ptr<FrameBuffer> VideoRenderer::render (const TrackModulation* track, const RenderProject& project,
                                                    const RenderSize& size)
{
    // Automatic advance needs the track's state, so a render without a track leaves the playlist
    // alone.
    if (track != nullptr)
    {
        auto& autoplay = playlist->autoplay();
        autoplay.faderTick (*track);
        if (autoplay.isTimeActive())
            autoplay.timeTick (project.clock().continousTime());
    }
    // Runs before the frame is fetched, so the player has been given this tick's position first.
    updateProgress (track, project);

    // Held as a local reference for the rest of the call, so clear on the main thread cannot end
    // the player midway.
    const auto player = renderPlayer.load (std::memory_order_acquire);
    if (player == nullptr)
        return nullptr;
    auto frame = player->pixelBuffer (project.renderKit().bufferPool());
    return transform->render (std::move (frame), track, project, size);
}

//==============================================================================
Json JsonCoder<VideoRenderer>::encode (const VideoRenderer& renderer)
{
    Json object = Json::object();
    // Optional values are written only when set; a missing key reads back as unset.
    if (renderer.storedURL.get().has_value())
        object["url"] = *renderer.storedURL.get();
    if (renderer.layerName.get().has_value())
        object["name"] = *renderer.layerName.get();
    object["is_muted"] = renderer.muted.get();
    object["is_synced"] = renderer.synced.get();
    if (renderer.mediaPlayer != nullptr)
        object["is_paused"] = renderer.mediaPlayer->isManuallyPaused().get();
    object["progress_parameter"] = JsonCoder<FloatValue>::encode (*renderer.progress);
    object["progress_offset_parameter"] = JsonCoder<FloatValue>::encode (*renderer.progressOffset);
    object["video_value"] = JsonCoder<VideoSelectValue>::encode (*renderer.playlist);
    object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*renderer.transform);
    return object;
}

namespace {

// A key whose absence or failure leaves the default.
template <class V>
std::optional<V> readLeniently (const Json& json, std::string_view key, const CodingPath& path)
{
    // Only decoding errors are absorbed; any other exception passes through.
    try
    {
        return decodeMemberIfPresent<V> (json, key, path);
    }
    catch (const DecodingError&)
    {
        return std::nullopt;
    }
}

} // namespace

void JsonCoder<VideoRenderer>::decodeInto (VideoRenderer& renderer, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<VideoRenderer>> (path, [&] {
        // Everything is read into locals first. A key that may fail the record therefore throws
        // before the renderer has changed at all.
        auto url = decodeMemberIfPresent<std::string> (json, "url", path);
        auto name = readLeniently<std::string> (json, "name", path);
        // The defaults match a new layer: muted, not synced and not paused.
        const bool isMuted = readLeniently<bool> (json, "is_muted", path).value_or (true);
        const bool isSynced = readLeniently<bool> (json, "is_synced", path).value_or (false);
        const bool isPaused = readLeniently<bool> (json, "is_paused", path).value_or (false);
        auto progress = readLeniently<std::shared_ptr<FloatValue>> (json, "progress_parameter", path);
        auto offset = readLeniently<std::shared_ptr<FloatValue>> (json, "progress_offset_parameter", path);
        auto transform = decodeMemberIfPresent<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path);
        auto playlist = decodeMemberIfPresent<std::shared_ptr<VideoSelectValue>> (json, "video_value", path).value_or (nullptr);
        // True when the record brought a playlist or a single source. The single source is looked
        // at only if there is no playlist.
        bool needsSetup = playlist != nullptr;
        if (playlist == nullptr)
            if (auto single = decodeMemberIfPresent<ExternalVideoSource> (json, "external_source", path))
            {
                playlist = VideoSelectValue::create (std::vector<ExternalVideoSource> { std::move (*single) });
                needsSetup = true;
            }

        renderer.storedURL = std::move (url);
        renderer.layerName = std::move (name);
        renderer.setMuted (isMuted);
        renderer.setSynced (isSynced);
        // Remembered because there may be no player yet; the first load reads it to decide whether
        // to play.
        renderer.pausedAtRead = isPaused;
        if (progress)
            renderer.progress = std::move (*progress);
        if (offset)
            renderer.progressOffset = std::move (*offset);
        if (transform)
            renderer.transform = std::move (*transform);
        if (playlist != nullptr)
            renderer.playlist = std::move (playlist);
        // Nothing loads during reading; resume sees this flag and sets up the selected source.
        renderer.setupFromRecord = needsSetup;
        // The lock gives nothing when no shared_ptr owns the renderer, where shared_from_this
        // would throw. The delegate is set after the playlist is replaced, so the new list gets
        // it.
        if (const auto self = renderer.weak_from_this().lock())
            renderer.playlist->setDelegate (std::static_pointer_cast<VideoSelectValueDelegate> (self));
    });
}

} // namespace qv
