#pragma once

#include "platform/dispatch/Published.h"

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace qv {

class ChainAPI;
class ChainPreset;
class SavedChainsManager;

// The list of the chain explorer a selection comes from.
enum class ExplorerList
{
    published, // the shared-chain feed
    saved,     // the user's chains folder
    project,   // the chains of a recent project
};

// One button of the explorer's action bar.
enum class ExplorerAction
{
    unpublishOwn,
    saveToMyChains,
    savedToMyChains,
    publish,
    update,
    unpublishSaved,
    deleteSaved,
    saveProjectChain,
    savedProjectChain,
};

struct ExplorerActionLook
{
    ExplorerAction action;
    std::string_view title;
    std::string_view symbol;
    bool secondary;
    bool acts; // false for the "Saved" states, which do nothing
};

inline constexpr std::array<ExplorerActionLook, 9> explorerActionLooks { {
    { ExplorerAction::unpublishOwn,      "Unpublish",         "trash.fill", false, true },
    { ExplorerAction::saveToMyChains,    "Save to my Chains", "heart",      false, true },
    { ExplorerAction::savedToMyChains,   "Saved",             "heart.fill", false, false },
    { ExplorerAction::publish,           "Publish Chain",     "globe",      false, true },
    { ExplorerAction::update,            "Update",            "globe",      false, true },
    { ExplorerAction::unpublishSaved,    "Unpublish",         "eye.slash",  true,  true },
    { ExplorerAction::deleteSaved,       "Delete",            "trash",      true,  true },
    { ExplorerAction::saveProjectChain,  "Save Chain",        "heart",      false, true },
    { ExplorerAction::savedProjectChain, "Saved",             "heart.fill", false, false },
} };

const ExplorerActionLook& lookOf (ExplorerAction action);

// What the bar shows: a progress indicator in place of the request buttons while one runs,
// then its buttons in order.
struct ExplorerBar
{
    bool progress = false;
    std::vector<ExplorerAction> actions;

    bool operator== (const ExplorerBar&) const = default;
};

// The logic of the chain explorer's action bar: which buttons the selection gets and what
// each does between the user's chains folder and the online service. One per shown bar; main
// thread. Held by std::shared_ptr.
class ChainExplorerActions : public std::enable_shared_from_this<ChainExplorerActions>
{
public:
    ChainExplorerActions (std::shared_ptr<ChainAPI> feed, std::shared_ptr<SavedChainsManager> local);

    // A request of the bar is running.
    const Published<bool>& isLoading() const noexcept { return loading; }
    // The selected published chain has been saved from this bar.
    const Published<bool>& isSaved() const noexcept { return savedFromFeed; }

    ExplorerBar bar (ExplorerList list, const std::shared_ptr<ChainPreset>& selection) const;
    // Whether the published chain was made by the account the service client is signed in as.
    bool isCreatedBySignedInUser (const ChainPreset& preset) const;

    // Every change of the published list's selection brings "Save to my Chains" back.
    void publishedSelectionChanged() { savedFromFeed = false; }

    // Each request action runs its request, reloads what it says and calls done on the main
    // thread at its end (at once when it has nothing to act on).
    void publish (std::shared_ptr<ChainPreset> preset, std::function<void()> done = {});
    void update (std::shared_ptr<ChainPreset> preset, std::function<void()> done = {});
    // The shared copy is deleted; the saved chain loses its published id once the service
    // confirmed the deletion.
    void unpublishSaved (std::shared_ptr<ChainPreset> preset, std::function<void()> done = {});
    void unpublishOwn (std::shared_ptr<ChainPreset> preset, std::function<void()> done = {});
    // Removes the saved chain's file only; a shared copy stays.
    void deleteSaved (const std::shared_ptr<ChainPreset>& preset);
    // Writes the project's chain to the chains folder under a safe, unique name.
    void saveProjectChain (const std::shared_ptr<ChainPreset>& preset);
    // Saves a copy of the published chain to the chains folder and likes it on the service.
    void saveToMyChains (const std::shared_ptr<ChainPreset>& preset);

private:
    void unpublish (std::string id, std::function<void()> done);

    std::shared_ptr<ChainAPI> feed;
    std::shared_ptr<SavedChainsManager> local;
    Published<bool> loading { false };
    Published<bool> savedFromFeed { false };
};

} // namespace qv
