/*
 * Drives the GIF search: a text change waits in the debouncer, then fetchPage starts a detached
 * worker that blocks in the client and posts its reply back to the main queue. Members other than
 * the cancel flag are touched only on the message thread, so they need no lock. The generation
 * number ties a reply to the search that asked for it, and the weak pointers let the manager go
 * away while a worker or a posted task is still pending.
 */
#include "library/GiphyManager.h"

#include "library/CollectionReply.h"

#include "platform/Console.h"
#include "platform/TrimmedText.h"
#include "project/AddTarget.h"
#include "project/ListAppend.h"
#include "project/Project.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "sources/video/GIFRenderer.h"

#include <thread>

namespace qv {

namespace {

std::shared_ptr<VideoEffect> gifItem (const Gif& gif)
{
    auto renderer = GIFRenderer::create();
    renderer->setGif (gif);
    return std::make_shared<VideoEffect> (ISFRenderWrapper::source (std::move (renderer)));
}

} // namespace

GiphyManager::GiphyManager (PassKey, std::shared_ptr<const GiphyAPIClient> client, MainQueue& mainQueue)
    : queue (mainQueue), debouncer (mainQueue), api (std::move (client))
{
}

std::shared_ptr<GiphyManager> GiphyManager::create (std::shared_ptr<const GiphyAPIClient> client, MainQueue& mainQueue)
{
    return std::make_shared<GiphyManager> (PassKey {}, std::move (client), mainQueue);
}

GiphyManager::~GiphyManager()
{
    // Workers share ownership of this flag, so it stays valid after the manager is gone. Setting
    // it aborts a running transfer and keeps the worker from posting its reply.
    cancelled->store (true);
}

std::optional<std::string> GiphyManager::query() const
{
    auto word = std::string (trimmed (text));
    if (word.empty() || word.find (' ') != std::string::npos)
        return std::nullopt;
    return word;
}

void GiphyManager::setSearchText (std::string newText)
{
    if (newText == text)
        return;
    text = std::move (newText);
    debouncer.debounce ("gif-search", searchDelay, [weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->fetchPage (false);
    });
}

void GiphyManager::reload()
{
    if (hasFetched)
        return;
    // Set before the request is made, so a first search that fails is not repeated by later
    // showings.
    hasFetched = true;
    queue.post ([weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->fetchPage (false);
    });
}

void GiphyManager::fetch()
{
    if (loading.get())
        return;
    fetchPage (true);
}

void GiphyManager::fetchPage (bool append)
{
    const auto word = query();
    if (! append)
    {
        // A new text: whatever runs for the previous one is no longer wanted.
        ++generation;
        // The older request is not aborted; its reply no longer matches the generation and is
        // dropped. Clearing loading here matters because a dropped reply does not clear it.
        loading = false;
    }
    if (! word)
    {
        // A text that cannot be searched empties the list when it is new, while a load-more leaves
        // the list alone.
        if (! append)
        {
            listed = std::vector<Gif> {};
            resultOffset = 0;
        }
        return;
    }
    if (! api->isConfigured())
        return;

    const auto asked = generation;
    const int start = append ? resultOffset : 0;
    loading = true;
    // The thread takes copies of all it needs and never touches this, since it may outlive the
    // manager. The queue is held by reference and must outlive the thread.
    std::thread ([api = api, word = *word, start, cancelled = cancelled, weak = weak_from_this(), &mainQueue = queue, asked, append]
    {
        auto reply = api->search (word, start, pageSize, cancelled.get());
        if (cancelled->load())
            return;
        mainQueue.post ([weak, asked, append, reply = std::move (reply)]() mutable
        {
            const auto self = weak.lock();
            if (self == nullptr)
                return;
            // Compared on the message thread, where generation changes, so no new search can slip
            // in between this check and the updates below.
            if (! takeCollectionReply (reply, asked, self->generation, self->droppedAnswers, self->loading, self->requestError))
                return;
            auto gifs = std::move (reply).value();
            if (append)
            {
                // Moves on by what arrived, not by pageSize: 25 records and then 10 make the next
                // page start at 35.
                self->resultOffset += static_cast<int> (gifs.size());
                self->listed = appended (self->listed.get(), gifs);
                consoleLine ("NEW GIFS " + std::to_string (self->listed.get().size()));
            }
            else
            {
                self->resultOffset = static_cast<int> (gifs.size());
                self->listed = std::move (gifs);
            }
        });
    }).detach();
}

bool GiphyManager::addItem (Project& project, const Gif& gif, const AddTarget& target) const
{
    // The text goes in as it was typed, not trimmed as it is for the search.
    project.add (gifItem (gif), target, true, text);
    return true;
}

bool GiphyManager::previewItem (const Gif& gif, const std::function<void (PreviewedEffect::Wrapper)>& show) const
{
    show (PreviewedEffect::Wrapper { gifItem (gif) });
    return true;
}

} // namespace qv
