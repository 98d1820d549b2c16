#pragma once

#include "library/PexelsAPIClient.h"
#include "library/SourceCollectionManager.h"
#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Published.h"
#include "project/PreviewedEffect.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class Project;
struct AddTarget;

// The add browser's stock videos: with an empty search text the service's popular videos, with a
// text a landscape search a second after the typing stops, ten per page; load-more appends the
// next page of either list, dropping videos already listed. Favourites are JSON files named by
// the video's id in the stock-video favourites folder. Adds a video as a video layer, or into a
// video layer's clip list, and previews one. Requests run on worker threads; an answer to a
// request that a newer one has replaced is dropped, load-more never overlaps another request,
// and a failed request keeps the list and says why in lastError. Message thread; held by
// std::shared_ptr.
class PexelsManager final : public SourceCollectionManager, public std::enable_shared_from_this<PexelsManager>
{
public:
    static constexpr int pageSize = 10;
    static constexpr std::chrono::milliseconds searchDelay { 1000 };

    static std::shared_ptr<PexelsManager> create (std::shared_ptr<const PexelsAPIClient> client,
                                                  MainQueue& mainQueue = MainQueue::shared());
    ~PexelsManager() override;

    const Published<bool>& isLoading() const noexcept { return loading; }
    const Published<std::vector<PexelsVideo>>& items() const noexcept { return listed; }
    const Published<std::vector<PexelsVideo>>& favorites() const noexcept { return favourites; }
    const Published<std::optional<std::string>>& lastError() const noexcept { return requestError; }
    // The page of the list shown, for the search text or the popular list it came from.
    int currentPage() const noexcept { return shownPage; }
    // The last answer named a next page.
    bool hasMore() const noexcept { return morePages; }
    // How many answers came for a request that had been replaced (and were dropped).
    std::size_t answersDropped() const noexcept { return droppedAnswers; }

    const std::string& searchText() const noexcept { return text; }
    // A different text is searched one second after the last change (the popular list when empty).
    void setSearchText (std::string newText);

    // The browser's favourites switch: show the favourites only.
    const Published<bool>& isFavorite() const noexcept { return favouritesOnly; }
    void setIsFavorite (bool on) { favouritesOnly = on; }

    bool isRemote() const override { return true; }
    bool bigItems() const override { return true; }

    // The next page of the list shown; nothing while a request runs.
    void fetch() override;
    // The first showing lists the popular videos and reads the favourites.
    void reload() override;

    // Whether a favourite has the video's id.
    bool favoriteState (const PexelsVideo& video) const;
    // Writes or removes the video's favourite file, then reads the favourites again. False when
    // the file could not be written or removed (the reason is printed and kept in lastError).
    bool setFavorite (const PexelsVideo& video, bool on);
    // Reads every file of the favourites folder that holds a stock video, in the folder's order.
    void readFavorites();

    // Into the target's clip list, or as a new video layer named by the search text
    // ("Pexel Video" when there is none).
    bool addItem (Project& project, const PexelsVideo& video, const AddTarget& target) const;
    bool previewItem (const PexelsVideo& video, const std::function<void (PreviewedEffect::Wrapper)>& show) const;

    // The cell's text: the duration as "<minutes>m <seconds>s", hours dropped.
    static std::string title (const PexelsVideo& video);
    // The favourite file's name: the video's id and ".json".
    static std::string favoriteFileName (const PexelsVideo& video);

private:
    struct PassKey
    {
    };

public:
    PexelsManager (PassKey, std::shared_ptr<const PexelsAPIClient> client, MainQueue& mainQueue);

private:
    // Page 1 of the query replaces the list; a later page is appended to it.
    void fetchVideos (const std::string& query, int page);

    MainQueue& queue;
    Debouncer debouncer;
    std::shared_ptr<const PexelsAPIClient> api;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>> (false);
    std::uint64_t generation = 0;
    std::size_t droppedAnswers = 0;

    Published<bool> loading { false };
    Published<std::vector<PexelsVideo>> listed;
    Published<std::vector<PexelsVideo>> favourites;
    Published<std::optional<std::string>> requestError;
    Published<bool> favouritesOnly { false };
    // The files each favourite id was read from.
    std::map<std::int64_t, std::vector<std::filesystem::path>> favouriteFiles;
    std::string text;
    // The query whose pages are listed, and the last of them.
    std::optional<std::string> listedQuery;
    int shownPage = 1;
    bool morePages = false;
    bool hasFetched = false;
};

} // namespace qv
