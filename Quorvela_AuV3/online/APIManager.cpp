#include "online/APIManager.h"

#include "platform/coding/JsonCoder.h"
#include "platform/net/URLEncoding.h"

namespace qv {

namespace {

// The service's bodies are small records; deep nesting is no answer of it.
constexpr JsonLimits bodyLimits { APIManager::maxBodyBytes, 64 };

} // namespace

APIManager::APIManager (std::string baseURL)
    : APIManager (std::move (baseURL), std::make_shared<const HttpClient>())
{
}

APIManager::APIManager (std::string baseURL, std::shared_ptr<const HttpClient> session)
    : client (session != nullptr ? std::move (session) : std::make_shared<const HttpClient>()),
      serviceBaseURL (std::move (baseURL))
{
}

std::string APIManager::requestURL (std::string_view path, const std::vector<QueryItem>& queryItems) const
{
    std::string url = serviceBaseURL;
    url += '/';
    url += path;
    return appendingQuery (std::move (url), queryItems);
}

std::optional<std::string> APIManager::authorization() const
{
    return std::nullopt;
}

std::string APIManager::get (std::string_view path, const std::vector<QueryItem>& queryItems) const
{
    HttpRequest request;
    request.url = requestURL (path, queryItems);
    request.headers.emplace_back ("Content-Type", "application/json");
    if (auto token = authorization())
        request.headers.emplace_back ("Authorization", std::move (*token));
    request.timeout = requestTimeout;
    request.maxBodyBytes = maxBodyBytes;
    return client->get (request).body;
}

GlobalsAnswer APIManager::getGlobals (std::string_view name) const
{
    return decodeGlobalsBody (get ("globals/" + std::string (name), {}));
}

GlobalsAnswer decodeGlobalsBody (std::string_view body)
{
    Json json;
    try
    {
        json = parseJson (body, bodyLimits);
    }
    catch (const DecodingError&)
    {
        return {};
    }

    try
    {
        return { std::nullopt, fromJson<PayloadError> (json) };
    }
    catch (const DecodingError&)
    {
    }

    try
    {
        return { fromJson<PayloadGlobalData> (json), std::nullopt };
    }
    catch (const DecodingError&)
    {
        return {};
    }
}

} // namespace qv
