#include "values/AutoPlayer.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "values/FloatValue.h"

#include <cmath>

namespace qv {

namespace {

const AutoPlayer::PlaybackCase& caseOf (AutoPlayer::Playback playback)
{
    for (const auto& row : AutoPlayer::playbackCases)
        if (row.playback == playback)
            return row;
    return AutoPlayer::playbackCases.front();
}

} // namespace

std::string_view AutoPlayer::label (Playback playback)
{
    return caseOf (playback).label;
}

std::optional<TimeMultiplier> AutoPlayer::multiplierOf (Playback playback)
{
    return caseOf (playback).multiplier;
}

std::shared_ptr<AutoPlayer> AutoPlayer::create (Playback playback, std::weak_ptr<AutoPlayDelegate> delegate)
{
    auto player = std::make_shared<AutoPlayer>();
    player->owner = std::move (delegate);
    // The requested mode arrives like a choice in the autoplay control, from the main thread.
    MainQueue::shared().post ([player, playback] { player->setPlayback (playback); });
    return player;
}

void AutoPlayer::setPlayback (Playback newPlayback)
{
    mode = newPlayback;
    renderQueue().asyncWeak (shared_from_this(), [newPlayback] (AutoPlayer& player)
    {
        player.applyRenderMode (newPlayback);
    });
    changed.emit();
}

void AutoPlayer::applyRenderMode (Playback newPlayback) noexcept
{
    renderMode = newPlayback;
    renderMultiplier = multiplierOf (newPlayback);
    timeActive = renderMultiplier.has_value();
}

void AutoPlayer::advanceOwner()
{
    MainQueue::shared().post ([player = shared_from_this()]
    {
        if (const auto delegate = player->owner.lock())
            delegate->autoPlayNext();
    });
}

void AutoPlayer::faderTick (const TrackModulation& track)
{
    if (renderMode != Playback::fader)
        return;

    const float level = track.fader().renderedValue();
    if (level == 0.0f && ! hasToggledAutoplay)
    {
        advanceOwner();
        hasToggledAutoplay = true;
    }
    else if (level > 0.0f && hasToggledAutoplay)
    {
        // The fader has risen again: the next fall counts.
        hasToggledAutoplay = false;
    }
}

void AutoPlayer::timeTick (float continousTime)
{
    if (! renderMultiplier.has_value() || ! std::isfinite (continousTime))
        return;

    const float position = std::fmod (std::floor (factor (*renderMultiplier) * continousTime), 8.0f);
    // The position is finite and within -8..8 here, so the conversion is exact.
    const int nextStep = static_cast<int> (position);
    if (nextStep == step)
        return;

    step = nextStep;
    if (step == 0)
        advanceOwner();
}

} // namespace qv

namespace qv {

Json JsonCoder<AutoPlayer>::encode (const AutoPlayer& player)
{
    Json object = Json::object();
    object["playback"] = toJson (player.mode);
    // The multiplier is the mode's, as the render side takes it over from the mode.
    const auto multiplier = AutoPlayer::multiplierOf (player.mode);
    object["multiplier"] = multiplier ? toJson (*multiplier) : Json (nullptr);
    return object;
}

void JsonCoder<AutoPlayer>::decodeInto (AutoPlayer& player, const Json& json, const CodingPath& path)
{
    requireObject (json, path);

    auto playback = AutoPlayer::Playback::none;
    try
    {
        playback = decodeMemberIfPresent<AutoPlayer::Playback> (json, "playback", path).value_or (AutoPlayer::Playback::none);
    }
    catch (const DecodingError&)
    {
        // An unreadable mode plays nothing; the rest of the owner's file still loads.
    }

    // The object is not shared yet, so the render side's copy is set here directly. A stored
    // "multiplier" would last only until the mode's own took over; the mode's is used at once.
    player.mode = playback;
    player.applyRenderMode (playback);
}

} // namespace qv
