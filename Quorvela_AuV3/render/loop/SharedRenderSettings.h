#pragma once

#include "values/RenderSize.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace qv {

// The frame rates the render loop can tick at, by index.
enum class FrameRate : std::uint8_t
{
    twentyfour = 0,
    thirty,
    sixty,
    hundredTwenty
};

// One row of the frame-rate table: the case, its name and its frames per second.
// A compile-time constant; read from any thread.
struct FrameRateCase
{
    FrameRate rate;
    std::string_view name;
    double framesPerSecond;
};

// Every frame rate in index order.
inline constexpr std::array<FrameRateCase, 4> frameRateCases { {
    { FrameRate::twentyfour,    "twentyfour",    24.0 },
    { FrameRate::thirty,        "thirty",        30.0 },
    { FrameRate::sixty,         "sixty",         60.0 },
    { FrameRate::hundredTwenty, "hundredTwenty", 120.0 },
} };

double framesPerSecond (FrameRate rate) noexcept;

// The time between two ticks at the rate, to the nanosecond.
std::chrono::steady_clock::duration tickInterval (FrameRate rate) noexcept;

// The process-wide frame-rate choice, shared by every instance in the process (the last one to
// set it wins). Starts at thirty. Any thread; a render loop reads it only when it starts.
FrameRate sharedFPS() noexcept;
void setSharedFPS (FrameRate rate) noexcept;

// The process-wide size every per-frame pass renders at. Starts at 1280 x 720 at 16:9. Written on
// the main thread, read each frame on the render queue; a reader always gets one whole size as it
// was written, never fields of two.
RenderSize sharedRenderSize();
void setSharedRenderSize (const RenderSize& size);

} // namespace qv
