#include "project/SafeFileName.h"

namespace qv {

namespace {

// Room for "-<n>" and an extension within the 255 bytes a file name may have.
constexpr std::size_t maxNameBytes = 200;

} // namespace

std::string safeFileName (std::string_view name, std::string_view fallback)
{
    std::string safe;
    safe.reserve (name.size());
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char> (c);
        safe.push_back (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f ? '_' : c);
    }

    if (safe.size() > maxNameBytes)
    {
        // Cut on a character boundary, never inside a UTF-8 sequence.
        std::size_t cut = maxNameBytes;
        while (cut > 0 && (static_cast<unsigned char> (safe[cut]) & 0xc0) == 0x80)
            --cut;
        safe.resize (cut);
    }

    if (safe.empty())
        return std::string (fallback);
    if (safe == "." || safe == "..")
        return std::string (safe.size(), '_');
    return safe;
}

std::filesystem::path fileInFolder (const std::filesystem::path& folder, std::string_view name,
                                    std::string_view extension, std::string_view fallback)
{
    return folder / (safeFileName (name, fallback) + std::string (extension));
}

} // namespace qv
