#pragma once

#include <cstdint>
#include <functional>

namespace qv {

// Keeps the screen saver and display sleep away while held. The default inhibits through the
// desktop's screen-saver switch; tests give their own. Message thread.
class SleepPreventionManager
{
public:
    // Turns the screen saver off (false) or back on (true).
    using ScreenSaverSwitch = std::function<void (bool enabled)>;

    SleepPreventionManager();
    explicit SleepPreventionManager (ScreenSaverSwitch screenSaverSwitch);
    // Releases a held inhibition.
    virtual ~SleepPreventionManager();

    // When none is held: inhibits, takes a new non-zero id and prints "Enable sleep prevention <id>".
    void preventSleep();
    // When one is held: releases it, prints "Disable sleep prevention <id>" and clears the id.
    void allowSleep();

    // 0 while none is held.
    std::uint32_t assertionID() const noexcept { return assertion; }

private:
    ScreenSaverSwitch setScreenSaverEnabled;
    std::uint32_t assertion = 0;
    std::uint32_t lastAssertion = 0;
};

} // namespace qv
