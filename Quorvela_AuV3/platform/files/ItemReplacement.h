#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// Replacing an item (a package folder or a file) by a new one written beside it, so that its path
// holds the old item or the new one at every moment, a crash included. Where the file system
// swaps two names in one step, the new item and the old one trade places and the old one is
// removed. Elsewhere the old item waits under its aside name while the new one is renamed in; a
// crash in between leaves the path empty until recoverReplacement puts the old item back. Any
// thread; one replacement of a path at a time.

// The moments a test can stop a replacement at, as a crash would.
enum class ReplacementStep
{
    oldItemMovedAside, // without the one-step swap: the old item is under its aside name, the path is free
    newItemInPlace,    // the new item is at the path; the old one waits to be removed
};
using ReplacementHook = std::function<void (ReplacementStep)>;

// How the new item takes the old one's place.
enum class SwapMethod
{
    exchangeWhenSupported, // one step, moving the old item aside where the file system cannot
    moveAside,             // the way a file system without the one-step swap goes
};

// A free hidden sibling to write the new item under: ".<name>.<process id>-<random>.tmp". The
// process id lets a later recovery tell a dead writer's leftovers from a live writer's work.
std::filesystem::path replacementSibling (const std::filesystem::path& item);

// The one name the old item waits under while it is moved aside: ".<name>.being-replaced".
std::filesystem::path asideSibling (const std::filesystem::path& item);

// Puts the new item (a sibling of the target, on the same file system) at the target's place and
// removes what was there; with nothing there, it is renamed in. Throws FileError, or the hook's
// exception: the target then holds the old item again, unless it could not go back, when the
// error names where it is kept.
void replaceWithSibling (const std::filesystem::path& fresh, const std::filesystem::path& target,
                         const ReplacementHook& hook = {}, SwapMethod method = SwapMethod::exchangeWhenSupported);

// Undoes what an interrupted replacement left beside the item: the old item left aside is put
// back when nothing is at the path, and removed when the new item made it there; the temporary
// siblings of writers that are no longer running are removed. Whether the old item was put back,
// or the reason something could not be undone. Nothing beside the item is no failure.
Result<bool, std::string> recoverReplacement (const std::filesystem::path& item);

// What recovering a folder did: the items put back, and why any could not be.
struct FolderRecovery
{
    std::vector<std::filesystem::path> putBack;
    std::vector<std::string> failures;
};

// The same for every item of the folder that has something left beside it. A folder that does
// not exist holds nothing to recover.
FolderRecovery recoverReplacementsIn (const std::filesystem::path& folder);

} // namespace qv
