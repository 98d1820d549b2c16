#include "ui/controls/WindowKeyListener.h"

namespace qv {

WindowKeyListener::WindowKeyListener (juce::Component& component, Handler keyHandler)
    : owner (component), handler (std::move (keyHandler))
{
}

WindowKeyListener::~WindowKeyListener()
{
    update (false);
}

void WindowKeyListener::update (bool listen)
{
    juce::Component* wanted = listen ? owner.getTopLevelComponent() : nullptr;
    // A component without parents is its own top level: it hears its own keys already.
    if (wanted == &owner)
        wanted = nullptr;
    if (wanted == listeningTo.getComponent())
        return;
    if (listeningTo != nullptr)
        listeningTo->removeKeyListener (this);
    listeningTo = wanted;
    if (listeningTo != nullptr)
        listeningTo->addKeyListener (this);
}

bool WindowKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handler != nullptr && handler (key);
}

} // namespace qv
