/*
 * Starts a program later by spawning a shell that sleeps and then becomes that program.
 * launchAfterDelay lays out the shell's arguments, sets up what the child inherits and spawns it,
 * while two small owners release the spawn settings on every way out.
 */
#include "platform/process/DelayedLaunch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

extern char** environ;

namespace qv {

namespace {

constexpr const char* shell = "/bin/sh";
// $0 is the program, $1 the delay in seconds, the rest its arguments.
constexpr const char* script = "delay=$1; shift; sleep \"$delay\"; exec \"$0\" \"$@\"";

// Pairs init with destroy, so the throw in launchAfterDelay releases the actions too.
struct SpawnActions
{
    SpawnActions() { posix_spawn_file_actions_init (&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy (&actions); }
    posix_spawn_file_actions_t actions;
};

struct SpawnAttributes
{
    SpawnAttributes() { posix_spawnattr_init (&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy (&attributes); }
    posix_spawnattr_t attributes;
};

// Gives sleep a decimal number: 1500 ms becomes "1.500" and 50 ms "0.050". Needs a delay of zero
// or more, which the caller's clamp ensures.
std::string seconds (std::chrono::milliseconds delay)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%lld.%03lld", static_cast<long long> (delay.count() / 1000),
                   static_cast<long long> (delay.count() % 1000));
    return text;
}

} // namespace

void launchAfterDelay (const std::filesystem::path& executable, std::chrono::milliseconds delay, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv { "sh", "-c", script, executable.string(), seconds (std::max (delay, std::chrono::milliseconds (0))) };
    argv.insert (argv.end(), arguments.begin(), arguments.end());
    // Filled only once argv is complete, as growing argv could move its strings and leave these
    // pointers dangling.
    std::vector<char*> pointers;
    for (auto& argument : argv)
        pointers.push_back (argument.data());
    pointers.push_back (nullptr);

    SpawnActions files;
    // The new program must not inherit this one's windows, devices or sockets.
    posix_spawn_file_actions_addclosefrom_np (&files.actions, STDERR_FILENO + 1);
    SpawnAttributes attributes;
    // Its own session: it outlives this process and the terminal's signals to it.
    posix_spawnattr_setflags (&attributes.attributes, POSIX_SPAWN_SETSID);

    pid_t child = 0;
    // posix_spawn returns its error number instead of setting errno. A program the shell later
    // fails to exec is not reported here.
    if (const auto failed = posix_spawn (&child, shell, &files.actions, &attributes.attributes, pointers.data(), environ); failed != 0)
        throw LaunchError (std::string ("the shell could not be started: ") + std::strerror (failed));
}

} // namespace qv
