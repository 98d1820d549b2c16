#include "platform/files/ItemReplacement.h"

#include "platform/files/FileError.h"
#include "platform/files/FileWriting.h"
#include "platform/files/NoReplaceRename.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view asideEnding = ".being-replaced";
constexpr std::string_view temporaryEnding = ".tmp";

bool isPresent (const fs::path& path)
{
    std::error_code error;
    return fs::exists (fs::symlink_status (path, error));
}

fs::path folderOf (const fs::path& item)
{
    return item.has_parent_path() ? item.parent_path() : fs::path (".");
}

// Once the new item is in place a folder that cannot be flushed does not undo the replacement.
void flushQuietly (const fs::path& folder) noexcept
{
    try
    {
        syncFolder (folder);
    }
    catch (const FileError&)
    {
    }
}

void removeQuietly (const fs::path& item) noexcept
{
    std::error_code ignored;
    fs::remove_all (item, ignored);
}

// The errors of a file system that cannot swap two names in one step.
bool lacksExchange (int error) noexcept
{
    return error == EINVAL || error == ENOSYS || error == EXDEV || error == EOPNOTSUPP;
}

// Whether the process is there; one we may not signal is still there.
bool isRunning (pid_t process) noexcept
{
    return process == ::getpid() || ::kill (process, 0) == 0 || errno == EPERM;
}

// What a replacement of the item named `item` left beside it, read from an entry's name.
struct Leftover
{
    std::string item;
    std::optional<pid_t> writer; // a temporary's writing process; none for the aside copy
};

std::optional<pid_t> writerOf (std::string_view marker)
{
    // "<process id>-<random>"
    const auto dash = marker.find ('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || marker.size() == dash + 1)
        return std::nullopt;
    pid_t process = 0;
    for (const char digit : marker.substr (0, dash))
    {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        process = process * 10 + (digit - '0');
    }
    for (const char letter : marker.substr (dash + 1))
        if (! ((letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'z')))
            return std::nullopt;
    return process > 0 ? std::optional (process) : std::nullopt;
}

std::optional<Leftover> leftoverNamed (std::string_view name)
{
    if (! name.starts_with ('.'))
        return std::nullopt;
    name.remove_prefix (1);
    if (name.ends_with (asideEnding) && name.size() > asideEnding.size())
        return Leftover { std::string (name.substr (0, name.size() - asideEnding.size())), std::nullopt };
    if (! name.ends_with (temporaryEnding))
        return std::nullopt;
    name.remove_suffix (temporaryEnding.size());
    const auto dot = name.rfind ('.');
    if (dot == 0 || dot == std::string_view::npos)
        return std::nullopt;
    const auto writer = writerOf (name.substr (dot + 1));
    if (! writer.has_value())
        return std::nullopt;
    return Leftover { std::string (name.substr (0, dot)), writer };
}

void putBackAfterFailure (const fs::path& aside, const fs::path& target)
{
    if (::rename (aside.c_str(), target.c_str()) == 0)
        return;
    const int error = errno;
    // A recovery running at the same moment may have put it back already.
    if (! isPresent (aside) && isPresent (target))
        return;
    throw FileError ("put back the old item, kept at \"" + aside.string() + "\", at", target, error);
}

void renameIn (const fs::path& fresh, const fs::path& target)
{
    if (::rename (fresh.c_str(), target.c_str()) != 0)
        throw FileError ("write", target, errno);
    flushQuietly (folderOf (target));
}

} // namespace

fs::path replacementSibling (const fs::path& item)
{
    const auto prefix = "." + item.filename().string() + "." + std::to_string (::getpid()) + "-";
    for (;;)
    {
        auto candidate = folderOf (item) / (prefix + randomNameSuffix() + std::string (temporaryEnding));
        if (! isPresent (candidate))
            return candidate;
    }
}

fs::path asideSibling (const fs::path& item)
{
    return folderOf (item) / ("." + item.filename().string() + std::string (asideEnding));
}

void replaceWithSibling (const fs::path& fresh, const fs::path& target, const ReplacementHook& hook, SwapMethod method)
{
    const auto folder = folderOf (target);
    if (method == SwapMethod::exchangeWhenSupported)
    {
        if (::renameat2 (AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        {
            flushQuietly (folder);
            if (hook)
                hook (ReplacementStep::newItemInPlace);
            // The old item now has the temporary's name.
            removeQuietly (fresh);
            return;
        }
        const int error = errno;
        if (error == ENOENT && isPresent (fresh) && ! isPresent (target))
        {
            renameIn (fresh, target);
            return;
        }
        if (! lacksExchange (error))
            throw FileError ("replace", target, error);
    }

    if (! isPresent (target))
    {
        renameIn (fresh, target);
        return;
    }

    // A folder cannot be renamed over a folder that holds entries, so the old item steps aside,
    // under a name an earlier aside copy or another writer's never shares.
    const auto aside = asideSibling (target);
    if (const auto error = renameWithoutReplacing (target, aside))
        throw FileError ("replace", target, error.value());
    flushQuietly (folder);
    try
    {
        if (hook)
            hook (ReplacementStep::oldItemMovedAside);
        if (::rename (fresh.c_str(), target.c_str()) != 0)
            throw FileError ("replace", target, errno);
    }
    catch (...)
    {
        putBackAfterFailure (aside, target);
        throw;
    }
    flushQuietly (folder);
    if (hook)
        hook (ReplacementStep::newItemInPlace);
    removeQuietly (aside);
}

Result<bool, std::string> recoverReplacement (const fs::path& item)
{
    const auto aside = asideSibling (item);
    bool putBack = false;
    if (isPresent (aside))
    {
        if (! isPresent (item))
        {
            if (const auto error = renameWithoutReplacing (aside, item))
                return failure ("Could not put back \"" + item.string() + "\" from \"" + aside.string()
                                + "\": " + error.message());
            flushQuietly (folderOf (item));
            putBack = true;
        }
        else
        {
            // The new item made it to the path before the writer stopped.
            std::error_code error;
            fs::remove_all (aside, error);
            if (error)
                return failure ("Could not remove \"" + aside.string() + "\": " + error.message());
        }
    }

    // What a writer that stopped before or after its swap left: a new item never put in place,
    // or the old one swapped out.
    const auto name = item.filename().string();
    std::error_code error;
    for (fs::directory_iterator it (folderOf (item), error), end; ! error && it != end; it.increment (error))
    {
        const auto leftover = leftoverNamed (it->path().filename().string());
        if (leftover.has_value() && leftover->item == name && leftover->writer.has_value() && ! isRunning (*leftover->writer))
        {
            std::error_code removal;
            fs::remove_all (it->path(), removal);
            if (removal)
                return failure ("Could not remove \"" + it->path().string() + "\": " + removal.message());
        }
    }
    return putBack;
}

FolderRecovery recoverReplacementsIn (const fs::path& folder)
{
    std::set<std::string> items;
    std::error_code error;
    for (fs::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
    {
        const auto leftover = leftoverNamed (it->path().filename().string());
        if (leftover.has_value() && (! leftover->writer.has_value() || ! isRunning (*leftover->writer)))
            items.insert (leftover->item);
    }

    FolderRecovery recovery;
    for (const auto& item : items)
    {
        const auto result = recoverReplacement (folder / item);
        if (! result)
            recovery.failures.push_back (result.error());
        else if (*result)
            recovery.putBack.push_back (folder / item);
    }
    return recovery;
}

} // namespace qv
