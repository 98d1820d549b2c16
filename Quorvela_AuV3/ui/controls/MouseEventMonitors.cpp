#include "ui/controls/MouseEventMonitors.h"

#include "plugin/state/MouseManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace qv {
namespace {

// Listens to the whole desktop for as long as it lives.
class DesktopMonitor : public MouseManager::EventMonitor, protected juce::MouseListener
{
public:
    explicit DesktopMonitor (MouseManager& mouseManager) : manager (mouseManager)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    }

    ~DesktopMonitor() override
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    }

protected:
    MouseManager& manager;
};

// Each left-button drag's vertical movement since the source's last press or drag event, in
// screen points; JUCE keeps counting past the screen's edges while a hold hides the pointer.
class DragMonitor final : public DesktopMonitor
{
public:
    using DesktopMonitor::DesktopMonitor;

private:
    void mouseDown (const juce::MouseEvent& event) override
    {
        lastY[event.source.getIndex()] = event.getScreenPosition().y;
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! event.mods.isLeftButtonDown())
            return;
        const auto y = event.getScreenPosition().y;
        auto [entry, isNew] = lastY.try_emplace (event.source.getIndex(), y);
        manager.handleDrag (isNew ? 0.0 : static_cast<double> (y - entry->second));
        entry->second = y;
    }

    std::map<int, float> lastY;
};

class UpMonitor final : public DesktopMonitor
{
public:
    using DesktopMonitor::DesktopMonitor;

private:
    void mouseUp (const juce::MouseEvent& event) override
    {
        // The event carries the buttons as they were before the release.
        if (event.mods.isLeftButtonDown())
            manager.handleMouseUp();
    }

    void mouseMove (const juce::MouseEvent&) override
    {
        if (manager.isPressed())
            manager.handleMouseUp();
    }
};

} // namespace

void MouseEventMonitors::install (MouseManager& manager)
{
    // The old ones go before the new ones listen, so no event reaches two of a kind.
    manager.removeMonitors();
    manager.setMonitors (std::make_unique<DragMonitor> (manager), std::make_unique<UpMonitor> (manager));
}

} // namespace qv
