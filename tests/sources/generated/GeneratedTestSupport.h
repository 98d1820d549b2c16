#pragma once

#include "platform/image/OffscreenPainter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// A painter that fills the whole picture with one colour and counts its calls; it can be told to
// fail. What it was asked last is kept for the test to look at. Main thread.
class CountingPainter final : public OffscreenPainter
{
public:
    std::optional<DecodedImage> drawTextLine (std::string_view text, std::string_view font, int width, int height) override
    {
        ++textCalls;
        lastText = std::string (text);
        lastFont = std::string (font);
        if (failuresLeft > 0)
        {
            --failuresLeft;
            return std::nullopt;
        }
        return solid (width, height, { 255, 255, 255, 255 });
    }

    std::optional<DecodedImage> fillOutlines (const std::vector<PaintOutline>& outlines, int width, int height,
                                              bool inverted) override
    {
        ++fillCalls;
        lastOutlines = outlines;
        lastInverted = inverted;
        return solid (width, height, inverted ? std::array<std::uint8_t, 4> { 0, 0, 0, 255 }
                                              : std::array<std::uint8_t, 4> { 255, 255, 255, 255 });
    }

    static DecodedImage solid (int width, int height, std::array<std::uint8_t, 4> rgba)
    {
        DecodedImage image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i)
            image.rgba.insert (image.rgba.end(), rgba.begin(), rgba.end());
        return image;
    }

    std::atomic<int> textCalls { 0 };
    std::atomic<int> fillCalls { 0 };
    int failuresLeft = 0;
    std::string lastText;
    std::string lastFont;
    std::vector<PaintOutline> lastOutlines;
    bool lastInverted = false;
};

// Installs a painter for the life of the test and takes it away after.
class InstalledPainter
{
public:
    explicit InstalledPainter (std::shared_ptr<OffscreenPainter> painter) { OffscreenPainter::install (std::move (painter)); }
    ~InstalledPainter() { OffscreenPainter::install (nullptr); }

    InstalledPainter (const InstalledPainter&) = delete;
    InstalledPainter& operator= (const InstalledPainter&) = delete;
};

} // namespace qv::test
