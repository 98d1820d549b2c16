/*
 * Parses and range-checks the four frame options and remembers which were given. A caller asks
 * takes() first, passes the option to read(), and calls missing() after the last argument. A value
 * is stored only once it has passed its checks, and a repeated option replaces the earlier value.
 */
#include "FrameOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace qv::tools {

namespace {

template <class Number>
std::optional<Number> parseNumber (std::string_view text)
{
    Number value {};
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text, so "12px" fails instead of giving 12. Empty text fails
    // too.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

constexpr int maxSide = 8192;
constexpr int maxFrames = 100000;
constexpr double maxFps = 1000.0;

} // namespace

bool FrameOptions::takes (const std::string& option)
{
    return option == "--size" || option == "--frames" || option == "--fps" || option == "--out";
}

std::optional<std::string> FrameOptions::read (const std::string& option, const std::string& value)
{
    if (option == "--size")
    {
        // "640x480" splits at index 3 into 640 and 480. "640x480x2" fails because "480x2" is not
        // read to its end.
        const auto cross = value.find ('x');
        const auto across = cross == std::string::npos ? std::nullopt : parseNumber<int> (std::string_view (value).substr (0, cross));
        const auto down = cross == std::string::npos ? std::nullopt : parseNumber<int> (std::string_view (value).substr (cross + 1));
        if (! across || ! down || *across < 1 || *down < 1 || *across > maxSide || *down > maxSide)
            return "--size must be WIDTHxHEIGHT, each 1 to 8192: \"" + value + "\"";
        width = *across;
        height = *down;
        sizeGiven = true;
    }
    else if (option == "--frames")
    {
        const auto count = parseNumber<int> (value);
        if (! count || *count < 1 || *count > maxFrames)
            return "--frames must be a whole number from 1 to 100000: \"" + value + "\"";
        frames = *count;
        framesGiven = true;
    }
    else if (option == "--fps")
    {
        const auto rate = parseNumber<double> (value);
        // from_chars accepts "inf" and "nan", and a NaN would pass both range comparisons, so
        // finiteness is tested separately.
        if (! rate || ! std::isfinite (*rate) || *rate <= 0.0 || *rate > maxFps)
            return "--fps must be a number above 0 and at most 1000: \"" + value + "\"";
        fps = *rate;
        fpsGiven = true;
    }
    else if (option == "--out")
    {
        // No check is made on the path here; outputGiven records that the option was present.
        output = value;
        outputGiven = true;
    }
    else
        return "unknown option " + option;
    return std::nullopt;
}

std::optional<std::string> FrameOptions::missing() const
{
    if (! sizeGiven)
        return "--size is missing";
    if (! framesGiven)
        return "--frames is missing";
    if (! fpsGiven)
        return "--fps is missing";
    if (! outputGiven)
        return "--out is missing";
    return std::nullopt;
}

} // namespace qv::tools
