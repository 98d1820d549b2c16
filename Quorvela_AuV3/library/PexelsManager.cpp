/*
 * Keeps the list of stock videos shown in the add browser, fetches its pages on worker threads and
 * stores favourites as files. A changed search text waits in the debouncer, then fetchVideos
 * starts a detached thread whose answer is posted back to the main queue, where the members are
 * updated. The generation number ties an answer to the list it was asked for, and a shared cancel
 * flag lets workers outlive the manager. Favourites take a separate path: setFavorite changes the
 * files and readFavorites rebuilds the list from them.
 */
#include "library/PexelsManager.h"

#include "library/CollectionReply.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "project/AddTarget.h"
#include "project/ProjectFileManager.h"
#include "sources/video/VideoRenderer.h"
#include "sources/video/VideoSources.h"

#include <algorithm>
#include <thread>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr JsonLimits favouriteLimits { 4u * 1024u * 1024u, 64 };

// The videos in order, each one equal to a video already kept left out.
std::vector<PexelsVideo> withoutRepeats (std::vector<PexelsVideo> videos)
{
    // When page 1 gave A, B and page 2 gives B, C, the result is A, B, C. Each video is compared
    // with all those kept, so the cost grows with the square of the list's length.
    std::vector<PexelsVideo> kept;
    kept.reserve (videos.size());
    for (auto& video : videos)
        if (std::find (kept.begin(), kept.end(), video) == kept.end())
            kept.push_back (std::move (video));
    return kept;
}

} // namespace

PexelsManager::PexelsManager (PassKey, std::shared_ptr<const PexelsAPIClient> client, MainQueue& mainQueue)
    : queue (mainQueue), debouncer (mainQueue), api (std::move (client))
{
}

// The private PassKey makes this the way to construct a manager, so a shared_ptr owns it and
// weak_from_this works in the callbacks.
std::shared_ptr<PexelsManager> PexelsManager::create (std::shared_ptr<const PexelsAPIClient> client, MainQueue& mainQueue)
{
    return std::make_shared<PexelsManager> (PassKey {}, std::move (client), mainQueue);
}

PexelsManager::~PexelsManager()
{
    // Workers hold their own reference to the flag, so it stays valid after the manager is gone. A
    // worker that sees it set posts no answer.
    cancelled->store (true);
}

std::string PexelsManager::title (const PexelsVideo& video)
{
    // The remainder of a negative number is negative in C++, so an hour is added and the remainder
    // taken again to land in 0 to 3599. A duration of 3725 gives 125, shown as "2m 5s".
    const auto seconds = ((video.duration % 3600) + 3600) % 3600;
    return std::to_string (seconds / 60) + "m " + std::to_string (seconds % 60) + "s";
}

std::string PexelsManager::favoriteFileName (const PexelsVideo& video)
{
    return std::to_string (video.id) + ".json";
}

void PexelsManager::setSearchText (std::string newText)
{
    // Setting the same text again neither restarts the delay nor repeats the search.
    if (newText == text)
        return;
    text = std::move (newText);
    // The text is read when the delay ends, not captured here. Until that search is answered,
    // listedQuery differs from text, which is how fetch knows to ask for page 1.
    debouncer.debounce ("stock-video-search", searchDelay, [weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->fetchVideos (self->text, 1);
    });
}

void PexelsManager::reload()
{
    if (hasFetched)
        return;
    // Set before the posted call runs, so a second reload in the meantime starts nothing.
    hasFetched = true;
    queue.post ([weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->fetchVideos ({}, 1);
    });
    readFavorites();
}

void PexelsManager::fetch()
{
    // The next page number comes from shownPage, which moves only when an answer arrives, so an
    // overlapping call would ask for the same page twice.
    if (loading.get())
        return;
    // A text whose first page has not arrived (still waiting, or failed) is asked for from its start.
    if (listedQuery != text)
        fetchVideos (text, 1);
    else
        fetchVideos (text, shownPage + 1);
}

void PexelsManager::fetchVideos (const std::string& query, int page)
{
    if (page == 1)
    {
        // A new list: whatever runs for the previous one is no longer wanted.
        ++generation;
        loading = false;
    }
    if (! api->isConfigured())
    {
        requestError = std::string ("No stock video key and address are set.");
        return;
    }

    // The number travels with the request and is compared with the current generation on arrival:
    // an answer asked at 3 that finds 4 is stale. Later pages do not raise it, so they stay valid
    // until a new page 1 is started.
    const auto asked = generation;
    loading = true;
    // The thread gets copies of the query and shared ownership of the client and the flag, so it
    // never touches the manager. The queue is held by reference and must outlive the thread.
    std::thread ([api = api, query, page, cancelled = cancelled, weak = weak_from_this(), &mainQueue = queue, asked]
    {
        // A placeholder to give the variable a value; both branches below overwrite it.
        PexelsAPIClient::Reply reply = failure (std::string());
        if (query.empty())
        {
            PexelsAPIClient::PopularQuery popular;
            popular.page = page;
            popular.perPage = pageSize;
            reply = api->popular (popular, cancelled.get());
        }
        else
        {
            PexelsAPIClient::SearchQuery search;
            search.query = query;
            search.orientation = "landscape";
            search.page = page;
            search.perPage = pageSize;
            reply = api->search (search, cancelled.get());
        }
        if (cancelled->load())
            return;
        mainQueue.post ([weak, asked, query, page, reply = std::move (reply)]() mutable
        {
            // Locked on the main queue and not in the worker, so a worker thread never holds the
            // last reference and never runs the destructor.
            const auto self = weak.lock();
            if (self == nullptr)
                return;
            // On false the list, listedQuery and shownPage stay as they were, so after page 3
            // fails the next fetch asks for page 3 again.
            if (! takeCollectionReply (reply, asked, self->generation, self->droppedAnswers, self->loading, self->requestError))
                return;
            auto answer = std::move (reply).value();
            self->morePages = answer.hasNextPage;
            std::vector<PexelsVideo> videos;
            if (page > 1)
                videos = self->listed.get();
            videos.insert (videos.end(), std::make_move_iterator (answer.videos.begin()),
                           std::make_move_iterator (answer.videos.end()));
            // The query and page are set before the list, so whatever reacts to the new list finds
            // them already matching it.
            self->listedQuery = query;
            self->shownPage = page;
            self->hasFetched = true;
            self->listed = withoutRepeats (std::move (videos));
        });
    }).detach();
}

bool PexelsManager::favoriteState (const PexelsVideo& video) const
{
    const auto& all = favourites.get();
    return std::any_of (all.begin(), all.end(), [&] (const PexelsVideo& each) { return each.id == video.id; });
}

void PexelsManager::readFavorites()
{
    std::vector<PexelsVideo> read;
    std::map<std::int64_t, std::vector<fs::path>> files;
    for (const auto& path : ProjectFileManager::listFavorites (false))
    {
        try
        {
            // Decoding comes before the map is touched, so a file that cannot be read or decoded
            // is skipped and leaves no entry for an id.
            auto video = decodeJsonText<PexelsVideo> (readWholeFile (path), favouriteLimits);
            auto& paths = files[video.id];
            // Every path is recorded even when the video is already listed, so that setFavorite
            // can remove all files of one id.
            paths.push_back (path);
            // An id kept under two names (an older file named by its duration) is listed once.
            if (paths.size() == 1)
                read.push_back (std::move (video));
        }
        catch (const FileError&)
        {
        }
        catch (const DecodingError&)
        {
        }
    }
    favouriteFiles = std::move (files);
    favourites = std::move (read);
}

bool PexelsManager::setFavorite (const PexelsVideo& video, bool on)
{
    bool done = true;
    const auto fail = [&] (const std::string& line) {
        consoleLine (line);
        requestError = line;
        done = false;
    };

    const auto folder = ProjectFileManager::favoritesFolder (false);
    std::vector<fs::path> stale;
    if (const auto known = favouriteFiles.find (video.id); known != favouriteFiles.end())
        stale = known->second;

    if (! folder)
        fail ("Error = " + folder.error());
    else if (on)
    {
        const auto path = folder.value() / favoriteFileName (video);
        try
        {
            // The new file is written before older ones are removed. If the write fails, the
            // removal list is cleared, so the favourite's earlier files stay on disk.
            writeFileAtomically (path, encodeJsonText (video));
            // Older files of the same video (named by its duration) give way to this one.
            std::erase (stale, path);
        }
        catch (const EncodingError&)
        {
            done = false;
            stale.clear();
        }
        catch (const FileError& error)
        {
            fail (std::string ("Error = ") + error.what());
            stale.clear();
        }
    }
    else if (stale.empty())
        stale.push_back (folder.value() / favoriteFileName (video));

    for (const auto& path : stale)
    {
        std::error_code error;
        // Removing a missing file returns false without setting an error, so both results are
        // checked and a missing file counts as a failure.
        if (! fs::remove (path, error) || error)
            fail ("Error removing favorite: " + (error ? error.message() : path.filename().string() + " does not exist"));
    }
    // Read again even after a failure, so the list and the known paths follow what is really on
    // disk.
    readFavorites();
    return done;
}

bool PexelsManager::addItem (Project& project, const PexelsVideo& video, const AddTarget& target) const
{
    // The name comes from the current text, which may be newer than the query whose videos are
    // listed.
    addVideoSource (project, target, ExternalVideoSource { video }, text.empty() ? std::string ("Pexel Video") : text);
    return true;
}

bool PexelsManager::previewItem (const PexelsVideo& video, const std::function<void (PreviewedEffect::Wrapper)>& show) const
{
    auto layer = VideoRenderer::create();
    layer->setupVideo (ExternalVideoSource { video }, true);
    show (PreviewedEffect::Wrapper { PreviewedEffect::Source { std::move (layer) } });
    return true;
}

} // namespace qv
