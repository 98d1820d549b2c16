// settings.json read from the temporary home: the input is the file's contents. Every failure is
// a value naming the problem, never an exception.

#include "platform/settings/AppSettings.h"
#include "support/FuzzHome.h"
#include "support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

// A plain write: the atomic replacement the program saves with flushes to disk, which would
// cost more than the read under test.
void writeSettingsFile (const std::uint8_t* data, std::size_t size)
{
    const auto file = qv::AppSettings::file();
    std::filesystem::create_directories (file.parent_path());
    std::ofstream stream (file, std::ios::binary | std::ios::trunc);
    stream.write (reinterpret_cast<const char*> (data), static_cast<std::streamsize> (size));
    if (! stream)
        qv::fuzz::fail ("the settings file could not be written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const qv::fuzz::TemporaryHomeForInput home;
    writeSettingsFile (data, size);
    const auto reading = qv::AppSettings::read();
    if (! reading && reading.error().empty())
        qv::fuzz::fail ("unreadable settings without a reason");
    return 0;
}
