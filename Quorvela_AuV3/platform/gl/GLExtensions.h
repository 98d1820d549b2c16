#pragma once

#include <string_view>

namespace qv {

// Whether a window system's space-separated extension list names the extension; none for a null list.
inline bool hasExtension (const char* list, std::string_view name)
{
    if (list == nullptr)
        return false;

    for (std::string_view rest (list); ! rest.empty();)
    {
        const auto end = rest.find (' ');
        if (rest.substr (0, end) == name)
            return true;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix (end + 1);
    }
    return false;
}

} // namespace qv
