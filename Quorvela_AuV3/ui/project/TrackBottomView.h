#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class DropDownMenu;
class ISFMixer;
class MixerBlendModeView;
class Track;

// The bottom strip of a track's editor card, items aligned at their feet: the "Blend Mode" menu of
// a mixer and the "UI Color" menu of the track's ten colour tags by raw value, red to pink, which
// sets the track's colour. Follows the track. Message thread.
class TrackBottomView final : public juce::Component
{
public:
    static constexpr int spacing = 8;

    TrackBottomView (std::shared_ptr<ISFMixer> mixer, std::shared_ptr<Track> track);
    ~TrackBottomView() override;

    MixerBlendModeView& blendMode() const noexcept { return *blend; }
    DropDownMenu& colorMenu() const noexcept { return *colors; }

    void resized() override;

private:
    void update();

    std::shared_ptr<Track> track;
    std::unique_ptr<MixerBlendModeView> blend;
    std::unique_ptr<DropDownMenu> colors;
    ModelObserver observer { *this };
};

} // namespace qv
