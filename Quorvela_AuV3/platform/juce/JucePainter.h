#pragma once

#include "platform/image/OffscreenPainter.h"

#include <memory>

namespace qv {

// The off-screen painter over JUCE's software renderer and its FreeType fonts. Calls come from
// one thread at a time.
class JucePainter final : public OffscreenPainter
{
public:
    std::optional<DecodedImage> drawTextLine (std::string_view text, std::string_view fontName, int width,
                                              int height) override;
    std::optional<DecodedImage> fillOutlines (const std::vector<PaintOutline>& outlines, int width, int height,
                                              bool inverted) override;

};

// Keeps JUCE's graphics set up and a JUCE painter installed as the process's painter while it
// lives, unless another painter was there first. Every plug-in instance holds the one scope of
// the process (acquire), so the painter stays while any instance does. Main thread.
class JucePainterScope
{
public:
    // The scope of the process, made when nobody holds it.
    static std::shared_ptr<JucePainterScope> acquire();

    JucePainterScope();
    ~JucePainterScope();

    JucePainterScope (const JucePainterScope&) = delete;
    JucePainterScope& operator= (const JucePainterScope&) = delete;

private:
    struct Juce;
    std::unique_ptr<Juce> juce;
    std::shared_ptr<OffscreenPainter> painter;
};

} // namespace qv
