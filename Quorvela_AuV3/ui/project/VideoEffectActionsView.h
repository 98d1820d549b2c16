#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ModelObserver.h"
#include "ui/project/VideoEffectAction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {

class ButtonImage;
class ButtonImagePlain;

// The top bar content of a chain item's card, left to right: the power switch ("power" while on,
// "circle.slash" while off), the item's name (at most 120 wide, cut with an ellipsis), and at the
// right edge the settings switch (lit in settings mode) and the lock switch ("lock.fill" for a
// locked item, which it asks to unlock, "lock.open.fill" otherwise, which it asks to lock; absent
// with the lock disabled). Folded, only the power switch shows. Repaints only when what it shows
// changes. Message thread.
class VideoEffectActionsView final : public juce::Component
{
public:
    static constexpr int titleWidth = 120;
    static constexpr int spacing = 6;
    static constexpr int switchSize = 16;

    // What the bar shows besides its two bound switches; equal looks draw alike.
    struct Look
    {
        std::string title;
        bool isActive = false;
        bool isFolded = false;
        bool lockDisabled = false;
        bool isLocked = false;

        bool operator== (const Look&) const = default;
    };

    VideoEffectActionsView (Binding<bool> viewSettings, Binding<bool> isEnabled, Look look,
                            std::function<void (VideoEffectAction)> onAction);
    ~VideoEffectActionsView() override;

    // Returns whether anything changed.
    bool setLook (Look newLook);
    const Look& look() const noexcept { return current; }

    ButtonImagePlain& powerSwitch() const noexcept { return *power; }
    ButtonImage& settingsSwitch() const noexcept { return *settings; }
    // Null while the lock is disabled or the bar folded.
    ButtonImagePlain* lockSwitch() const noexcept;
    // The title as drawn, in the bar's coordinates; empty while folded.
    juce::Rectangle<int> titleBounds() const;
    // The width the bar's content asks for.
    int idealWidth() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void update();

    Binding<bool> viewSettings;
    Binding<bool> isEnabled;
    Look current;
    std::function<void (VideoEffectAction)> onAction;
    std::unique_ptr<ButtonImagePlain> power;
    std::unique_ptr<ButtonImage> settings;
    std::unique_ptr<ButtonImagePlain> lock;
    ModelObserver observer { *this };
};

} // namespace qv
