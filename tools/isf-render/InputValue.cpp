/*
 * Turns the text of a --set value into a value of the input's declared type. The whole text must
 * fit: numbers are read to their last character, lists must have the right length, and a mismatch
 * gives nullopt, leaving the message to the caller.
 */
#include "InputValue.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace qv::tools {

namespace {

std::optional<float> parseFloat (std::string_view text)
{
    float value = 0.0f;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    // Refuses trailing characters as well as "inf" and "nan", which from_chars would accept.
    if (error != std::errc() || end != text.data() + text.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<std::vector<float>> parseFloats (std::string_view text)
{
    std::vector<float> numbers;
    while (true)
    {
        const auto comma = text.find (',');
        // Without a comma, substr takes the rest of the text. An empty piece does not parse, so
        // "", "1,,2" and "1,2," all fail.
        const auto number = parseFloat (text.substr (0, comma));
        if (! number)
            return std::nullopt;
        numbers.push_back (*number);
        if (comma == std::string_view::npos)
            return numbers;
        text.remove_prefix (comma + 1);
    }
}

} // namespace

std::optional<ISFValue> parseInputValue (ISFInputType type, std::string_view text)
{
    switch (type)
    {
        case ISFInputType::event:
        case ISFInputType::boolean:
            // The match is exact and case-sensitive: "True" and "yes" are refused.
            if (text == "true" || text == "1")
                return true;
            if (text == "false" || text == "0")
                return false;
            return std::nullopt;
        case ISFInputType::longInteger:
        {
            // Read as a 64-bit integer, so "2.0" fails at the point and a number out of range is
            // refused.
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size())
                return std::nullopt;
            return value;
        }
        case ISFInputType::floatNumber:
            if (const auto value = parseFloat (text))
                return *value;
            return std::nullopt;
        case ISFInputType::point2D:
        {
            const auto numbers = parseFloats (text);
            if (! numbers || numbers->size() != 2)
                return std::nullopt;
            return ISFPoint { (*numbers)[0], (*numbers)[1] };
        }
        case ISFInputType::color:
        {
            const auto numbers = parseFloats (text);
            if (! numbers || (numbers->size() != 3 && numbers->size() != 4))
                return std::nullopt;
            // Three numbers leave alpha at 1, so "1,0.5,0" becomes the opaque colour 1, 0.5, 0, 1.
            return ISFColor { (*numbers)[0], (*numbers)[1], (*numbers)[2], numbers->size() == 4 ? (*numbers)[3] : 1.0f };
        }
        case ISFInputType::image:
        case ISFInputType::audio:
        case ISFInputType::audioFFT: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace qv::tools
