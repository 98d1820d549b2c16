#include "plugin/host/DisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace qv {

namespace {

constexpr const char* needsDisplay = "Quorvela needs a display (X11) to open its window: ";

} // namespace

std::optional<std::string> missingDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == '\0')
        return std::string (needsDisplay) + "DISPLAY is not set.";

    // Opened and closed again at once: JUCE opens its own connection when it starts.
    const std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (name), &XCloseDisplay);
    if (display == nullptr)
        return std::string (needsDisplay) + "the display \"" + name + "\" cannot be opened.";
    return std::nullopt;
}

} // namespace qv
