/*
 * Draws a line of text or a set of filled outlines into an off-screen JUCE image and returns it as
 * straight RGBA. Both drawing methods refuse sizes that drawable rejects, paint on a software
 * image and hand it to toDecoded. They need JUCE to be set up, which JucePainterScope does: the
 * shared scope starts JUCE, installs a JucePainter when no painter is there, and undoes both when
 * its last holder lets go.
 */
#include "platform/juce/JucePainter.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

namespace {

// Larger pictures than this are refused rather than allocated.
constexpr int maxSide = 16384;

// A picture at the limit on both sides takes 16384 * 16384 * 4 bytes, 1 GiB, and as much again in
// the decoded copy.
bool drawable (int width, int height) noexcept
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide;
}

// The picture's pixels as straight (not premultiplied) RGBA, rows from the top.
DecodedImage toDecoded (const juce::Image& image)
{
    DecodedImage decoded;
    decoded.width = image.getWidth();
    decoded.height = image.getHeight();
    decoded.rgba.resize (static_cast<std::size_t> (decoded.width) * static_cast<std::size_t> (decoded.height) * 4);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    auto* out = decoded.rgba.data();
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x)
        {
            // Reading through PixelARGB relies on the image being juce::Image::ARGB, as both
            // callers make it. The pixel is copied, so unpremultiply leaves the read-only image as
            // it is.
            auto pixel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            pixel.unpremultiply();
            *out++ = pixel.getRed();
            *out++ = pixel.getGreen();
            *out++ = pixel.getBlue();
            *out++ = pixel.getAlpha();
        }
    return decoded;
}

// The named font when the machine has it, the default sans-serif otherwise.
juce::String availableTypeface (std::string_view fontName)
{
    // Plain strings, so that nothing of JUCE's outlives its shutdown at the end of the program.
    static std::once_flag scanned;
    static std::vector<std::string> names;
    std::call_once (scanned, [] {
        for (const auto& name : juce::Font::findAllTypefaceNames())
            names.push_back (name.toStdString());
    });
    const auto wanted = juce::String::fromUTF8 (fontName.data(), static_cast<int> (fontName.size()));
    for (const auto& name : names)
        if (wanted.equalsIgnoreCase (juce::String (name)))
            return juce::String (name);
    return juce::Font::getDefaultSansSerifFontName();
}

} // namespace

std::optional<DecodedImage> JucePainter::drawTextLine (std::string_view text, std::string_view fontName, int width,
                                                       int height)
{
    if (! drawable (width, height))
        return std::nullopt;

    const auto line = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    juce::Font font (availableTypeface (fontName), static_cast<float> (largestTextSize), juce::Font::plain);
    // The line was measured at the largest size; fittedTextSize picks the size to draw at from
    // those measures and the picture's sides.
    const auto size = fittedTextSize (font.getStringWidthFloat (line), font.getHeight(), width, height);
    font.setHeight (static_cast<float> (size));

    // Cleared to transparent, since only the glyphs are painted: the text is white and its
    // coverage ends up in the alpha.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        const auto margin = static_cast<float> (textMargin);
        const juce::Rectangle<float> room (margin, margin, static_cast<float> (width) - 2.0f * margin,
                                           static_cast<float> (height) - 2.0f * margin);
        // A picture no larger than two margins on a side leaves no room and comes back fully
        // transparent.
        if (! room.isEmpty())
            g.drawText (line, room, juce::Justification::centred, true);
    }
    return toDecoded (image);
}

std::optional<DecodedImage> JucePainter::fillOutlines (const std::vector<PaintOutline>& outlines, int width, int height,
                                                       bool inverted)
{
    if (! drawable (width, height))
        return std::nullopt;

    juce::Path path;
    // With non-zero winding, overlapping outlines of the same direction stay filled, and an inner
    // outline cuts a hole only when it runs the opposite way round.
    path.setUsingNonZeroWinding (true);
    for (const auto& outline : outlines)
    {
        if (outline.empty())
            continue;
        path.startNewSubPath (static_cast<float> (outline.front().x), static_cast<float> (outline.front().y));
        for (std::size_t i = 1; i < outline.size(); ++i)
            path.lineTo (static_cast<float> (outline[i].x), static_cast<float> (outline[i].y));
        path.closeSubPath();
    }

    // Not cleared, because fillAll below covers the whole picture with an opaque colour.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (inverted ? juce::Colours::white : juce::Colours::black);
        g.setColour (inverted ? juce::Colours::black : juce::Colours::white);
        g.fillPath (path);
    }
    return toDecoded (image);
}

//==============================================================================
// JUCE's fonts and image types live in objects that its set-up makes and its shutdown frees.
struct JucePainterScope::Juce
{
    juce::ScopedJuceInitialiser_GUI initialiser;
};

std::shared_ptr<JucePainterScope> JucePainterScope::acquire()
{
    static std::mutex guard;
    // The weak pointer lets the scope die with its last holder, while a call made before that
    // finds the live one. The lock keeps two callers from making a scope each.
    static std::weak_ptr<JucePainterScope> current;
    const std::lock_guard lock (guard);
    auto scope = current.lock();
    if (scope == nullptr)
    {
        scope = std::make_shared<JucePainterScope>();
        current = scope;
    }
    return scope;
}

JucePainterScope::JucePainterScope() : juce (std::make_unique<Juce>())
{
    // painter stays empty when another painter was there first, which tells the destructor that
    // there is nothing to remove.
    if (OffscreenPainter::installed() == nullptr)
    {
        painter = std::make_shared<JucePainter>();
        OffscreenPainter::install (painter);
    }
}

// Removes the painter only while it is still the installed one, so a later replacement stays in
// place. The members go after this body in reverse order, painter before juce, so JUCE is shut
// down last.
JucePainterScope::~JucePainterScope()
{
    if (painter != nullptr && OffscreenPainter::installed() == painter)
        OffscreenPainter::install (nullptr);
}

} // namespace qv
