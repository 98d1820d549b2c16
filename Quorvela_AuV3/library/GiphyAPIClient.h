#pragma once

#include "platform/Result.h"
#include "platform/net/HttpClient.h"
#include "sources/video/ExternalVideoSource.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The client of the GIF search service: one keyword search, read into GIF records. Made over two
// settings, the API key and the base address of the GIF endpoint (ending in "/v1/gifs"); with
// either empty it asks nothing. Immutable; search blocks and runs on a worker thread.
class GiphyAPIClient
{
public:
    static constexpr std::chrono::milliseconds requestTimeout { 60'000 };
    static constexpr std::size_t maxBodyBytes = 8u * 1024u * 1024u;

    // The records of an answer, or what went wrong (never naming the request, which holds the key).
    using Reply = Result<std::vector<Gif>, std::string>;

    GiphyAPIClient (std::string apiKey, std::string baseURL, std::shared_ptr<const HttpClient> session = nullptr);

    bool isConfigured() const noexcept { return ! key.empty() && ! base.empty(); }

    // GET <base>/search?api_key=..&q=..&offset=..&limit=.. ; a failure prints "ERRor" and why.
    Reply search (std::string_view query, int offset, int limit, const std::atomic<bool>* cancel = nullptr) const;

private:
    std::string key;
    std::string base;
    std::shared_ptr<const HttpClient> client;
};

// Reads an answer of the service ({"data": [...]}): every record needs its id, title and the
// renditions "fixed_width_downsampled", "fixed_width" and "fixed_height", each with a url, a
// width and a height. Throws DecodingError otherwise.
std::vector<Gif> decodeGifSearchAnswer (std::string_view body);

} // namespace qv
