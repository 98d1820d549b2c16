/*
 * Answers a GET from the URL cache when it can and from the HTTP client otherwise. The full URL
 * with its query is both what is asked and the cache key, so two pages of one search are separate
 * entries. An answer carries that key with it, which lets a caller read the body first and hand it
 * to keep afterwards.
 */
#include "library/CachingNetworkManager.h"

#include "platform/Console.h"

namespace qv {

namespace {

bool isWebURL (const std::string& text)
{
    const auto startsWith = [&] (std::string_view prefix) { return text.rfind (prefix, 0) == 0 && text.size() > prefix.size(); };
    return (startsWith ("http://") || startsWith ("https://"))
           && text.find_first_of (" \t\r\n") == std::string::npos;
}

} // namespace

CachingNetworkManager::CachingNetworkManager (std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath,
                                              Limits requestLimits, std::shared_ptr<const HttpClient> session)
    : client (session != nullptr ? std::move (session) : std::make_shared<const HttpClient>()),
      store (std::make_shared<URLCache> (memoryCapacity, diskCapacity, std::move (diskPath))),
      limits (requestLimits)
{
}

CachingNetworkManager::Answer CachingNetworkManager::get (const std::string& urlText, const std::vector<URLQueryItem>& queryItems,
                                                          const std::atomic<bool>* cancel, bool cacheAtOnce) const
{
    if (! isWebURL (urlText))
        throw HttpError (urlText, "bad URL");

    HttpRequest request;
    request.url = appendingQuery (urlText, queryItems);
    request.timeout = limits.timeout;
    request.maxBodyBytes = limits.maxBodyBytes;
    request.cancel = cancel;

    if (auto cached = store->body (request.url))
    {
        consoleLine ("Returning cached data");
        return { 200, std::move (*cached), true, std::move (request.url) };
    }

    // An HttpError from here goes straight to the caller, with nothing cached.
    auto response = client->get (request);
    Answer answer { response.status, std::move (response.body), false, std::move (request.url) };
    if (cacheAtOnce)
        keep (answer);
    return answer;
}

void CachingNetworkManager::keep (const Answer& answer) const
{
    // An answer that came from the cache is not written back to it.
    if (answer.status == 200 && ! answer.fromCache)
        store->store (answer.url, answer.body);
}

} // namespace qv
