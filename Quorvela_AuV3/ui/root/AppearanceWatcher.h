#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv {

// Calls back each time a component comes on screen: it and every parent visible, inside a
// window that shows. Hidden again (it, a parent or its window hidden, or taken out of its
// parent), it calls back once more on the next appearance. A member of the component; message
// thread.
class AppearanceWatcher final : private juce::ComponentMovementWatcher
{
public:
    AppearanceWatcher (juce::Component& toWatch, std::function<void()> appeared);

    // Whether the component showed when last looked at.
    bool showing() const noexcept { return wasShowing; }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { check(); }
    void componentVisibilityChanged() override { check(); }
    void check();

    juce::Component& watched;
    std::function<void()> onAppearance;
    bool wasShowing = false;
};

} // namespace qv
