/*
 * Writes text, newline and flush under one function-local mutex, so each line goes out whole.
 */
#include "platform/Console.h"

#include <cstdio>
#include <mutex>

namespace qv {

void consoleLine (std::string_view line)
{
    static std::mutex consoleMutex;
    const std::lock_guard lock (consoleMutex);
    std::fwrite (line.data(), 1, line.size(), stderr);
    std::fputc ('\n', stderr);
    std::fflush (stderr);
}

} // namespace qv
