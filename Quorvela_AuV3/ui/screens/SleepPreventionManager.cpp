/*
 * Wraps an optional Hold so that repeated calls to preventSleep() or allowSleep() change nothing,
 * and the destructor gives back a hold still in place.
 */
#include "ui/screens/SleepPreventionManager.h"

#include "platform/Console.h"

#include <string>

namespace qv {

SleepPreventionManager::SleepPreventionManager (ScreenSaverInhibitor& inhibitor)
    : screenSaver (inhibitor)
{
}

SleepPreventionManager::~SleepPreventionManager()
{
    allowSleep();
}

void SleepPreventionManager::preventSleep()
{
    if (hold.has_value())
        return;

    hold.emplace (screenSaver);
    consoleLine ("Enable sleep prevention " + std::to_string (hold->id()));
}

void SleepPreventionManager::allowSleep()
{
    if (! hold.has_value())
        return;

    // Read before reset(), which destroys the hold that carries the id.
    const auto id = hold->id();
    hold.reset();
    consoleLine ("Disable sleep prevention " + std::to_string (id));
}

} // namespace qv
