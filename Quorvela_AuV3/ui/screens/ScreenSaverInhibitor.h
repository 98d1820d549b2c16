#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace qv {

// Counts who needs the screen saver kept off. The desktop has one switch for the whole process,
// shared by every plug-in instance in it: the first hold turns the screen saver off and only
// the release of the last one turns it back on, so one instance closing its last screen leaves
// another's showing. Message thread.
class ScreenSaverInhibitor
{
public:
    // Turns the screen saver off (false) or back on (true).
    using ScreenSaverSwitch = std::function<void (bool enabled)>;

    explicit ScreenSaverInhibitor (ScreenSaverSwitch screenSaverSwitch);

    ScreenSaverInhibitor (const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator= (const ScreenSaverInhibitor&) = delete;

    // The process's inhibitor, over the desktop's screen-saver switch. Never destroyed, so a
    // hold released late in the process's exit still finds it.
    static ScreenSaverInhibitor& process();

    // One holder: keeps the screen saver off from its construction to its destruction.
    class Hold
    {
    public:
        explicit Hold (ScreenSaverInhibitor& inhibitor);
        ~Hold();

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;

        // Non-zero, new for every hold of its inhibitor.
        std::uint32_t id() const noexcept { return identity; }

    private:
        ScreenSaverInhibitor& owner;
        std::uint32_t identity;
    };

    // Holds alive now.
    int holders() const;

private:
    std::uint32_t acquire();
    void release();

    ScreenSaverSwitch setScreenSaverEnabled;
    mutable std::mutex mutex;
    int count = 0;
    std::uint32_t lastId = 0;
};

} // namespace qv
