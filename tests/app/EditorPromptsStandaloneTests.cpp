// The standalone app as a child process on the display: closing its window as a window manager
// does (the WM_DELETE_WINDOW message) ends it at once when nothing is unsaved, and asks first
// when something is; the prompt is answered with the keys the person would press.
#include "EditorPromptsSupport.h"

#include "support/ChildProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

#ifdef QV_STANDALONE_APP

using namespace test::prompts;

constexpr auto generous = std::chrono::seconds (60);

// Counts the times the text occurs in the string.
int occurrences (const std::string& text, const std::string& part)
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

// A connection of the test's own to the display, to find the app's window and send it what a
// window manager and a keyboard send.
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

class StandaloneCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! display.connected())
            GTEST_SKIP() << "the app needs an X display";
        package = ownCopyOfTheExample (home);
    }

    std::vector<std::string> appOn (const std::filesystem::path& project) const
    {
        return { test::buildPath (QV_STANDALONE_APP).string(), project.string() };
    }

    testing::TemporaryHome home;
    DisplayConnection display;
    std::filesystem::path package;
};

TEST_F (StandaloneCloseTest, ClosingTheWindowOfSavedWorkEndsTheAppAtOnce)
{
    ChildApp app (appOn (package));
    ASSERT_TRUE (app.started);
    const auto window = display.waitForWindow ("Quorvela", app.processId());
    ASSERT_TRUE (window.has_value()) << app.console();
    // The window can show before the package is open; the autosave timer starts once it is.
    ASSERT_TRUE (app.waitForConsole ("Timer started.")) << app.console();

    display.askToClose (*window);
    EXPECT_TRUE (app.endsWithin (generous)) << app.console();
    EXPECT_TRUE (app.endedCleanly()) << app.console();
    EXPECT_EQ (occurrences (app.console(), "Differences found:"), 0);
    EXPECT_EQ (storedFirstTrackName (package), "Plasma");
}

TEST_F (StandaloneCloseTest, ClosingTheWindowWithUnsavedWorkAsksEscapeKeepsItAndReturnSavesAndEnds)
{
    ChildApp app (appOn (package));
    ASSERT_TRUE (app.started);
    const auto window = display.waitForWindow ("Quorvela", app.processId());
    ASSERT_TRUE (window.has_value()) << app.console();
    // The window can show before the package is open; the autosave timer starts once it is.
    ASSERT_TRUE (app.waitForConsole ("Timer started.")) << app.console();

    // The package changes on disk under the open project: the open work is now unsaved.
    auto record = packageRecord (package);
    record["tracks"][0]["name"] = "Changed elsewhere";
    writeText (package / "project", record.dump());

    display.askToClose (*window);
    ASSERT_TRUE (app.waitForConsole ("Differences found:")) << app.console();
    EXPECT_TRUE (app.running()) << "the app asks instead of ending";

    // Escape cancels: the app stays, and the next close asks again.
    display.pressKey (*window, XK_Escape);
    display.askToClose (*window);
    ASSERT_TRUE (app.waitForConsole ("Differences found:", 2)) << app.console();
    EXPECT_TRUE (app.running());
    EXPECT_EQ (storedFirstTrackName (package), "Changed elsewhere") << "nothing was written yet";

    // Return saves the open work over the package, then the app ends.
    display.pressKey (*window, XK_Return);
    EXPECT_TRUE (app.endsWithin (generous)) << app.console();
    EXPECT_TRUE (app.endedCleanly()) << app.console();
    EXPECT_EQ (occurrences (app.console(), "Wrote project"), 1) << app.console();
    EXPECT_EQ (storedFirstTrackName (package), "Plasma");
}

#endif

} // namespace
} // namespace qv
