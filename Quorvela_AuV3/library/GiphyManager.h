#pragma once

#include "library/GiphyAPIClient.h"
#include "library/SourceCollectionManager.h"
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
#include <vector>

namespace qv {

class Project;
struct AddTarget;

// The add browser's GIF search: searches one word a second after the typing stops, pages on 25
// at a time, adds a GIF as a GIF layer and previews one. Requests run on worker threads; an
// answer for a text that is no longer the one searched is dropped, and load-more never overlaps
// another request. A failed request keeps the list and says why in lastError. Not saved.
// Message thread; held by std::shared_ptr.
class GiphyManager final : public SourceCollectionManager, public std::enable_shared_from_this<GiphyManager>
{
public:
    static constexpr int pageSize = 25;
    static constexpr std::chrono::milliseconds searchDelay { 1000 };

    static std::shared_ptr<GiphyManager> create (std::shared_ptr<const GiphyAPIClient> client,
                                                 MainQueue& mainQueue = MainQueue::shared());
    ~GiphyManager() override;

    const Published<bool>& isLoading() const noexcept { return loading; }
    const Published<std::vector<Gif>>& items() const noexcept { return listed; }
    const Published<std::optional<std::string>>& lastError() const noexcept { return requestError; }
    // How many results of the current search are listed: the offset of the next page.
    int offset() const noexcept { return resultOffset; }
    // How many answers came for a text that had been replaced (and were dropped).
    std::size_t answersDropped() const noexcept { return droppedAnswers; }

    const std::string& searchText() const noexcept { return text; }
    // A different text searches it one second after the last change.
    void setSearchText (std::string newText);

    bool bigItems() const override { return true; }

    // The next page; nothing while a request runs.
    void fetch() override;
    // The first showing asks for the current text once.
    void reload() override;

    // A GIF layer showing the record, added at the target under the search text as its name.
    bool addItem (Project& project, const Gif& gif, const AddTarget& target) const;
    bool previewItem (const Gif& gif, const std::function<void (PreviewedEffect::Wrapper)>& show) const;

private:
    struct PassKey
    {
    };

public:
    GiphyManager (PassKey, std::shared_ptr<const GiphyAPIClient> client, MainQueue& mainQueue);

private:
    // The text as it is searched: trimmed; none when it is empty or more than one word.
    std::optional<std::string> query() const;
    void fetchPage (bool append);

    MainQueue& queue;
    Debouncer debouncer;
    std::shared_ptr<const GiphyAPIClient> api;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>> (false);
    std::uint64_t generation = 0;
    std::size_t droppedAnswers = 0;

    Published<bool> loading { false };
    Published<std::vector<Gif>> listed;
    Published<std::optional<std::string>> requestError;
    std::string text;
    int resultOffset = 0;
    bool hasFetched = false;
};

} // namespace qv
