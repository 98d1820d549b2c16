/*
 * Turns JUCE's visibility and window callbacks into one call per appearance, by comparing whether
 * the component shows now with what the last check stored.
 */
#include "ui/root/AppearanceWatcher.h"

namespace qv {

AppearanceWatcher::AppearanceWatcher (juce::Component& toWatch, std::function<void()> appeared)
    : juce::ComponentMovementWatcher (&toWatch),
      watched (toWatch),
      onAppearance (std::move (appeared))
{
}

void AppearanceWatcher::check()
{
    const bool nowShowing = watched.isShowing();
    const bool appeared = nowShowing && ! wasShowing;
    wasShowing = nowShowing;
    if (appeared && onAppearance)
        onAppearance();
}

} // namespace qv
