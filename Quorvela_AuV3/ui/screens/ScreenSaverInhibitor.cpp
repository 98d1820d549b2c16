/*
 * Keeps a count of holds under a mutex and works the switch only when the count leaves zero or
 * returns to it. A Hold acquires in its constructor and releases in its destructor through a plain
 * reference, so it must not outlive its inhibitor.
 */
#include "ui/screens/ScreenSaverInhibitor.h"

#include "platform/NoDestructor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace qv {

ScreenSaverInhibitor::ScreenSaverInhibitor (ScreenSaverSwitch screenSaverSwitch)
    : setScreenSaverEnabled (std::move (screenSaverSwitch))
{
}

ScreenSaverInhibitor& ScreenSaverInhibitor::process()
{
    static NoDestructor<ScreenSaverInhibitor> inhibitor ([]
    {
        return ScreenSaverInhibitor ([] (bool enabled) { juce::Desktop::setScreenSaverEnabled (enabled); });
    });
    return inhibitor.get();
}

int ScreenSaverInhibitor::holders() const
{
    const std::lock_guard lock (mutex);
    return count;
}

std::uint32_t ScreenSaverInhibitor::acquire()
{
    const std::lock_guard lock (mutex);
    // With two holds the count goes 0, 1, 2 and back to 0: the switch is called with false at the
    // first step up and with true at the last step down.
    if (count++ == 0)
        setScreenSaverEnabled (false);
    // Ids count up over the inhibitor's life and skip 0, which stands for none held.
    if (++lastId == 0)
        ++lastId;
    return lastId;
}

void ScreenSaverInhibitor::release()
{
    const std::lock_guard lock (mutex);
    if (--count == 0)
        setScreenSaverEnabled (true);
}

ScreenSaverInhibitor::Hold::Hold (ScreenSaverInhibitor& inhibitor)
    : owner (inhibitor),
      identity (inhibitor.acquire())
{
}

ScreenSaverInhibitor::Hold::~Hold()
{
    owner.release();
}

} // namespace qv
