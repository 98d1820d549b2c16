#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace qv {

class MediaPlayer;

// Which 30-second stretch of the project's audio clip plays: a strip darkened but for a window
// 30 seconds wide in its middle, under which a sideways drag pulls the clip. The clip's range
// starts at the whole second under the window's left edge, written on every step of the drag;
// playback pauses for the drag and plays the clip again when it ends (moved to the exact offset
// when the player is still playing then). The clip never moves right of its start, nor so far
// left that less than 30 seconds of it fill the window. Without a clip it still draws and drags,
// always at 0. Message thread.
class AudioTrackTimeRangeView final : public juce::Component
{
public:
    static constexpr double windowSeconds = 30.0;
    static constexpr float cornerRadius = 8.0f;
    static constexpr float outlineWidth = 3.0f;
    static constexpr int minimumDragDistance = 1;

    // timeToPixel is in points per second and must be above 0.
    AudioTrackTimeRangeView (std::shared_ptr<MediaPlayer> mediaPlayer, double timeToPixel, int height);
    ~AudioTrackTimeRangeView() override;

    // Where a position lands: never right of 0, never left of (30 - the clip's length) points per
    // second.
    static double clampPosition (double position, double clipSeconds, double timeToPixel) noexcept;

    double xPosition() const noexcept { return position; }
    double offsetX() const noexcept { return offset; }
    bool isDragging() const noexcept { return dragging; }

    // The drag, as the mouse gives it: the horizontal translation since the press.
    void dragChanged (double translation);
    void dragEnded();
    // Takes the positions from the clip's stored range start.
    void synchronise();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void setDragging (bool on);
    void setOffset (double x);
    double clipSeconds() const;

    std::shared_ptr<MediaPlayer> player;
    double timeToPixel;
    double position = 0.0;
    double offset = 0.0;
    bool dragging = false;
    std::optional<double> startLocation;
    ModelObserver observer { *this };
};

} // namespace qv
