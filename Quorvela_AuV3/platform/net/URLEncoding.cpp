/*
 * Builds query strings byte by byte, with each name and value passing through percentEncode.
 */
#include "platform/net/URLEncoding.h"

namespace qv {

std::string percentEncode (std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve (text.size());
    for (const char c : text)
    {
        // Unsigned, since a negative char would index digits below zero: byte 0xE9 gives digits 14
        // and 9, so "%E9".
        const auto byte = static_cast<unsigned char> (c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
                                || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved)
        {
            encoded.push_back (c);
            continue;
        }
        encoded.push_back ('%');
        encoded.push_back (digits[byte >> 4]);
        encoded.push_back (digits[byte & 0x0f]);
    }
    return encoded;
}

std::string appendingQuery (std::string url, const std::vector<URLQueryItem>& items)
{
    // Only the first item gets '?': a=1 and b="x y" append "?a=1&b=x%20y", so the URL should carry
    // no query yet.
    char separator = '?';
    for (const auto& [name, value] : items)
    {
        url.push_back (separator);
        separator = '&';
        url += percentEncode (name);
        url.push_back ('=');
        url += percentEncode (value);
    }
    return url;
}

} // namespace qv
