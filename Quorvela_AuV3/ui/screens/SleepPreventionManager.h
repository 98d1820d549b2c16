#pragma once

#include "ui/screens/ScreenSaverInhibitor.h"

#include <cstdint>
#include <optional>

namespace qv {

// Keeps the screen saver and display sleep away while held, as one holder of the process's
// inhibitor (tests give an inhibitor of their own). Message thread.
class SleepPreventionManager
{
public:
    explicit SleepPreventionManager (ScreenSaverInhibitor& inhibitor = ScreenSaverInhibitor::process());
    // Releases a held inhibition.
    virtual ~SleepPreventionManager();

    SleepPreventionManager (const SleepPreventionManager&) = delete;
    SleepPreventionManager& operator= (const SleepPreventionManager&) = delete;

    // When none is held: holds, takes the hold's id and prints "Enable sleep prevention <id>".
    void preventSleep();
    // When one is held: releases it, prints "Disable sleep prevention <id>" and clears the id.
    void allowSleep();

    // 0 while none is held.
    std::uint32_t assertionID() const noexcept { return hold.has_value() ? hold->id() : 0; }

private:
    ScreenSaverInhibitor& screenSaver;
    std::optional<ScreenSaverInhibitor::Hold> hold;
};

} // namespace qv
