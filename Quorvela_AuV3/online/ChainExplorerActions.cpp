/*
 * Decides which buttons the chain browser offers for a selected preset and carries them out. bar
 * derives them from the list, the selection, the signed-in user and the loading flag. Publishing,
 * updating and unpublishing raise that flag, hand the request to the feed and lower it when the
 * feed reload that follows has ended. Actions that change the saved files then have the saved
 * chains loaded again. The feed's callbacks hold this object weakly and do nothing for it once it
 * is gone.
 */
#include "online/ChainExplorerActions.h"

#include "online/APIManager.h"
#include "online/ChainAPI.h"
#include "online/OnlineTasks.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/ChainPresetFiles.h"
#include "project/SavedChainsManager.h"

#include <filesystem>

namespace qv {

// An action missing from the table gets the first entry's look, so a new action needs an entry of
// its own there.
const ExplorerActionLook& lookOf (ExplorerAction action)
{
    for (const auto& look : explorerActionLooks)
        if (look.action == action)
            return look;
    return explorerActionLooks.front();
}

ChainExplorerActions::ChainExplorerActions (std::shared_ptr<ChainAPI> feed_, std::shared_ptr<SavedChainsManager> local_)
    : feed (std::move (feed_)), local (std::move (local_))
{
}

// Compares account ids, not names. Without a feed, a client, a session or remote data the answer
// is false, and the preset is treated as someone else's.
bool ChainExplorerActions::isCreatedBySignedInUser (const ChainPreset& preset) const
{
    const auto client = feed != nullptr ? feed->client() : nullptr;
    const auto session = client != nullptr ? client->auth() : std::nullopt;
    return session.has_value() && preset.remoteData().has_value() && session->user.id == preset.remoteData()->creator.id;
}

ExplorerBar ChainExplorerActions::bar (ExplorerList list, const std::shared_ptr<ChainPreset>& selection) const
{
    ExplorerBar shown;
    if (selection == nullptr)
        return shown;
    switch (list)
    {
        case ExplorerList::published:
            if (! selection->remoteData().has_value())
                return shown;
            if (isCreatedBySignedInUser (*selection))
            {
                // While a request runs, progress takes the place of the button, so no second
                // unpublish can be started from this bar.
                if (loading.get())
                    shown.progress = true;
                else
                    shown.actions.push_back (ExplorerAction::unpublishOwn);
            }
            else
            {
                shown.actions.push_back (savedFromFeed.get() ? ExplorerAction::savedToMyChains : ExplorerAction::saveToMyChains);
            }
            return shown;
        case ExplorerList::saved:
            if (loading.get())
                shown.progress = true;
            else if (! selection->publishedId().get().has_value())
                shown.actions.push_back (ExplorerAction::publish);
            else
                shown.actions.insert (shown.actions.end(), { ExplorerAction::update, ExplorerAction::unpublishSaved });
            // Added after either branch, so deleting the local file stays on offer even while a
            // request runs.
            shown.actions.push_back (ExplorerAction::deleteSaved);
            return shown;
        case ExplorerList::project:
            shown.actions.push_back (selection->isSaved().get() ? ExplorerAction::savedProjectChain : ExplorerAction::saveProjectChain);
            return shown;
    }
    return shown;
}

void ChainExplorerActions::publish (std::shared_ptr<ChainPreset> preset, std::function<void()> done)
{
    if (preset == nullptr || feed == nullptr)
    {
        if (done)
            done();
        return;
    }
    loading = true;
    // The callback owns the preset, because the answer still has to write the new id into it.
    feed->publishChain (preset, [weak = weak_from_this(), preset, done = std::move (done)] (std::optional<PayloadChain> created) mutable {
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        if (created.has_value())
        {
            // The id is set before the save and the save comes before loading the list, so each
            // step works on the result of the one before.
            preset->setPublishedId (created->id);
            // A preset with no file of its own gets the id in memory but is not written here.
            if (preset->localURL().has_value())
                ChainPresetFiles::saveChainPreset (*preset, preset->localURL());
            if (self->local != nullptr)
                self->local->loadSavedChains();
        }
        // Reloads after a failed publish too. The loading flag falls only when the reload ends,
        // which keeps progress shown over both requests.
        self->feed->reloadFeed ([weak, done = std::move (done)] {
            if (const auto bar = weak.lock())
                bar->loading = false;
            if (done)
                done();
        });
    });
}

void ChainExplorerActions::update (std::shared_ptr<ChainPreset> preset, std::function<void()> done)
{
    if (preset == nullptr || feed == nullptr || ! preset->publishedId().get().has_value())
    {
        if (done)
            done();
        return;
    }
    loading = true;
    // The success value is ignored: either way the feed is read again and loading ends there.
    feed->updateChain (*preset->publishedId().get(), preset, [weak = weak_from_this(), done = std::move (done)] (bool) mutable {
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        self->feed->reloadFeed ([weak, done = std::move (done)] {
            if (const auto bar = weak.lock())
                bar->loading = false;
            if (done)
                done();
        });
    });
}

// The feed must not be null; both callers check it before they come here. No reload is started
// because deleteChain has already done one by the time it calls back.
void ChainExplorerActions::unpublish (std::string id, std::function<void()> done)
{
    loading = true;
    feed->deleteChain (id, [weak = weak_from_this(), id, done = std::move (done)] (bool confirmed) {
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        // Only a deletion the service confirmed unties the saved chain from its shared copy.
        if (confirmed && self->local != nullptr)
            self->local->updatePublishedId (id);
        self->loading = false;
        if (done)
            done();
    });
}

void ChainExplorerActions::unpublishSaved (std::shared_ptr<ChainPreset> preset, std::function<void()> done)
{
    if (preset == nullptr || feed == nullptr || ! preset->publishedId().get().has_value())
    {
        if (done)
            done();
        return;
    }
    // A saved chain knows its shared copy by the published id, whereas unpublishOwn takes the id
    // from the feed preset's remote data.
    unpublish (*preset->publishedId().get(), std::move (done));
}

void ChainExplorerActions::unpublishOwn (std::shared_ptr<ChainPreset> preset, std::function<void()> done)
{
    if (preset == nullptr || feed == nullptr || ! preset->remoteData().has_value())
    {
        if (done)
            done();
        return;
    }
    unpublish (preset->remoteData()->id, std::move (done));
}

// Removes the local file alone; a shared copy on the service stays published.
void ChainExplorerActions::deleteSaved (const std::shared_ptr<ChainPreset>& preset)
{
    if (preset == nullptr)
        return;
    if (preset->localURL().has_value())
    {
        std::error_code ignored;
        // The overload with an error code does not throw for a file that is locked or already
        // gone; the list is loaded again in any case.
        std::filesystem::remove (*preset->localURL(), ignored);
    }
    if (local != nullptr)
        local->loadSavedChains();
}

void ChainExplorerActions::saveProjectChain (const std::shared_ptr<ChainPreset>& preset)
{
    if (preset == nullptr)
        return;
    // Passes no location, unlike publish, which writes back to the preset's existing file.
    ChainPresetFiles::saveChainPreset (*preset, std::nullopt);
    preset->setSaved (true);
    if (local != nullptr)
        local->loadSavedChains();
}

void ChainExplorerActions::saveToMyChains (const std::shared_ptr<ChainPreset>& preset)
{
    if (preset == nullptr || preset->chain() == nullptr)
        return;
    // Works on a duplicate, so later edits of the saved chain do not reach the one shown in the
    // feed.
    auto copy = preset->chain()->duplicate();
    if (copy == nullptr)
        return;
    const auto own = std::make_shared<ChainPreset> (std::move (copy), preset->isFeedback().get(), std::nullopt, false);

    if (preset->remoteData().has_value())
    {
        if (const auto client = feed != nullptr ? feed->client() : nullptr)
        {
            // The like's answer and any failure are of no further use.
            runOnlineTask ([client, like = ChainLike { preset->remoteData()->id }] {
                try
                {
                    (void) client->requestWith ("chain/like", like, "POST");
                }
                catch (const HttpError&)
                {
                }
            });
        }
    }
    ChainPresetFiles::saveChainPreset (*own, std::nullopt);
    if (local != nullptr)
        local->loadSavedChains();
    // From here on bar offers savedToMyChains in place of saveToMyChains for feed chains of other
    // users.
    savedFromFeed = true;
}

} // namespace qv
