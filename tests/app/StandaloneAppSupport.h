#pragma once

// The standalone app as a child process on the display, and the test's own connection to that
// display: finding the app's window, sending it what a window manager and a keyboard send, and
// taking a screenshot of it.
#include "support/ChildProcess.h"

#include <juce_graphics/juce_graphics.h>

// After JUCE: X11's macros would otherwise rename what JUCE declares.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::test::standalone {

inline constexpr auto generous = std::chrono::seconds (60);

// Counts the times the text occurs in the string.
inline int occurrences (const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++count;
    return count;
}

// The app as a child process whose console lines the test reads; killed when the test leaves it
// running.
class ChildApp : public testing::ChildProcess
{
public:
    explicit ChildApp (std::vector<std::string> arguments) : ChildProcess (std::move (arguments), Console::captured) {}

    // Waits until the app has printed the text that many times, or has ended; whether it has.
    bool waitForConsole (const std::string& text, int times = 1, std::chrono::milliseconds timeout = generous)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            if (occurrences (console(), text) >= times)
                return true;
            if (! running() || std::chrono::steady_clock::now() > end)
                return occurrences (console(), text) >= times;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }
};

// A connection of the test's own to the display, to find the app's window, send it what a window
// manager and a keyboard send, and take a screenshot of it.
class DisplayConnection
{
public:
    DisplayConnection() : display (XOpenDisplay (nullptr)) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    DisplayConnection (const DisplayConnection&) = delete;
    DisplayConnection& operator= (const DisplayConnection&) = delete;

    bool connected() const noexcept { return display != nullptr; }

    // The mapped top-level window with that title that the process shows, once it shows: other
    // tests' apps on the same display show windows of the same title.
    std::optional<Window> waitForWindow (const std::string& title, pid_t owner, std::chrono::milliseconds timeout = generous)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end)
        {
            if (const auto found = findWindow (title, owner))
                return found;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return std::nullopt;
    }

    // The message a window manager sends when the person clicks the window's close button.
    void askToClose (Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    // A key pressed and released over the window.
    void pressKey (Window window, KeySym symbol)
    {
        for (const int type : { KeyPress, KeyRelease })
        {
            XEvent event {};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow (display);
            event.xkey.subwindow = None;
            event.xkey.time = CurrentTime;
            event.xkey.x = event.xkey.y = 10;
            event.xkey.x_root = event.xkey.y_root = 10;
            event.xkey.state = 0;
            event.xkey.keycode = XKeysymToKeycode (display, symbol);
            event.xkey.same_screen = True;
            XSendEvent (display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        XFlush (display);
    }

    // The window's place on the screen and its size.
    juce::Rectangle<int> screenBounds (Window window)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0)
            return {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        return { x, y, attributes.width, attributes.height };
    }

    // The windows inside the window, at any depth, each as its place in the window.
    std::vector<juce::Rectangle<int>> innerWindows (Window window)
    {
        std::vector<juce::Rectangle<int>> found;
        const auto origin = screenBounds (window).getPosition();
        std::vector<Window> pending { window };
        while (! pending.empty())
        {
            const auto each = pending.back();
            pending.pop_back();
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, each, &root, &parent, &children, &count) == 0)
                continue;
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes {};
                if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found.push_back (screenBounds (children[i]) - origin);
                pending.push_back (children[i]);
            }
            if (children != nullptr)
                XFree (children);
        }
        return found;
    }

    // What the screen shows in the window's place, as a person's screenshot takes it: read from
    // the root window, so the windows inside and whatever GL drew are in the picture.
    juce::Image screenshot (Window window)
    {
        const auto area = screenBounds (window);
        juce::Image image (juce::Image::RGB, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true);
        XImage* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                                  static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return {};
        const auto channel = [] (unsigned long pixel, unsigned long mask)
        {
            if (mask == 0)
                return std::uint8_t { 0 };
            int shift = 0;
            while (((mask >> shift) & 1u) == 0)
                ++shift;
            const auto top = mask >> shift;
            return static_cast<std::uint8_t> (((pixel >> shift) & top) * 255u / top);
        };
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                image.setPixelAt (x, y, juce::Colour (channel (pixel, shot->red_mask), channel (pixel, shot->green_mask),
                                                      channel (pixel, shot->blue_mask)));
            }
        XDestroyImage (shot);
        return image;
    }

private:
    // The window's title as JUCE sets it: WM_NAME, in UTF-8.
    std::string titleOf (Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &items, &remaining,
                                &data) == Success
            && data != nullptr)
        {
            if (format == 8)
                title.assign (reinterpret_cast<const char*> (data), items);
            XFree (data);
        }
        return title;
    }

    // The process that shows the window, as it says in _NET_WM_PID; none when it does not say.
    std::optional<pid_t> ownerOf (Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::optional<pid_t> owner;
        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                                &format, &items, &remaining, &data) == Success
            && data != nullptr)
        {
            if (format == 32 && items == 1)
                owner = static_cast<pid_t> (*reinterpret_cast<const unsigned long*> (data));
            XFree (data);
        }
        return owner;
    }

    std::optional<Window> findWindow (const std::string& title, pid_t owner)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return std::nullopt;
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && ! found.has_value(); ++i)
        {
            XWindowAttributes attributes {};
            if (titleOf (children[i]) == title && ownerOf (children[i]) == owner && XGetWindowAttributes (display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                found = children[i];
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }

    ::Display* display;
};

} // namespace qv::test::standalone
