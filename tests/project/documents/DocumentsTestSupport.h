#pragma once

#include "support/TemporaryHome.h"

#include "platform/coding/Json.h"
#include "platform/files/AtomicFile.h"
#include "project/Chain.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

// A temporary home with the autosave package's place in its tree.
struct TemporaryHome : qv::testing::TemporaryHome
{
    std::filesystem::path autosave() const { return tree() / "projectTmp" / "Current Project.qvl"; }
};

// A panel that answers at once with the location the test chose, or cancels.
struct FakePanel final : FilePanel
{
    void presentOpen (const FilePanelOptions& options, Completion completion) override
    {
        shown.push_back (options);
        ++opens;
        completion (answer);
    }
    void presentSave (const FilePanelOptions& options, Completion completion) override
    {
        shown.push_back (options);
        ++saves;
        completion (answer);
    }

    std::optional<std::filesystem::path> answer;
    std::vector<FilePanelOptions> shown;
    int opens = 0;
    int saves = 0;
};

inline std::shared_ptr<Track> namedTrack (const std::string& name)
{
    auto track = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
    track->setName (name);
    return track;
}

inline std::shared_ptr<Project> projectWithTracks (const std::vector<std::string>& names)
{
    auto project = Project::make();
    Project::TrackList tracks;
    for (const auto& name : names)
        tracks.push_back (namedTrack (name));
    project->setTracks (std::move (tracks));
    return project;
}

inline std::vector<std::string> trackNames (const Project& project)
{
    std::vector<std::string> names;
    for (const auto& track : project.tracks().get())
        names.push_back (track->name().get());
    return names;
}

inline void writeText (const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary) << text;
}

// The names in a folder, sorted.
inline std::vector<std::string> entriesOf (const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

// The project entry of a package, parsed.
inline Json storedRecord (const std::filesystem::path& package)
{
    return parseJson (readWholeFile (package / "project"));
}

// Console lines written while the block runs.
template <class Block>
std::string consoleOf (Block&& block)
{
    ::testing::internal::CaptureStderr();
    block();
    return ::testing::internal::GetCapturedStderr();
}

// Runs the check as a user whom file permissions bind: itself, or, when the tests run as root,
// in a child process that has given up root (its console lines are dropped). Whether it held.
inline bool holdsWithoutPrivileges (const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    const auto child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        std::freopen ("/dev/null", "w", stderr);
        constexpr unsigned nobody = 65534;
        if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
            ::_exit (2);
        ::_exit (check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid (child, &status, 0) != child)
        return false;
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace qv::test
