/*
 * Turns queries for popular videos and video searches into GET requests and reads the JSON answers
 * into pages of videos. The two query methods build a parameter list and an address, then hand
 * over to fetch, which adds the key header and the limits and makes the blocking call. HTTP and
 * decoding errors thrown on the way become failure texts in the Reply. The query methods change no
 * member, so requests share nothing but the settings made at construction.
 */
#include "library/PexelsAPIClient.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/net/URLEncoding.h"

namespace qv {

namespace {

// The same byte bound as the request in fetch, so the parser and the download agree on how large
// an answer may be.
constexpr JsonLimits answerLimits { PexelsAPIClient::maxBodyBytes, 64 };

void addIfSet (std::vector<URLQueryItem>& items, const char* name, const std::optional<int>& value)
{
    if (value)
        items.emplace_back (name, std::to_string (*value));
}

void addIfSet (std::vector<URLQueryItem>& items, const char* name, const std::optional<std::string>& value)
{
    if (value)
        items.emplace_back (name, *value);
}

} // namespace

StockVideoPage decodeStockVideoAnswer (std::string_view body)
{
    const auto json = parseJson (body, answerLimits);
    const CodingPath root;
    requireObject (json, root);
    StockVideoPage page;
    page.videos = decodeMember<std::vector<PexelsVideo>> (json, "videos", root);
    // The service names the next page's address, and leaves the key out (or null) on the last page.
    const auto next = json.find ("next_page");
    // A value that is not a string, or an empty string, also counts as the last page. The address
    // itself is not kept, because popular and search ask by page number.
    page.hasNextPage = next != json.end() && next->is_string() && ! next->get_ref<const std::string&>().empty();
    return page;
}

PexelsAPIClient::PexelsAPIClient (std::string apiKey, std::string baseURL, std::shared_ptr<const HttpClient> session,
                                  std::chrono::milliseconds timeout)
    : key (std::move (apiKey)), base (std::move (baseURL)),
      client (session != nullptr ? std::move (session) : std::make_shared<const HttpClient>()),
      requestTimeout (timeout)
{
    // The paths added later begin with a slash, so "host/api//" is cut to "host/api". A base made
    // of slashes alone ends up empty and then counts as not configured.
    while (! base.empty() && base.back() == '/')
        base.pop_back();
}

PexelsAPIClient::Reply PexelsAPIClient::popular (const PopularQuery& query, const std::atomic<bool>* cancel) const
{
    std::vector<URLQueryItem> items;
    addIfSet (items, "min_width", query.minWidth);
    addIfSet (items, "min_height", query.minHeight);
    addIfSet (items, "min_duration", query.minDuration);
    addIfSet (items, "max_duration", query.maxDuration);
    items.emplace_back ("page", std::to_string (query.page));
    items.emplace_back ("per_page", std::to_string (query.perPage));
    return fetch (appendingQuery (base + "/videos/popular", items), cancel);
}

PexelsAPIClient::Reply PexelsAPIClient::search (const SearchQuery& query, const std::atomic<bool>* cancel) const
{
    std::vector<URLQueryItem> items { { "query", query.query } };
    addIfSet (items, "orientation", query.orientation);
    addIfSet (items, "size", query.size);
    addIfSet (items, "locale", query.locale);
    items.emplace_back ("page", std::to_string (query.page));
    items.emplace_back ("per_page", std::to_string (query.perPage));
    return fetch (appendingQuery (base + "/videos/search", items), cancel);
}

PexelsAPIClient::Reply PexelsAPIClient::fetch (std::string url, const std::atomic<bool>* cancel) const
{
    if (! isConfigured())
        return failure (std::string ("No stock video key and address are set."));

    HttpRequest request;
    request.url = std::move (url);
    request.headers.emplace_back ("Authorization", key);
    request.timeout = requestTimeout;
    request.maxBodyBytes = maxBodyBytes;
    // The flag is borrowed, so the caller must keep it alive until this blocking call returns.
    request.cancel = cancel;
    try
    {
        const auto response = client->get (request);
        // Another success status such as 204 is a failure too, and its body is never parsed.
        if (response.status != 200)
            return failure ("The stock video service answered with status " + std::to_string (response.status) + ".");
        return decodeStockVideoAnswer (response.body);
    }
    catch (const HttpError& error)
    {
        return failure ("The stock video service could not be reached: " + error.reason());
    }
    catch (const DecodingError& error)
    {
        return failure ("The stock video service's answer could not be read: " + error.describe());
    }
}

} // namespace qv
