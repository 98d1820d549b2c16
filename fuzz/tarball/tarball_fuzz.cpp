// An update package's archive unpacked into a folder of the temporary home: the input is the
// archive's bytes. A refusal is an ArchiveError; nothing may land outside the folder, and every
// link of an archive that unpacked must lead inside it.

#include "platform/archive/TarGzExtraction.h"
#include "support/FuzzHome.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Small bounds, so an input cannot fill the disk.
constexpr qv::ExtractionLimits limits { 1024 * 1024, 4 * 1024 * 1024, 256 };

void checkLinksStayInside (const fs::path& folder)
{
    std::error_code error;
    const auto root = fs::canonical (folder, error);
    for (auto it = fs::recursive_directory_iterator (root, error); ! error && it != fs::recursive_directory_iterator(); it.increment (error))
    {
        if (! it->is_symlink (error))
            continue;
        const auto inside = fs::weakly_canonical (it->path(), error).lexically_relative (root);
        if (error || inside.empty() || *inside.begin() == "..")
            qv::fuzz::fail ("an unpacked link leads outside the folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const qv::fuzz::TemporaryHomeForInput home;
    const fs::path top = std::getenv ("HOME");
    const auto archive = top / "package.tar.gz";
    const auto folder = top / "into";
    {
        std::ofstream stream (archive, std::ios::binary | std::ios::trunc);
        stream.write (reinterpret_cast<const char*> (data), static_cast<std::streamsize> (size));
        if (! stream)
            qv::fuzz::fail ("the archive could not be written");
    }
    fs::create_directories (folder);

    bool unpacked = false;
    try
    {
        qv::extractTarGz (archive, folder, limits);
        unpacked = true;
    }
    catch (const qv::ArchiveError&)
    {
    }

    for (const auto& entry : fs::directory_iterator (top))
        if (entry.path() != archive && entry.path() != folder)
            qv::fuzz::fail ("the archive wrote outside its folder");
    if (unpacked)
        checkLinksStayInside (folder);
    return 0;
}
