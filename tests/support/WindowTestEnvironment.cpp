#include "support/WindowTestEnvironment.h"

// Xlib's macros clash with JUCE's names, so it stays in this file alone.
#include <X11/Xlib.h>

namespace qv::test {

namespace {

// Test programs share one X server and run at once: a window of another program can vanish while
// JUCE asks about it (the focus owner, during toFront), and Xlib's default handler would end this
// process for that. The plug-in's hosts and the standalone app install handlers of their own.
// Silent, because the tests read the console lines the program prints.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    XSetErrorHandler (ignoreXError);

    auto* opened = XOpenDisplay (nullptr);
    if (opened == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN" })
        XInternAtom (opened, name, False);
    XSync (opened, False);
    display = opened;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

} // namespace qv::test
