/*
 * Fetches the page of shared chains, turns its records into presets and keeps one of them as the
 * preview. A reload runs getFeedPage in an online task, then returns to the main queue, where
 * applyFeed stores the records, builds the presets and has setPresets pick a preview. Publishing
 * and updating pack their body with chainBody and the client's session and go through the request
 * state, while deletion runs its own task and ends in a reload. A failed fetch leaves the current
 * feed in place.
 */
#include "online/ChainAPI.h"

#include "online/APIRequests.h"
#include "online/OnlineTasks.h"
#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/net/URLEncoding.h"
#include "project/Chain.h"
#include "project/ChainCode.h"
#include "project/ChainPreset.h"
#include "project/SharedChainReader.h"

namespace qv {

ChainAPI::ChainAPI (MainQueue& mainQueue) : queue (mainQueue)
{
}

void ChainAPI::setPresets (PresetList list)
{
    // Stored before the pick, which draws from the size of the list now shown.
    shown = std::move (list);
    pickRandomPreview();
}

Judged<std::vector<PayloadChain>> ChainAPI::getFeedPage (const APIManager& client)
{
    // The limit is written as text here and as a number in pageSize; the two must change together,
    // or the cut below no longer fits the request.
    auto page = judgeAnswer<PayloadCollection<PayloadChain>> (client.get ("chain", { { "limit", "50" }, { "depth", "1" } }));
    Judged<std::vector<PayloadChain>> judged;
    judged.error = std::move (page.error);
    if (page.value.has_value())
    {
        judged.value = std::move (page.value->docs);
        // A page is at most what was asked for.
        if (judged.value->size() > pageSize)
            judged.value->resize (pageSize);
    }
    else if (! judged.error.has_value())
    {
        // Neither a value nor an error means the answer could not be decoded. The decoding text
        // becomes the error, so a caller sees either a value or an error.
        consoleLine ("Could not fetch the chain feed: " + page.decodingFailure);
        judged.error = PayloadError { { PayloadErrorMessage { page.decodingFailure } } };
    }
    return judged;
}

void ChainAPI::loadFeed (std::function<void()> done)
{
    if (! shown.get().empty() || api.lock() == nullptr)
    {
        if (done)
            done();
        return;
    }
    reloadFeed (std::move (done));
}

void ChainAPI::reloadFeed (std::function<void()> done)
{
    const auto client = api.lock();
    if (client == nullptr || ! client->isOnline())
    {
        if (done)
            done();
        return;
    }
    runOnlineTask ([weak = weak_from_this(), client, &mainQueue = queue, done = std::move (done)]() mutable {
        std::optional<std::vector<PayloadChain>> page;
        try
        {
            // Only the value is taken, so a refused or undecodable page ends like a transport
            // failure: page stays empty and applyFeed is not called.
            page = getFeedPage (*client).value;
        }
        catch (const HttpError&)
        {
        }
        mainQueue.post ([weak, page = std::move (page), done = std::move (done)]() mutable {
            if (const auto self = weak.lock(); self != nullptr && page.has_value())
                self->applyFeed (std::move (*page));
            // Runs even when the object is gone or nothing was fetched, so a caller waiting for
            // the end of the reload is released.
            if (done)
                done();
        });
    });
}

// Records and presets need not share positions: 50 records with 3 unreadable codes give 47
// presets. Match them by the remote id, not by index.
void ChainAPI::applyFeed (std::vector<PayloadChain> page)
{
    records = std::move (page);
    setPresets (presetsFromPayload (records));
    consoleLine ("Got a bunch of feeds " + std::to_string (records.size()));
}

ChainAPI::PresetList ChainAPI::presetsFromPayload (const std::vector<PayloadChain>& page)
{
    PresetList presets;
    for (const auto& record : page)
    {
        // The code is first read as plain JSON; only when that gives nothing is it taken as base64
        // of compressed text and read again.
        auto preset = SharedChainReader::readChainOrPresetJson (record.code);
        if (preset == nullptr)
        {
            // Not base64 or not UTF-8: skipped silently; a damaged stream prints its own line.
            if (const auto text = decompressFromBase64 (CompressionAlgorithm::lzfse, record.code))
                preset = SharedChainReader::readChainOrPresetJson (*text);
        }
        if (preset == nullptr)
            continue;
        ChainPreset::RemoteData remote;
        remote.creator = UserMinimal { record.creator.username, record.creator.id };
        remote.id = record.id;
        // A record without likes gives a preset with an empty list of likes.
        if (record.likes.has_value())
            for (const auto& like : *record.likes)
                remote.likes.push_back (like.userId);
        preset->setRemoteData (std::move (remote));
        presets.push_back (std::move (preset));
    }
    return presets;
}

void ChainAPI::pickRandomPreview()
{
    const auto count = static_cast<int> (shown.get().size());
    // With one preset and index 0 the loop below could never draw a different number, so at least
    // two are required.
    if (count < 2)
        return;
    std::uniform_int_distribution<int> pick (0, count - 1);
    int next = pick (random);
    // Draws again until the number differs: with 3 presets and index 1 the result is 0 or 2. An
    // index left over from a longer list, say 7, accepts the first draw.
    while (next == index.get())
        next = pick (random);
    index = next;
    showCurrentPreview();
}

void ChainAPI::showCurrentPreview()
{
    const auto& list = shown.get();
    // The index can be stale after the list changed or set freely through setCurrentIndex. It is
    // corrected before the empty test, so an empty list also leaves it at 0.
    if (index.get() < 0 || index.get() >= static_cast<int> (list.size()))
        index = 0;
    if (list.empty())
        return;
    const auto& preset = list[static_cast<std::size_t> (index.get())];
    consoleLine ("[CHAIN] Running currentIndex " + std::to_string (index.get()) + " " + preset->chain()->name().get());
    previewed = preset;
}

// The preset's chain must not be null, as its name is read unchecked. Both an encoding failure and
// a failed compression give none.
std::optional<PayloadChainCreate> ChainAPI::chainBody (const ChainPreset& preset, const PayloadAuth& session)
{
    std::string json;
    try
    {
        json = serviceBody (preset);
    }
    catch (const EncodingError&)
    {
        return std::nullopt;
    }
    auto code = compressToBase64 (CompressionAlgorithm::lzfse, json);
    if (! code.has_value())
        return std::nullopt;
    return PayloadChainCreate { preset.chain()->name().get(), std::move (*code), session.user.id, true };
}

void ChainAPI::publishChain (std::shared_ptr<ChainPreset> preset, Done<std::optional<PayloadChain>> done)
{
    const auto client = api.lock();
    const auto session = client != nullptr ? client->auth() : std::nullopt;
    // One empty body stands for several cases: no client, signed out, no preset, or a chain that
    // cannot be packed. In each of them done gets none at once and no request starts.
    auto body = preset != nullptr && session.has_value() ? chainBody (*preset, *session) : std::nullopt;
    if (! body.has_value())
    {
        if (done)
            done (std::nullopt);
        return;
    }
    APIRequests::createChain (requestState, client, queue, std::move (*body),
                              [done = std::move (done)] (std::optional<PayloadCreated<PayloadChain>> created) {
        if (done)
            done (created.has_value() ? std::optional<PayloadChain> (std::move (created->doc)) : std::nullopt);
    });
}

void ChainAPI::updateChain (std::string id, std::shared_ptr<ChainPreset> preset, Done<bool> done)
{
    const auto client = api.lock();
    const auto session = client != nullptr ? client->auth() : std::nullopt;
    // The same conditions as for publishing; the account id in the body is that of the client's
    // current session.
    auto body = preset != nullptr && session.has_value() ? chainBody (*preset, *session) : std::nullopt;
    if (! body.has_value())
    {
        if (done)
            done (false);
        return;
    }
    APIRequests::updateChain (requestState, client, queue, std::move (*body), std::move (id),
                              [done = std::move (done)] (std::optional<PayloadCreated<PayloadChain>> updated) {
        if (done)
            done (updated.has_value());
    });
}

void ChainAPI::deleteChain (std::string id, Done<bool> done)
{
    const auto client = api.lock();
    if (client == nullptr)
    {
        if (done)
            done (false);
        return;
    }
    // Runs outside APIRequests and never touches the request state, so a failed deletion shows no
    // error text and reaches the caller as false.
    runOnlineTask ([weak = weak_from_this(), client, id = std::move (id), &mainQueue = queue, done = std::move (done)]() mutable {
        bool confirmed = false;
        try
        {
            const auto answer = client->deleteDoc ("chain", id);
            // Just a value of true confirms; an HttpError leaves the initial false.
            confirmed = answer.value == true;
        }
        catch (const HttpError&)
        {
        }
        mainQueue.post ([weak, confirmed, done = std::move (done)]() mutable {
            const auto self = weak.lock();
            if (self == nullptr)
                return;
            // Whatever happened, the feed is read again.
            self->reloadFeed ([confirmed, done = std::move (done)] {
                if (done)
                    done (confirmed);
            });
        });
    });
}

} // namespace qv
