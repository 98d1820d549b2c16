// qv-gallery: shows every shared control in its states in a window, or paints them headless
// into a PNG with --screenshot OUT.png and exits.

#include "GalleryView.h"

#include "platform/juce/MainQueueBridge.h"
#include "ui/controls/QuorvelaLookAndFeel.h"
#include "ui/controls/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int galleryWidth = 1280;

struct Options
{
    std::optional<std::string> screenshot;
};

// Only --screenshot with a value after it is accepted. A trailing --screenshot fails the i + 1 <
// argc test and gives nullopt, as does any other argument. When the option is repeated, the last
// path wins.
std::optional<Options> parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--screenshot") == 0 && i + 1 < argc)
            options.screenshot = argv[++i];
        else
            return std::nullopt;
    }
    return options;
}

int writeScreenshot (const std::string& path)
{
    qv::gallery::GalleryView view;
    // The height is worked out for the fixed width, and at least 1 keeps the image below from
    // having no rows.
    view.setSize (galleryWidth, std::max (1, view.heightFor (galleryWidth)));

    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }

    // An absolute path replaces the working directory here, while a relative one is resolved
    // against it.
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str())));
    // FileOutputStream appends to a file that exists, so without this the new PNG would land
    // behind the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "qv-gallery: cannot write %s\n", path.c_str());
        return 1;
    }
    stream.flush();
    std::printf ("qv-gallery: wrote %s (%d x %d)\n", path.c_str(), image.getWidth(), image.getHeight());
    return 0;
}

class GalleryWindow : public juce::DocumentWindow
{
public:
    GalleryWindow()
        : juce::DocumentWindow ("Quorvela Controls", qv::Theme::windowBackground(), juce::DocumentWindow::allButtons)
    {
        auto viewport = std::make_unique<juce::Viewport>();
        gallery.setSize (galleryWidth, gallery.heightFor (galleryWidth));
        // False leaves ownership with this window, because the gallery is a member and the
        // viewport must not delete it.
        viewport->setViewedComponent (&gallery, false);
        viewport->setScrollBarsShown (true, false);
        // The scroll bar's thickness is added so that the gallery still shows its full 1280 pixels
        // beside it.
        viewport->setSize (galleryWidth + viewport->getScrollBarThickness(), 900);
        setContentOwned (viewport.release(), true);
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    // Only ends the loop: runDispatchLoop() in main then returns, and the window is destroyed as
    // its scope closes.
    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }

private:
    qv::gallery::GalleryView gallery;
};

} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    if (! options.has_value())
    {
        std::fprintf (stderr, "usage: qv-gallery [--screenshot OUT.png]\n");
        return 2;
    }

    // Declared before the other JUCE objects so that it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    qv::QuorvelaLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    int status = 0;
    if (options->screenshot.has_value())
        status = writeScreenshot (*options->screenshot);
    else
    {
        // Declared before the window, so it outlives it.
        qv::MainQueueBridge bridge;
        GalleryWindow window;
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    // The look is a local, so the default must stop pointing to it before it goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return status;
}
