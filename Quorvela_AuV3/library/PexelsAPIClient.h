#pragma once

#include "platform/Result.h"
#include "platform/net/HttpClient.h"
#include "sources/video/ExternalVideoSource.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One page of the stock-video service's answer: its videos and whether it names a next page.
struct StockVideoPage
{
    std::vector<PexelsVideo> videos;
    bool hasNextPage = false;
};

// The client of the stock-video search service: popular videos and a video search, read into
// stock-video records. Made over two settings, the API key (sent as the "Authorization" header)
// and the service's base address; with either empty it asks nothing. Immutable; the requests
// block and run on a worker thread.
class PexelsAPIClient
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 60'000 };
    static constexpr std::size_t maxBodyBytes = 8u * 1024u * 1024u;

    // The page, or what went wrong (never naming the key).
    using Reply = Result<StockVideoPage, std::string>;

    struct PopularQuery
    {
        std::optional<int> minWidth, minHeight, minDuration, maxDuration;
        int page = 1;
        int perPage = 10;
    };

    struct SearchQuery
    {
        std::string query;
        std::optional<std::string> orientation; // "landscape", "portrait" or "square"
        std::optional<std::string> size;        // "large", "medium" or "small"
        std::optional<std::string> locale;
        int page = 1;
        int perPage = 10;
    };

    PexelsAPIClient (std::string apiKey, std::string baseURL, std::shared_ptr<const HttpClient> session = nullptr,
                     std::chrono::milliseconds timeout = defaultTimeout);

    bool isConfigured() const noexcept { return ! key.empty() && ! base.empty(); }

    // GET <base>/videos/popular?min_width=..&min_height=..&min_duration=..&max_duration=..&page=..&per_page=..
    // (limits that are not set are left out).
    Reply popular (const PopularQuery& query, const std::atomic<bool>* cancel = nullptr) const;
    // GET <base>/videos/search?query=..&orientation=..&size=..&locale=..&page=..&per_page=..
    // (options that are not set are left out).
    Reply search (const SearchQuery& query, const std::atomic<bool>* cancel = nullptr) const;

private:
    Reply fetch (std::string url, const std::atomic<bool>* cancel) const;

    std::string key;
    std::string base;
    std::shared_ptr<const HttpClient> client;
    std::chrono::milliseconds requestTimeout;
};

// Reads an answer of the service ({"videos": [...], "next_page": ...}); every video needs the
// keys of a stock-video record. Throws DecodingError otherwise.
StockVideoPage decodeStockVideoAnswer (std::string_view body);

} // namespace qv
