/*
 * Runs one GIF search as a blocking request and turns its body into records. Every way it can
 * fail, from missing settings to a body that does not decode, comes back as a text in the Reply
 * instead of an HttpError or DecodingError reaching the caller.
 */
#include "library/GiphyAPIClient.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/net/URLEncoding.h"

namespace qv {

namespace {

constexpr JsonLimits answerLimits { GiphyAPIClient::maxBodyBytes, 64 };

} // namespace

std::vector<Gif> decodeGifSearchAnswer (std::string_view body)
{
    const auto json = parseJson (body, answerLimits);
    const CodingPath root;
    const auto list = decodeMember<std::vector<Json>> (json, "data", root);
    const auto listPath = root.child ("data");
    std::vector<Gif> gifs;
    gifs.reserve (list.size());
    // One record that does not decode fails the whole answer; the child path puts its index into
    // the error. An empty "data" list is a valid answer with no records.
    for (std::size_t index = 0; index < list.size(); ++index)
        gifs.push_back (JsonCoder<Gif>::decode (list[index], listPath.child (index)));
    return gifs;
}

GiphyAPIClient::GiphyAPIClient (std::string apiKey, std::string baseURL, std::shared_ptr<const HttpClient> session)
    : key (std::move (apiKey)), base (std::move (baseURL)),
      client (session != nullptr ? std::move (session) : std::make_shared<const HttpClient>())
{
    // With "gifs//" the loop leaves "gifs", so adding "/search" gives a single slash. A base of
    // slashes alone ends up empty and counts as not configured.
    while (! base.empty() && base.back() == '/')
        base.pop_back();
}

GiphyAPIClient::Reply GiphyAPIClient::search (std::string_view query, int offset, int limit, const std::atomic<bool>* cancel) const
{
    if (! isConfigured())
        return failure (std::string ("No GIF search key and address are set."));

    HttpRequest request;
    request.url = appendingQuery (base + "/search", {
        { "api_key", key },
        { "q", std::string (query) },
        { "offset", std::to_string (offset) },
        { "limit", std::to_string (limit) },
    });
    request.timeout = requestTimeout;
    request.maxBodyBytes = maxBodyBytes;
    request.cancel = cancel;

    // Success returns from inside the try; each failure only fills in the reason, and all of them
    // share the print and return at the end.
    std::string reason;
    try
    {
        const auto response = client->get (request);
        if (response.status != 200)
            reason = "The GIF search answered with status " + std::to_string (response.status) + ".";
        else
            return decodeGifSearchAnswer (response.body);
    }
    catch (const HttpError& error)
    {
        // The reason alone: the address carries the key.
        reason = "The GIF search could not be reached: " + error.reason();
    }
    catch (const DecodingError& error)
    {
        reason = "The GIF search's answer could not be read: " + error.describe();
    }
    consoleLine ("ERRor " + reason);
    return failure (reason);
}

} // namespace qv
