#pragma once

#include "library/URLCache.h"
#include "platform/net/HttpClient.h"
#include "platform/net/URLEncoding.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Performs GET requests through a URL cache of its own: a request whose URL was answered with
// status 200 before is answered from the cache without touching the network. Immutable once
// made apart from its cache; each get blocks its caller, on any thread but the message thread.
class CachingNetworkManager
{
public:
    struct Limits
    {
        std::chrono::milliseconds timeout { 60'000 };
        // A longer body is no answer of the sites asked; it fails like a broken transfer.
        std::size_t maxBodyBytes = 8u * 1024u * 1024u;
    };

    // The disk part lives in <cache folder>/<diskPath>.
    CachingNetworkManager (std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath,
                           Limits limits, std::shared_ptr<const HttpClient> session = nullptr);

    struct Answer
    {
        long status = 0;
        std::string body;
        bool fromCache = false;
        // The URL asked for, query included: the cache key.
        std::string url;
    };

    // GET the URL with the query items appended (percent-encoded, in order). A cached answer
    // prints "Returning cached data"; a fresh one with status 200 is cached, unless the caller
    // keeps it only once it has read it (cacheAtOnce false, then keep). Throws HttpError
    // when the text is no http or https URL ("bad URL") or no complete answer came; an answer
    // with any other status is returned uncached. The flag, when given, aborts the transfer.
    Answer get (const std::string& urlText, const std::vector<URLQueryItem>& queryItems,
                const std::atomic<bool>* cancel = nullptr, bool cacheAtOnce = true) const;

    // Caches a fresh answer with status 200, so an answer that turned out unusable is asked again.
    void keep (const Answer& answer) const;

    URLCache& cache() const noexcept { return *store; }

private:
    std::shared_ptr<const HttpClient> client;
    std::shared_ptr<URLCache> store;
    Limits limits;
};

} // namespace qv
