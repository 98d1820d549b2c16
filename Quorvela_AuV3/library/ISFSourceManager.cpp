/*
 * Fetches shader lists from a sharing site and narrows them in memory to what the browser shows. A
 * selection or search change ends in fetchSearch or fetchProfile, which hand a request to send;
 * its worker posts the reply back to the main queue, where it fills searchResults or
 * accountResults. From there updateItems splits by layer kind and sorts into allItems, and
 * applyFilters cuts that down to shownItems. The generation counter ties replies to the request
 * that is still current. Rows must exist before a selected index means anything, so updateSources
 * has to run before any fetch can send.
 */
#include "library/ISFSourceManager.h"

#include "library/CollectionReply.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/settings/UserDefaults.h"
#include "project/AddTarget.h"
#include "project/Project.h"
#include "render/chain/VideoEffect.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <thread>

namespace qv {

namespace {

constexpr std::string_view searchDebounceKey = "search";

// The declaration of an image input inside the first comment: "TYPE", optional blanks, a colon,
// optional blanks, "image". The length of the match at the position, or 0.
std::size_t imageTypeMatch (std::string_view source, std::size_t at)
{
    // The quotes are part of both words, so a key that merely contains TYPE does not match. For
    // "TYPE": "image" with one blank the result is 6 + 1 + 1 + 7 = 15.
    constexpr std::string_view typeWord = "\"TYPE\"";
    constexpr std::string_view imageWord = "\"image\"";
    const auto isBlank = [] (char c) { return std::isspace (static_cast<unsigned char> (c)) != 0; };
    // The position must not exceed the length of the source, or compare throws; the caller passes
    // positions that find returned. A tail shorter than the word simply compares unequal.
    if (source.compare (at, typeWord.size(), typeWord) != 0)
        return 0;
    auto i = at + typeWord.size();
    while (i < source.size() && isBlank (source[i]))
        ++i;
    if (i >= source.size() || source[i] != ':')
        return 0;
    ++i;
    while (i < source.size() && isBlank (source[i]))
        ++i;
    if (source.compare (i, imageWord.size(), imageWord) != 0)
        return 0;
    return i + imageWord.size() - at;
}

// Whether the source holds "/*", then an image input declaration, then "*/", in that order and
// apart: what the pattern /\*.*?"TYPE"\s*:\s*"image".*?\*/ finds with the dot matching line
// breaks, without a regular-expression engine's recursion over a long source.
bool declaresImageInput (std::string_view source)
{
    // The last closing mark is the bound, because any closing mark after the declaration satisfies
    // the pattern.
    const auto open = source.find ("/*");
    const auto close = source.rfind ("*/");
    if (open == std::string_view::npos || close == std::string_view::npos)
        return false;
    for (auto at = source.find ("\"TYPE\"", open + 2); at != std::string_view::npos && at < close;
         at = source.find ("\"TYPE\"", at + 1))
    {
        // A "TYPE" with another value gives 0 and the loop goes on to the next one, so an image
        // input listed after a float input is still found.
        const auto length = imageTypeMatch (source, at);
        if (length > 0 && at + length <= close)
            return true;
    }
    return false;
}

// The text the ordering compares.
std::string sortKeyOf (const ISFShaderResponse& shader, const std::optional<std::string>& sort)
{
    if (sort == "date")
        return shader.createdAt();
    // The first public category wins here, while the category names gathered in updateItems prefer
    // the private one. A shader without categories gets an empty key and sorts first going
    // forward.
    if (sort == "category")
    {
        if (! shader.publicCategories().empty())
            return shader.publicCategories().front();
        if (! shader.privateCategories().empty())
            return shader.privateCategories().front();
        return {};
    }
    // Reached for "name", for no key at all and for a stored key that is none of the known ones.
    return shader.title();
}

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values.
std::string lowered (std::string_view text)
{
    std::string result (text);
    for (auto& c : result)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return result;
}

// The needle must be lowered by the caller, which lets applyFilters do it once for the whole list.
bool containsIgnoringCase (std::string_view text, const std::string& loweredNeedle)
{
    return lowered (text).find (loweredNeedle) != std::string::npos;
}

} // namespace

//==============================================================================
ISFSourceManager::ISFSourceManager (PassKey, Setup setup)
    : queue (*setup.mainQueue),
      debouncer (*setup.mainQueue),
      client (std::make_shared<ISFEditorAPI> (setup.siteAddress, std::move (setup.imageHostAddress), std::move (setup.network))),
      siteConfigured (! setup.siteAddress.empty())
{
}

ISFSourceManager::~ISFSourceManager()
{
    // Workers hold their own reference to this flag, so they can still read it after the manager
    // is gone.
    cancelled->store (true);
}

std::shared_ptr<ISFSourceManager> ISFSourceManager::create (Setup setup)
{
    auto manager = std::make_shared<ISFSourceManager> (PassKey {}, std::move (setup));
    // Start-up needs weak_from_this, which is empty until a shared_ptr owns the object, so it
    // cannot be done in the constructor.
    manager->startUp();
    return manager;
}

std::shared_ptr<ISFSourceManager> ISFSourceManager::decode (const Json& record, const CodingPath& path, Setup setup)
{
    requireObject (record, path);
    auto manager = std::make_shared<ISFSourceManager> (PassKey {}, std::move (setup));
    // The rows are built whether or not the record names accounts: a record without them (as
    // earlier versions wrote it) still lists the search and the maker's account.
    std::vector<std::string> names;
    // A member of the wrong type leaves the names empty instead of failing the whole record.
    try
    {
        if (auto stored = decodeMemberIfPresent<std::vector<std::string>> (record, "added_usernames", path))
            names = std::move (*stored);
    }
    catch (const DecodingError&)
    {
    }
    // Must come before the index is read, since the check below measures it against the rows built
    // here. With two saved accounts there are four rows, so a saved index of 3 is taken and 4
    // leaves the default of 1.
    manager->setAddedUsernames (std::move (names));
    try
    {
        // The start-up task fetches the row selected here.
        if (const auto index = decodeMemberIfPresent<std::int64_t> (record, "selected_source_index", path))
            if (*index >= 0 && *index < static_cast<std::int64_t> (manager->rows.size()))
                manager->selectedIndex = static_cast<int> (*index);
    }
    catch (const DecodingError&)
    {
    }
    manager->startUp();
    return manager;
}

// Only the accounts and the row go into the record; the sort key lives in UserDefaults, and the
// search text and fetched lists are not kept.
Json ISFSourceManager::encode() const
{
    Json record = Json::object();
    record["added_usernames"] = accounts;
    record["selected_source_index"] = selectedIndex;
    return record;
}

void ISFSourceManager::startUp()
{
    // Posted rather than run at once, so rows and a selection set before the queue gets to it are
    // the ones fetched.
    queue.post ([weak = weak_from_this()]
    {
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        // Both fetches check the kind of the selected row, so at most one of them sends a request.
        self->fetchProfile();
        self->fetchSearch (false);
        // The stored key as it is: nothing is written back at start-up.
        std::optional<std::string> saved { "date" };
        // A stored value that is not a string counts as absent and the key stays "date". Going
        // through setSort would write the value back.
        if (const auto stored = UserDefaults::standard().value (sortDefaultsKey); stored && stored->is_string())
            saved = stored->get<std::string>();
        self->sortKey = std::move (saved);
        self->updateItems();
    });
}

//==============================================================================
std::string ISFSourceManager::title (const FetchSource& source) const
{
    switch (source.kind)
    {
        case FetchSource::Kind::tessellumStudio: return "@" + std::string (ISFEditorAPI::makerAccount);
        case FetchSource::Kind::search:          return client->siteHostName();
        case FetchSource::Kind::favorites:       return "Favorites";
        // The "@" prefix must stay in step with removeUsername, which finds accounts by this text.
        case FetchSource::Kind::username:        return "@" + source.name;
    }
    return {};
}

// Gives none when the index is negative or past the rows, as before the first updateSources. The
// row is returned as a copy, so it stays valid when the rows are rebuilt.
std::optional<ISFSourceManager::FetchSource> ISFSourceManager::selectedSource() const
{
    if (selectedIndex < 0 || selectedIndex >= static_cast<int> (rows.size()))
        return std::nullopt;
    return rows[static_cast<std::size_t> (selectedIndex)];
}

void ISFSourceManager::updateSources()
{
    // The fixed rows come first: the search is row 0, the maker's account row 1 and the added
    // accounts follow from 2. The default selection of 1 and the reset to 0 in removeUsername rely
    // on this order.
    rows = { { FetchSource::Kind::search, {} }, { FetchSource::Kind::tessellumStudio, {} } };
    for (const auto& name : accounts)
        rows.push_back ({ FetchSource::Kind::username, name });
    std::vector<std::string> texts;
    for (const auto& row : rows)
        texts.push_back (title (row));
    sourceList = std::move (texts);
    consoleLine ("Set source list");
}

// Rebuilds the rows but leaves the selected index alone and fetches nothing, so the same index can
// now stand for another row.
void ISFSourceManager::setAddedUsernames (std::vector<std::string> names)
{
    accounts = std::move (names);
    updateSources();
}

void ISFSourceManager::reload()
{
    updateSources();
}

void ISFSourceManager::addUsername (const std::string& name)
{
    auto names = accounts;
    // Appending keeps the indices of the existing rows valid. A name already in the list is added
    // a second time.
    names.push_back (name);
    setAddedUsernames (std::move (names));
}

void ISFSourceManager::removeUsername (const std::string& rowText)
{
    auto names = accounts;
    // For "@ann" every "ann" goes. The fixed rows are not in this list, so their texts remove
    // nothing.
    std::erase_if (names, [&] (const std::string& name) { return "@" + name == rowText; });
    setAddedUsernames (std::move (names));
    selectedIndex = sourceList.get().empty() ? -1 : 0;
    postReloadSelectedSource();
}

// The index is not checked here; one outside the rows makes selectedSource give none, and the
// reload then does nothing.
void ISFSourceManager::setSelectedSourceIndex (int index)
{
    selectedIndex = index;
    postReloadSelectedSource();
}

// The row is looked up when the task runs, not when it is posted. Two quick selections of accounts
// therefore both ask for the second one, and fetchProfile drops the repeat while the first is
// loading.
void ISFSourceManager::postReloadSelectedSource()
{
    queue.post ([weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->reloadSelectedSource();
    });
}

void ISFSourceManager::reloadSelectedSource()
{
    const auto source = selectedSource();
    if (! source)
        return;
    if (source->kind == FetchSource::Kind::search)
        search();
    else
        fetchProfile();
}

//==============================================================================
bool ISFSourceManager::isGenerator (const ISFShaderResponse& shader)
{
    // The site's type decides only in this direction; any other type still leaves the decision to
    // the source.
    if (shader.shaderType() == "generator")
        return true;
    return ! declaresImageInput (shader.rawFragmentSource());
}

void ISFSourceManager::updateItems()
{
    const auto source = selectedSource();
    // Everything but the search row, including no selection at all, shows the account list.
    const auto& base = source && source->kind == FetchSource::Kind::search ? searchResults : accountResults;

    std::vector<ISFShaderResponse> kept;
    for (const auto& shader : base)
        if (isGenerator (shader) == layers)
            kept.push_back (shader);

    // Sorting pairs of key and index computes each key once and avoids moving whole shaders about
    // while sorting.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve (kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        keys.emplace_back (sortKeyOf (kept[i], sortKey), i);
    const bool forward = direction == SortDirection::forward;
    // Swapping the operands, rather than reversing the result, keeps equal keys in their incoming
    // order both ways: keys b, a, b at 0, 1, 2 sort in reverse to 0, 2, 1. Keys compare by bytes,
    // so "Zoo" comes before "apple" going forward.
    std::ranges::stable_sort (keys, [forward] (const auto& a, const auto& b)
    {
        return forward ? a.first < b.first : b.first < a.first;
    });
    allItems.clear();
    for (const auto& [key, index] : keys)
        allItems.push_back (kept[index]);

    applyFilters();

    // Collected from allItems and not from the filtered list, so choosing a category does not
    // empty the choice of the others. The set removes duplicates and sorts.
    std::set<std::string> names;
    for (const auto& shader : allItems)
    {
        if (! shader.privateCategories().empty())
            names.insert (shader.privateCategories().front());
        else if (! shader.publicCategories().empty())
            names.insert (shader.publicCategories().front());
    }
    categoryNames.assign (names.begin(), names.end());
}

// A shader must pass both the category and the text. The order of allItems is kept, so a change of
// filter needs no new sort.
void ISFSourceManager::applyFilters()
{
    std::vector<ISFShaderResponse> result;
    const auto needle = lowered (text);
    for (const auto& shader : allItems)
    {
        // A category without a name lets every shader through; a named one must equal an entry of
        // either list exactly, case included.
        if (const auto& name = category.name())
        {
            const auto inList = [&] (const std::vector<std::string>& list) { return std::ranges::find (list, *name) != list.end(); };
            if (! inList (shader.publicCategories()) && ! inList (shader.privateCategories()))
                continue;
        }
        // One hit in the title or in any category is enough.
        if (! text.empty())
        {
            const auto matches = [&] (const std::string& each) { return containsIgnoringCase (each, needle); };
            if (! matches (shader.title()) && std::ranges::none_of (shader.publicCategories(), matches)
                && std::ranges::none_of (shader.privateCategories(), matches))
                continue;
        }
        result.push_back (shader);
    }
    shownItems = std::move (result);
}

void ISFSourceManager::setSearchText (std::string newText)
{
    // Without this check, setting the same text again would throw away a running search and start
    // its delay anew.
    if (newText == text)
        return;
    text = std::move (newText);
    search();
}

void ISFSourceManager::setIsLayer (bool on)
{
    // Only splits again what is already loaded; no request is sent.
    layers = on;
    updateItems();
}

void ISFSourceManager::setSort (std::optional<std::string> key)
{
    sortKey = std::move (key);
    // Clearing the key sorts by title for now but leaves the stored key, which the next start-up
    // reads again.
    if (sortKey)
        UserDefaults::standard().setValue (sortDefaultsKey, *sortKey);
    updateItems();
}

void ISFSourceManager::setSortDirection (SortDirection newDirection)
{
    direction = newDirection;
    updateItems();
}

void ISFSourceManager::toggleSortDirection()
{
    setSortDirection (direction == SortDirection::forward ? SortDirection::reverse : SortDirection::forward);
}

void ISFSourceManager::setSelectedCategory (SourceCollectionCategory newCategory)
{
    // The sort order and the category names do not depend on the chosen category, so the last
    // stage alone is run again.
    category = std::move (newCategory);
    applyFilters();
}

//==============================================================================
void ISFSourceManager::invalidateRequests()
{
    // Running workers are not stopped; their replies carry the older number and fail the
    // comparison in send. Nothing current is left, so loading ends here and not when those replies
    // arrive.
    ++generation;
    loading = false;
}

void ISFSourceManager::send (ISFEditorAPI::Request request,
                             std::function<void (ISFSourceManager&, std::vector<ISFShaderResponse>)> apply)
{
    // Taken on the message thread before the worker starts, so it names the selection or search
    // that asked.
    const auto asked = generation;
    // Copied before the request is moved into the worker below; fetchSearch and fetchProfile
    // compare against it to spot a repeat.
    inFlight = request;
    loading = true;
    // The detached worker owns the client and the flag jointly but holds the manager only weakly,
    // so a slow request does not keep the manager alive. The queue is held by reference and has to
    // outlive the worker.
    std::thread ([api = std::shared_ptr<const ISFEditorAPI> (client), request = std::move (request), cancelled = cancelled,
                  weak = weak_from_this(), &mainQueue = queue, asked, apply = std::move (apply)]() mutable
    {
        auto reply = api->perform (request, cancelled.get());
        if (cancelled->load())
            return;
        mainQueue.post ([weak = std::move (weak), asked, reply = std::move (reply), apply = std::move (apply)]() mutable
        {
            // Locked only here, on the main queue, so the worker itself never owns the manager.
            const auto self = weak.lock();
            if (self == nullptr)
                return;
            // An answer to a selection or search that has been replaced meanwhile is no answer.
            if (! takeCollectionReply (reply, asked, self->generation, self->droppedAnswers, self->loading, self->requestError))
                return;
            apply (*self, std::move (reply).value());
        });
    }).detach();
}

void ISFSourceManager::search()
{
    const auto source = selectedSource();
    if (! source || source->kind != FetchSource::Kind::search)
    {
        // An account's list is loaded already, so the text narrows it at once, without delay or
        // request.
        applyFilters();
        return;
    }
    client->page = 0;
    client->currentResult = 0;
    // A page of an earlier search must not land on the new one.
    invalidateRequests();
    // The row is checked again by fetchSearch after the delay, since the selection may have
    // changed in between.
    debouncer.debounce (std::string (searchDebounceKey), searchDelay, [weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->fetchSearch (false);
    });
}

void ISFSourceManager::fetch()
{
    fetchSearch (true);
}

void ISFSourceManager::fetchSearch (bool loadMore)
{
    const auto source = selectedSource();
    if (! siteConfigured || ! source || source->kind != FetchSource::Kind::search)
        return;
    // Pages follow one another; a fresh search replaces whatever runs.
    if (loadMore && loading.get())
        return;
    if (! loadMore)
    {
        // The same first page asked for again while it loads: the answer on its way will do.
        if (loading.get() && inFlight == client->searchRequest (text, layers, false))
            return;
        invalidateRequests();
        client->page = 0;
        client->currentResult = 0;
    }
    auto request = client->searchRequest (text, layers, loadMore);
    send (std::move (request), [searched = text] (ISFSourceManager& self, std::vector<ISFShaderResponse> shaders)
    {
        // The count grows by what arrived: pages of 20 and then 15 shaders bring it to 20 and then
        // 35. A page below 1 replaces the list and a later one is appended.
        self.client->currentResult += static_cast<int> (shaders.size());
        if (self.client->page < 1)
            self.searchResults = std::move (shaders);
        else
            self.searchResults.insert (self.searchResults.end(), shaders.begin(), shaders.end());
        self.updateItems();
        self.lastSearched = searched;
    });
}

void ISFSourceManager::fetchProfile()
{
    const auto source = selectedSource();
    if (! siteConfigured || ! source || source->kind == FetchSource::Kind::search || source->kind == FetchSource::Kind::favorites)
        return;
    // The maker's row carries no name of its own, so the account comes from the constant.
    const auto username = source->kind == FetchSource::Kind::tessellumStudio ? std::string (ISFEditorAPI::makerAccount) : source->name;
    auto request = client->profileRequest (username);
    if (loading.get() && inFlight == request)
        return;
    // The account asked for now is the one shown: an earlier request's answer is dropped.
    invalidateRequests();
    send (std::move (request), [] (ISFSourceManager& self, std::vector<ISFShaderResponse> shaders)
    {
        // The reversed order shows wherever sort keys are equal, as the stable sort in updateItems
        // keeps it.
        std::ranges::reverse (shaders);
        self.accountResults = std::move (shaders);
        self.updateItems();
    });
}

void ISFSourceManager::clearCache()
{
    std::thread ([api = std::shared_ptr<const ISFEditorAPI> (client), weak = weak_from_this(), &mainQueue = queue]
    {
        // Clearing runs off the message thread, and the reload is posted only once it has
        // returned, so the new request does not start ahead of it.
        api->network().cache().removeAll();
        mainQueue.post ([weak]
        {
            if (const auto self = weak.lock())
                self->reloadSelectedSource();
        });
    }).detach();
}

//==============================================================================
bool ISFSourceManager::addItem (Project& project, const ISFShaderResponse& shader, const AddTarget& target) const
{
    // The layer switch decides how the item is built and how it is added, so the shader should
    // come from the list now shown. A failed build returns before the project is touched.
    const auto item = VideoEffect::fromShader (shader, layers);
    if (item == nullptr)
        return false;
    project.add (item, target, layers, item->renderer().get().name());
    return true;
}

bool ISFSourceManager::previewItem (const ISFShaderResponse& shader, const std::function<void (PreviewedEffect::Wrapper)>& show) const
{
    const auto item = VideoEffect::fromShader (shader, layers);
    if (item == nullptr)
        return false;
    show (PreviewedEffect::Wrapper { item });
    return true;
}

} // namespace qv
