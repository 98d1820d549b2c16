#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// A program that could not be started; carries the system's reason.
class LaunchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Starts the executable after the delay, in a session of its own and without the caller's open
// files beyond standard input, output and error, and returns at once without waiting for it. A
// shell waits out the delay and then replaces itself with the program; the path and arguments
// reach it as positional arguments, never as part of its command text, so no character in them
// is read by the shell. Throws LaunchError when the shell cannot be started. Any thread.
void launchAfterDelay (const std::filesystem::path& executable, std::chrono::milliseconds delay,
                       const std::vector<std::string>& arguments = {});

} // namespace qv
