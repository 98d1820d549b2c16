#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/HorizontalDraggable.h"
#include "ui/controls/RangeAdjustValuePopover.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {

// One handle of a range bar: an accent pill 8 x 32 (corner radius 6) centred in a 16 x 32 hit
// area. Dragging it sideways moves its value by the travel / the bar's width (clamped to 0..1);
// a click without movement opens the typed-entry popover. The bar places it and is told of each
// drag change. Message thread.
class RangeHandlerView : public juce::Component
{
public:
    static constexpr int hitWidth = 16;
    static constexpr int height = 32;
    static constexpr float pillWidth = 8.0f;
    static constexpr float pillRadius = 6.0f;

    // offsetMod is the handle's shift from its value's position in the bar: -16 for "Min", +8 for "Max".
    RangeHandlerView (Binding<float> value, std::string name, double offsetMod);
    ~RangeHandlerView() override;

    const std::string& name() const noexcept { return handleName; }
    bool isOpen() const noexcept { return open; }
    HorizontalDraggable& draggable() noexcept { return drag; }

    // Run after each change of the value by a drag.
    std::function<void()> onDragChange;

    // The popover's content for this handle, as opening it shows it.
    std::unique_ptr<RangeAdjustValuePopover> makePopover() const;
    // A click: marks the handle open and presents its popover.
    void openPopover();
    // How the popover is presented; by default in a call-out box anchored to the handle, which
    // needs a desktop.
    std::function<void (RangeHandlerView&)> presentPopover = launchCallOut;
    static void launchCallOut (RangeHandlerView& handle);
    // The popover was dismissed.
    void popoverClosed() noexcept { open = false; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    class PopoverHost;

    Binding<float> value;
    std::string handleName;
    HorizontalDraggable drag;
    bool open = false;
};

} // namespace qv
