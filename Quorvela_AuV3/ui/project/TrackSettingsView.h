#pragma once

#include "platform/dispatch/Signal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class ButtonImageText;
class Track;

// The track menu's pop-over: "Custom Size" gives the track a render size of its own, chosen from
// the nine size presets under "Size"; "Custom Aspect" lets it keep an aspect ratio of its own,
// chosen from the eight under "Aspect"; "Background Render"; and "Delete Track", which asks the
// owner for its confirmation. The pickers show only while their switches are on; turning a
// switch off keeps what was chosen. A choice stores the whole size back into the track, its pixel
// size worked out anew. Message thread.
class TrackSettingsView final : public juce::Component
{
public:
    static constexpr int padding = 9;
    static constexpr int spacing = 12;
    static constexpr int rowHeight = 22;
    static constexpr int width = 230;

    TrackSettingsView (std::shared_ptr<Track> track, std::function<void()> showDelete);
    ~TrackSettingsView() override;

    juce::ToggleButton& customSize() noexcept { return customSizeToggle; }
    juce::ToggleButton& customAspect() noexcept { return customAspectToggle; }
    juce::ToggleButton& backgroundRender() noexcept { return backgroundToggle; }
    juce::ComboBox& sizePicker() noexcept { return sizes; }
    juce::ComboBox& aspectPicker() noexcept { return aspects; }
    ButtonImageText& deleteButton() noexcept { return *deleteTrack; }

    // The controls shown now, top to bottom.
    std::vector<juce::Component*> shownRows();

    void resized() override;

private:
    void update();

    std::shared_ptr<Track> track;
    std::function<void()> showDelete;
    juce::ToggleButton customSizeToggle { "Custom Size" };
    juce::Label sizeLabel { {}, "Size" };
    juce::ComboBox sizes;
    juce::ToggleButton customAspectToggle { "Custom Aspect" };
    juce::Label aspectLabel { {}, "Aspect" };
    juce::ComboBox aspects;
    juce::ToggleButton backgroundToggle { "Background Render" };
    std::unique_ptr<ButtonImageText> deleteTrack;
    std::vector<Subscription> watches;
};

} // namespace qv
