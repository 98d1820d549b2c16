#pragma once

#include "online/APIManager.h"
#include "online/APIState.h"
#include "online/PayloadChain.h"
#include "platform/dispatch/Published.h"

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qv {

class ChainPreset;
class MainQueue;

// The shared-chain feed: the page of chains published on the online service as presets, one of
// them as the live preview, and the publishing, updating and deleting of the user's own chains.
// Requests run off the main thread; every field changes on the main thread. Held by
// std::shared_ptr.
class ChainAPI : public std::enable_shared_from_this<ChainAPI>
{
public:
    using PresetList = std::vector<std::shared_ptr<ChainPreset>>;
    template <class T>
    using Done = std::function<void (T)>;

    // The records of one page taken in; the service is asked for no more.
    static constexpr std::size_t pageSize = 50;

    explicit ChainAPI (MainQueue& mainQueue);

    void link (std::weak_ptr<APIManager> client) { api = std::move (client); }
    std::shared_ptr<APIManager> client() const { return api.lock(); }

    // Progress and failure text of publishing and updating; the feed never touches it.
    const std::shared_ptr<APIState>& state() const noexcept { return requestState; }

    // The records of the last page, in the service's order.
    const std::vector<PayloadChain>& payloadData() const noexcept { return records; }
    // One preset per record whose code could be read, in record order.
    const Published<PresetList>& presets() const noexcept { return shown; }
    // Stores the list, then moves the preview to a random other preset.
    void setPresets (PresetList list);
    const Published<std::shared_ptr<ChainPreset>>& preview() const noexcept { return previewed; }
    const Published<int>& currentIndex() const noexcept { return index; }
    void setCurrentIndex (int newIndex) { index = newIndex; }

    // Loads the first page when no presets are held yet; done (main thread) either way.
    void loadFeed (std::function<void()> done = {});
    void fetchFeed (std::function<void()> done = {}) { loadFeed (std::move (done)); }
    // Loads the first page whatever is held, and installs it when it came.
    void reloadFeed (std::function<void()> done = {});
    // Installs a fetched page: records, presets, preview.
    void applyFeed (std::vector<PayloadChain> page);

    // The feed request and its judging; blocks, so off the main thread. Throws HttpError.
    static Judged<std::vector<PayloadChain>> getFeedPage (const APIManager& client);
    // The presets the records' codes give, each with the record's remote data; unreadable codes
    // are left out. Main thread (reading builds model objects).
    static PresetList presetsFromPayload (const std::vector<PayloadChain>& page);

    void pickRandomPreview();
    void showCurrentPreview();

    // Publishes the preset for the signed-in account; done receives the created record, or none
    // (signed out, refused, no answer) with failures shown through state.
    void publishChain (std::shared_ptr<ChainPreset> preset, Done<std::optional<PayloadChain>> done = {});
    // Replaces the shared chain's content; done receives whether the service took it.
    void updateChain (std::string id, std::shared_ptr<ChainPreset> preset, Done<bool> done = {});
    // Deletes the shared chain, then reloads the feed; done receives whether the service
    // confirmed the deletion.
    void deleteChain (std::string id, Done<bool> done = {});

    // The body that publishes or updates the preset: its chain's name, its chain code, the
    // signed-in account's id, public. None when it cannot be packed.
    static std::optional<PayloadChainCreate> chainBody (const ChainPreset& preset, const PayloadAuth& session);

private:
    MainQueue& queue;
    std::weak_ptr<APIManager> api;
    std::shared_ptr<APIState> requestState = std::make_shared<APIState>();
    std::vector<PayloadChain> records;
    Published<PresetList> shown;
    Published<std::shared_ptr<ChainPreset>> previewed;
    Published<int> index { 0 };
    std::mt19937 random { std::random_device {}() };
};

} // namespace qv
