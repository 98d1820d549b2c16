/*
 * Turns the mouse gestures on one range handle into either a value change or a popover. The three
 * mouse methods feed the draggable, which tells whether a drag is under way; a change is passed on
 * through onDragChange, and a release without a drag opens the popover. The open flag is set in
 * openPopover() and cleared when the popover's host is destroyed.
 */
#include "ui/controls/RangeHandlerView.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

namespace qv {

// The popover's content in the call-out box: tells the handle when the box goes away.
class RangeHandlerView::PopoverHost : public juce::Component
{
public:
    PopoverHost (std::unique_ptr<RangeAdjustValuePopover> content, RangeHandlerView& handle)
        : popover (std::move (content)), owner (&handle)
    {
        addAndMakeVisible (*popover);
        setSize (popover->getWidth(), popover->getHeight());
    }

    // The call-out box owns this host, so dismissing the box ends here. The safe pointer is null
    // if the handle was deleted first, and then there is nothing to tell.
    ~PopoverHost() override
    {
        if (owner != nullptr)
            owner->popoverClosed();
    }

    void resized() override { popover->setBounds (getLocalBounds()); }

    void parentHierarchyChanged() override
    {
        // The hierarchy can change several times, also before the box is on screen; the flag lets
        // popoverShown() run once, at the first change that finds the host showing.
        if (isShowing() && ! wasShown)
        {
            wasShown = true;
            popover->popoverShown();
        }
    }

private:
    std::unique_ptr<RangeAdjustValuePopover> popover;
    juce::Component::SafePointer<RangeHandlerView> owner;
    bool wasShown = false;
};

RangeHandlerView::RangeHandlerView (Binding<float> boundValue, std::string name, double offsetMod)
    : value (boundValue), handleName (std::move (name)), drag (std::move (boundValue), 0.0, offsetMod)
{
    setSize (hitWidth, height);
}

RangeHandlerView::~RangeHandlerView() = default;

std::unique_ptr<RangeAdjustValuePopover> RangeHandlerView::makePopover() const
{
    return std::make_unique<RangeAdjustValuePopover> (value, handleName);
}

void RangeHandlerView::openPopover()
{
    open = true;
    if (presentPopover)
        presentPopover (*this);
}

void RangeHandlerView::launchCallOut (RangeHandlerView& handle)
{
    // Returns at once and hands the host over to the box. With no parent component given, the
    // anchor area must be in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::make_unique<PopoverHost> (handle.makePopover(), handle),
                                            handle.getScreenBounds(), nullptr);
}

void RangeHandlerView::paint (juce::Graphics& g)
{
    const auto pill = getLocalBounds().toFloat().withSizeKeepingCentre (pillWidth, static_cast<float> (height));
    g.setColour (Theme::accent());
    g.fillPath (layout::roundedRectangle (pill, pillRadius));
}

void RangeHandlerView::mouseDown (const juce::MouseEvent& event)
{
    drag.mouseDown (event);
}

void RangeHandlerView::mouseDrag (const juce::MouseEvent& event)
{
    if (drag.dragChanged (event.position - event.mouseDownPosition) && onDragChange)
        onDragChange();
}

void RangeHandlerView::mouseUp (const juce::MouseEvent& event)
{
    // Read before the release is passed on, so that it describes the gesture now ending.
    const bool wasDrag = drag.isDragging();
    drag.mouseUp (event);
    if (! wasDrag)
        openPopover();
}

} // namespace qv
