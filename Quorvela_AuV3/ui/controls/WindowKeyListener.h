#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv {

// Hears the key presses that reach a component's top-level component, wherever the keyboard
// focus is in that window, while the component wants them: key commands of views that need no
// focus of their own. Detaches when told to, when the component moves to another window and when
// it is destroyed. A member of the component; message thread.
class WindowKeyListener final : private juce::KeyListener
{
public:
    // Returns whether it used the key press.
    using Handler = std::function<bool (const juce::KeyPress&)>;

    WindowKeyListener (juce::Component& owner, Handler handler);
    ~WindowKeyListener() override;

    WindowKeyListener (const WindowKeyListener&) = delete;
    WindowKeyListener& operator= (const WindowKeyListener&) = delete;

    // Listens at the owner's current top-level component while listen is true, nowhere otherwise.
    // Call it again whenever the owner's parents or the condition change.
    void update (bool listen);

    // The component listened at; none while off.
    const juce::Component* target() const noexcept { return listeningTo.getComponent(); }

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    juce::Component& owner;
    Handler handler;
    juce::Component::SafePointer<juce::Component> listeningTo;
};

} // namespace qv
