#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

// A render size in pixels together with the size preset and aspect ratio it was worked out
// from. A plain value; owners that share it with the render thread keep a render-side copy.
struct RenderSize
{
    // The nine size presets, each named by its 16:9 box.
    enum class Size : std::uint8_t
    {
        p80x45 = 0,
        p160x90,
        p320x180,
        p640x360,
        p960x540,
        p1280x720,
        p1440x810,
        p1920x1080,
        p3840x2160
    };

    enum class AspectRatio : std::uint8_t
    {
        r1x1 = 0,
        r16x9,
        r16x10,
        r9x16,
        r3x4,
        r4x3,
        r4x5,
        r5x4
    };

    struct PixelSize
    {
        double width = 0.0;
        double height = 0.0;

        bool operator== (const PixelSize&) const = default;
    };

    // The pixel size of a preset at a ratio: the short side is the preset's 16:9 height, the
    // long side that height times the ratio, rounded to the nearest even number.
    static PixelSize size (Size preset, AspectRatio ratio) noexcept;

    // 1280 x 720 at 16:9.
    RenderSize() noexcept;
    RenderSize (Size preset, AspectRatio ratio) noexcept;

    double width = 0.0;
    double height = 0.0;
    Size renderSize = Size::p1280x720;
    AspectRatio aspectRatio = AspectRatio::r16x9;

    bool operator== (const RenderSize&) const = default;
};

// One row of the size-preset table: the case, its name, the label and its 16:9 box in pixels.
// A compile-time constant; read from any thread.
struct RenderSizePreset
{
    RenderSize::Size size;
    std::string_view name;
    std::string_view label;
    int width;
    int height;
};

// Every preset in case order. The last label has thin spaces (U+2009) around a capital X.
inline constexpr std::array<RenderSizePreset, 9> renderSizePresets { {
    { RenderSize::Size::p80x45,     "p80x45",     "80 x 45",                      80,   45 },
    { RenderSize::Size::p160x90,    "p160x90",    "160 x 90",                     160,  90 },
    { RenderSize::Size::p320x180,   "p320x180",   "320 x 180",                    320,  180 },
    { RenderSize::Size::p640x360,   "p640x360",   "640 x 360",                    640,  360 },
    { RenderSize::Size::p960x540,   "p960x540",   "960 x 540",                    960,  540 },
    { RenderSize::Size::p1280x720,  "p1280x720",  "1280 x 720",                   1280, 720 },
    { RenderSize::Size::p1440x810,  "p1440x810",  "1440 x 810",                   1440, 810 },
    { RenderSize::Size::p1920x1080, "p1920x1080", "1920 x 1080",                  1920, 1080 },
    { RenderSize::Size::p3840x2160, "p3840x2160", "3840\u2009X\u20092160",        3840, 2160 },
} };

// One row of the aspect-ratio table: the case, its name, the label, the ratio of long to short
// side and whether the long side is the height. A compile-time constant; read from any thread.
struct AspectRatioCase
{
    RenderSize::AspectRatio ratio;
    std::string_view name;
    std::string_view label;
    int longSide;
    int shortSide;
    bool portrait;
};

// Every aspect ratio in case order.
inline constexpr std::array<AspectRatioCase, 8> aspectRatioCases { {
    { RenderSize::AspectRatio::r1x1,   "r1x1",   "1:1",   1,  1,  false },
    { RenderSize::AspectRatio::r16x9,  "r16x9",  "16:9",  16, 9,  false },
    { RenderSize::AspectRatio::r16x10, "r16x10", "16:10", 16, 10, false },
    { RenderSize::AspectRatio::r9x16,  "r9x16",  "9:16",  16, 9,  true },
    { RenderSize::AspectRatio::r3x4,   "r3x4",   "3:4",   4,  3,  true },
    { RenderSize::AspectRatio::r4x3,   "r4x3",   "4:3",   4,  3,  false },
    { RenderSize::AspectRatio::r4x5,   "r4x5",   "4:5",   5,  4,  true },
    { RenderSize::AspectRatio::r5x4,   "r5x4",   "5:4",   5,  4,  false },
} };

std::string_view label (RenderSize::Size preset);
std::string_view label (RenderSize::AspectRatio ratio);

} // namespace qv

// Coded as the case number; any other number fails.
template <>
struct qv::JsonEnumCases<qv::RenderSize::Size>
{
    static constexpr std::string_view typeName = "RenderSize.Size";
    static constexpr bool rawInteger = true;
    static constexpr auto cases = [] {
        std::array<EnumCase<RenderSize::Size>, renderSizePresets.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { renderSizePresets[i].size, renderSizePresets[i].name };
        return rows;
    }();
};

template <>
struct qv::JsonEnumCases<qv::RenderSize::AspectRatio>
{
    static constexpr std::string_view typeName = "RenderSize.AspectRatio";
    static constexpr bool rawInteger = true;
    static constexpr auto cases = [] {
        std::array<EnumCase<RenderSize::AspectRatio>, aspectRatioCases.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { aspectRatioCases[i].ratio, aspectRatioCases[i].name };
        return rows;
    }();
};

// {"width", "height", "render_size", "aspect_ratio"}. Decoding reads the two cases and works the
// pixel size out from them again, so a file cannot carry a size that no preset gives.
template <>
struct qv::JsonSchema<qv::RenderSize>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for RenderSize";
    static constexpr auto keys = std::tuple {
        writeOnlyKey ("width", &RenderSize::width),
        writeOnlyKey ("height", &RenderSize::height),
        key ("render_size", &RenderSize::renderSize),
        key ("aspect_ratio", &RenderSize::aspectRatio),
    };
    static void afterDecode (RenderSize& size, const Json& object);
};
