#include "ui/screens/SleepPreventionManager.h"

#include "platform/Console.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

namespace qv {

SleepPreventionManager::SleepPreventionManager()
    : SleepPreventionManager ([] (bool enabled) { juce::Desktop::getInstance().setScreenSaverEnabled (enabled); })
{
}

SleepPreventionManager::SleepPreventionManager (ScreenSaverSwitch screenSaverSwitch)
    : setScreenSaverEnabled (std::move (screenSaverSwitch))
{
}

SleepPreventionManager::~SleepPreventionManager()
{
    allowSleep();
}

void SleepPreventionManager::preventSleep()
{
    if (assertion != 0)
        return;

    setScreenSaverEnabled (false);
    // Ids count up over the manager's life and skip 0, which means none held.
    if (++lastAssertion == 0)
        ++lastAssertion;
    assertion = lastAssertion;
    consoleLine ("Enable sleep prevention " + std::to_string (assertion));
}

void SleepPreventionManager::allowSleep()
{
    if (assertion == 0)
        return;

    setScreenSaverEnabled (true);
    consoleLine ("Disable sleep prevention " + std::to_string (assertion));
    assertion = 0;
}

} // namespace qv
