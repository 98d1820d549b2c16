#pragma once

#include "library/ISFEditorAPI.h"
#include "library/SourceCollectionManager.h"
#include "platform/coding/Json.h"
#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Published.h"
#include "project/PreviewedEffect.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class CodingPath;
class Project;
struct AddTarget;

// The add browser's collection of ISF shaders from the shader-sharing site: the site search,
// the maker's account and the accounts the user added. It splits them into generators (layers)
// and filters (effects), sorts them, filters them by category and text, and turns one into a
// chain item. Requests run on worker threads; their answers are applied on the message thread,
// and an answer to a selection or search that is no longer current is dropped. A failed request
// keeps the list shown and says why in lastError. Saved in globalState.json as "isf_a_p_i" (the
// added accounts and the selected row). Message thread; held by std::shared_ptr.
class ISFSourceManager final : public SourceCollectionManager, public std::enable_shared_from_this<ISFSourceManager>
{
public:
    // One row of the source list.
    struct FetchSource
    {
        enum class Kind
        {
            tessellumStudio,
            search,
            favorites,
            username
        };
        Kind kind = Kind::search;
        std::string name; // the account, for username

        bool operator== (const FetchSource&) const = default;
    };

    enum class SortDirection
    {
        forward,
        reverse
    };

    static constexpr std::string_view sortDefaultsKey = "isfSort";
    static constexpr std::chrono::milliseconds searchDelay { 1000 };

    struct Setup
    {
        // The site's address and the image host's delivery address (settings; empty: no requests).
        std::string siteAddress;
        std::string imageHostAddress;
        // None: a network manager with the site's cache sizes.
        std::shared_ptr<const CachingNetworkManager> network;
        MainQueue* mainQueue = &MainQueue::shared();
    };

    // A fresh manager: no rows until reload or a change of the added accounts; row 1 selected.
    static std::shared_ptr<ISFSourceManager> create (Setup setup);
    // The manager a saved "isf_a_p_i" record describes: its added accounts and, when it names a
    // row, the selected row. Throws DecodingError when the record is no object; members of the
    // wrong type are passed over.
    static std::shared_ptr<ISFSourceManager> decode (const Json& record, const CodingPath& path, Setup setup);
    // {"added_usernames": [...], "selected_source_index": n}.
    Json encode() const;

    ~ISFSourceManager() override;

    //==============================================================================
    // State the browser shows.

    const Published<bool>& isLoading() const noexcept { return loading; }
    const Published<std::vector<ISFShaderResponse>>& items() const noexcept { return shownItems; }
    // The display texts of the rows.
    const Published<std::vector<std::string>>& sourceTexts() const noexcept { return sourceList; }
    // Why the last request failed; none once one succeeds.
    const Published<std::optional<std::string>>& lastError() const noexcept { return requestError; }

    const std::vector<FetchSource>& sources() const noexcept { return rows; }
    // The display text of a row.
    std::string title (const FetchSource& source) const;
    std::optional<FetchSource> selectedSource() const;

    const std::string& searchText() const noexcept { return text; }
    // A different text starts a search (or filters an account's list); the same does nothing.
    void setSearchText (std::string newText);

    bool isLayer() const noexcept { return layers; }
    // Rebuilds the list.
    void setIsLayer (bool on);

    int selectedSourceIndex() const noexcept { return selectedIndex; }
    // Loads the selected row.
    void setSelectedSourceIndex (int index);

    const std::optional<std::string>& sort() const noexcept { return sortKey; }
    // Stores a present key under "isfSort" and rebuilds the list.
    void setSort (std::optional<std::string> key);
    SortDirection sortDirection() const noexcept { return direction; }
    void setSortDirection (SortDirection newDirection);

    const SourceCollectionCategory& selectedCategory() const noexcept { return category; }
    void setSelectedCategory (SourceCollectionCategory newCategory);

    const std::vector<std::string>& addedUsernames() const noexcept { return accounts; }
    void setAddedUsernames (std::vector<std::string> names);

    // The client; its paging is read and reset on the message thread.
    ISFEditorAPI& api() noexcept { return *client; }

    //==============================================================================
    // The collection.

    bool canToggleLayer() const override { return true; }
    bool canLoadMore() const override { return true; }
    bool canSearch() const override { return true; }
    bool hasCategories() const override { return true; }
    bool canSort() const override { return true; }
    bool sortAsc() const override { return direction == SortDirection::forward; }
    std::vector<std::string> sortOptions() const override { return { "date", "name", "category" }; }
    std::vector<std::string> categories() const override { return categoryNames; }
    std::vector<std::string> searchSourceList() const override { return sourceList.get(); }

    void toggleSortDirection() override;
    // The next page of the site search; nothing while a request runs or on an account row.
    void fetch() override;
    // Rebuilds the rows; asks nothing.
    void reload() override;
    void addUsername (const std::string& name) override;
    // Removes every account whose row text ("@" + name) is the text, selects the site search
    // and searches.
    void removeUsername (const std::string& rowText) override;
    // Drops every cached answer, then loads the selected row again.
    void clearCache() override;

    // Builds a chain item from the shader (writing its files into the user's shader folder) and
    // adds it to the project at the target: a layer from the generator list, an effect from the
    // filter list. False, adding nothing, when the item cannot be built.
    bool addItem (Project& project, const ISFShaderResponse& shader, const AddTarget& target) const;
    // Builds the item and hands it to show (the UI state's preview); false when it cannot be built.
    bool previewItem (const ISFShaderResponse& shader, const std::function<void (PreviewedEffect::Wrapper)>& show) const;

    // A shader is a generator unless its leading comment declares an input of TYPE "image"; one
    // the site calls a generator always is.
    static bool isGenerator (const ISFShaderResponse& shader);

    // The shader's page and thumbnail addresses.
    std::optional<std::string> link (const ISFShaderResponse& shader) const { return client->link (shader); }
    std::optional<std::string> thumbnail (const ISFShaderResponse& shader) const { return client->thumbnail (shader); }

    // The rows' lists, for the browser's and the tests' reading.
    const std::vector<ISFShaderResponse>& remoteSearchResult() const noexcept { return searchResults; }
    const std::vector<ISFShaderResponse>& profileResults() const noexcept { return accountResults; }
    // How many answers came for a selection or search that had been replaced (and were dropped).
    std::size_t answersDropped() const noexcept { return droppedAnswers; }

private:
    struct PassKey
    {
    };

public:
    ISFSourceManager (PassKey, Setup setup);

private:
    void startUp();
    void updateSources();
    void updateItems();
    void applyFilters();
    void search();
    void fetchSearch (bool loadMore);
    void fetchProfile();
    void reloadSelectedSource();
    void postReloadSelectedSource();

    // Drops every request under way: their answers are no longer wanted.
    void invalidateRequests();
    // Sends the request on a worker thread; the answer comes back through apply on the message
    // thread when it is still wanted.
    void send (ISFEditorAPI::Request request, std::function<void (ISFSourceManager&, std::vector<ISFShaderResponse>)> apply);

    MainQueue& queue;
    Debouncer debouncer;
    std::shared_ptr<ISFEditorAPI> client;
    bool siteConfigured = false;
    // Set when the manager goes, so requests under way give up.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>> (false);
    std::uint64_t generation = 0;
    std::size_t droppedAnswers = 0;
    // The request of the current generation; what it asks is meaningful while loading.
    ISFEditorAPI::Request inFlight;

    Published<bool> loading { false };
    Published<std::vector<ISFShaderResponse>> shownItems;
    Published<std::vector<std::string>> sourceList;
    Published<std::optional<std::string>> requestError;

    SourceCollectionCategory category = SourceCollectionCategory::all();
    int selectedIndex = 1;
    std::vector<std::string> accounts;
    std::optional<std::string> sortKey { "date" };
    SortDirection direction = SortDirection::reverse;
    std::vector<FetchSource> rows;
    std::vector<ISFShaderResponse> searchResults;
    std::vector<ISFShaderResponse> accountResults;
    std::vector<ISFShaderResponse> allItems;
    bool layers = true;
    std::vector<std::string> categoryNames;
    std::string text;
    std::optional<std::string> lastSearched;
};

} // namespace qv
