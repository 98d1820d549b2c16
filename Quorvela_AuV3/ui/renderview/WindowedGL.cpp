#include "ui/renderview/WindowedGL.h"

#include "platform/Console.h"
#include "platform/gl/GLError.h"
#include "platform/gl/GLPlatform.h"
#include "platform/gl/GLXSharedContext.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

namespace qv {

namespace {

// Whether the process's platform was made on the windowed context: as process-wide as the
// platform it describes.
std::mutex installMutex;
bool windowed = false;

void* juceDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

} // namespace

bool installWindowedGLIfPossible()
{
    const std::lock_guard lock (installMutex);
    if (windowed || GLPlatform::isCreated())
        return windowed;

    auto* display = juceDisplay();
    if (display == nullptr)
        return false;

    try
    {
        GLPlatform::install (std::make_unique<GLXSharedContext> (display));
        // Made now, on the views' display and before any view asks for it.
        GLPlatform::shared();
        windowed = true;
    }
    catch (const GLError& error)
    {
        // A refused windowed context leaves the platform to the headless one on first use.
        consoleLine (std::string ("[GL] No windowed OpenGL context, rendering headless: ") + error.what());
    }
    return windowed;
}

} // namespace qv
