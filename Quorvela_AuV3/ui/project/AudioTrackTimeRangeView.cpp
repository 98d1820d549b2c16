/*
 * Lets the user drag an audio clip under a fixed time window to choose where it starts. Mouse
 * events become a clamped position, whose distance from zero is stored as the clip's start.
 * Playback pauses on the first drag step and resumes at the end. The position is zero or negative,
 * and offset is the same distance as a positive number; both are in points.
 */
#include "ui/project/AudioTrackTimeRangeView.h"

#include "audio/AudioClip.h"
#include "audio/MediaPlayer.h"
#include "platform/Console.h"
#include "ui/controls/Theme.h"
#include "values/TimeRange.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qv {

// A rate of zero or less becomes 1, since offsets are divided by it later.
AudioTrackTimeRangeView::AudioTrackTimeRangeView (std::shared_ptr<MediaPlayer> mediaPlayer, double pointsPerSecond, int height)
    : player (std::move (mediaPlayer)), timeToPixel (pointsPerSecond > 0.0 ? pointsPerSecond : 1.0)
{
    setSize (juce::roundToInt (timeToPixel * windowSeconds), height);
    // A new clip brings its own stored range.
    observer.observe (player->audioClip(), [this] { synchronise(); });
    synchronise();
}

AudioTrackTimeRangeView::~AudioTrackTimeRangeView() = default;

double AudioTrackTimeRangeView::clampPosition (double value, double seconds, double pointsPerSecond) noexcept
{
    // A clip 10 s longer than the window at 20 points per second may move between -200 and 0. For
    // a clip shorter than the window this bound is positive, and the outer limit pins the position
    // to 0.
    const double lower = (windowSeconds - seconds) * pointsPerSecond;
    return std::min (std::max (value, lower), 0.0);
}

double AudioTrackTimeRangeView::clipSeconds() const
{
    const auto& clip = player->audioClip().get();
    return clip != nullptr ? clip->timeRange().maxDuration().seconds() : 0.0;
}

void AudioTrackTimeRangeView::synchronise()
{
    const auto& clip = player->audioClip().get();
    const double start = clip != nullptr ? clip->timeRange().range().start.seconds() : 0.0;
    // A stored start of 12 s at 20 points per second gives position -240 and offset 240; without a
    // clip both are 0.
    position = -(start * timeToPixel);
    offset = start * timeToPixel;
    repaint();
}

void AudioTrackTimeRangeView::setDragging (bool on)
{
    dragging = on;
    if (on)
        player->pause();
    else
        player->playAudioClip();
}

void AudioTrackTimeRangeView::setOffset (double x)
{
    offset = x;
    consoleLine ("OFFSET " + std::to_string (offset / timeToPixel));
    if (const auto& clip = player->audioClip().get())
    {
        auto range = clip->timeRange().range();
        // The start is cut to whole seconds: offset 250 at 20 points per second is 12.5 s and is
        // stored as 12.
        range.start = MediaTime { static_cast<std::int64_t> (std::trunc (offset / timeToPixel)), 1 };
        clip->timeRange().setRange (range);
    }
}

void AudioTrackTimeRangeView::dragChanged (double translation)
{
    // The translation counts from the mouse press, so it is added to the position held when the
    // drag began, not to the latest one. From -240, a translation of 40 gives -200, a start of 10
    // s.
    if (! startLocation.has_value())
        startLocation = position;
    if (! dragging)
        setDragging (true);
    position = clampPosition (translation + *startLocation, clipSeconds(), timeToPixel);
    setOffset (std::abs (position));
    repaint();
}

void AudioTrackTimeRangeView::dragEnded()
{
    startLocation.reset();
    // Playback has to be started again before the check below, or the seek would be skipped.
    setDragging (false);
    if (player->isPlaying())
        player->seek (offset / timeToPixel);
}

void AudioTrackTimeRangeView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto window = bounds.withSizeKeepingCentre (static_cast<float> (timeToPixel * windowSeconds), bounds.getHeight());
    juce::Path shade;
    shade.addRectangle (bounds);
    juce::Path opening;
    opening.addRoundedRectangle (window, cornerRadius);
    shade.addPath (opening);
    // Even-odd filling turns the overlapping opening into a hole, so only the area outside the
    // window is darkened.
    shade.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (shade);
    g.setColour (Theme::accent());
    g.strokePath (opening, juce::PathStrokeType (outlineWidth));
}

void AudioTrackTimeRangeView::mouseDown (const juce::MouseEvent&)
{
    startLocation.reset();
}

void AudioTrackTimeRangeView::mouseDrag (const juce::MouseEvent& event)
{
    // The threshold applies only until the drag starts; afterwards, moves back close to the press
    // point count too.
    if (! startLocation.has_value() && event.position.getDistanceFrom (event.mouseDownPosition) < static_cast<float> (minimumDragDistance))
        return;
    dragChanged (event.position.x - event.mouseDownPosition.x);
}

void AudioTrackTimeRangeView::mouseUp (const juce::MouseEvent&)
{
    // A plain click never set a start location, so it neither restarts nor seeks the player.
    if (startLocation.has_value())
        dragEnded();
}

} // namespace qv
