#pragma once

#include "ui/controls/WindowKeyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qv {

// A pop-over attached to an anchor: its content in a call-out box on the anchor's top-level
// component, the arrow pointing at the anchor. It closes when its owner says so, and by itself
// on Escape or when the mouse goes down outside both the box and the anchor, telling its owner
// then. Owns the content while shown; a member of the anchor's owner; message thread.
class Popover final : private juce::MouseListener
{
public:
    // onDismissed runs when the pop-over closes by itself, not when the owner closes it.
    Popover (juce::Component& anchor, std::function<void()> onDismissed);
    ~Popover() override;

    Popover (const Popover&) = delete;
    Popover& operator= (const Popover&) = delete;

    void show (std::unique_ptr<juce::Component> content);
    void close();

    bool isOpen() const noexcept { return box != nullptr; }
    // The content while open; null otherwise.
    juce::Component* content() const noexcept { return shown.get(); }
    juce::CallOutBox* callOut() const noexcept { return box.get(); }

private:
    void mouseDown (const juce::MouseEvent& event) override;
    void dismiss();

    juce::Component& anchor;
    std::function<void()> onDismissed;
    std::unique_ptr<juce::Component> shown;
    std::unique_ptr<juce::CallOutBox> box;
    WindowKeyListener keys;
};

} // namespace qv
