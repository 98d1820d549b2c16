#include "BareServerAtoms.h"

// Xlib's macros clash with JUCE's and GoogleTest's names, so it stays in this file alone.
#include <X11/Xlib.h>

#include <initializer_list>

namespace qv::test {

BareServerAtoms::BareServerAtoms()
{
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

BareServerAtoms::~BareServerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

} // namespace qv::test
