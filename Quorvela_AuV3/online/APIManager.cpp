#include "online/APIManager.h"

#include "platform/coding/JsonCoder.h"

namespace qv {

namespace {

// Percent-encodes everything but the unreserved characters of a URL.
void appendEncoded (std::string& url, std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char> (c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
                                || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved)
        {
            url.push_back (c);
            continue;
        }
        url.push_back ('%');
        url.push_back (digits[byte >> 4]);
        url.push_back (digits[byte & 0x0f]);
    }
}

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
    char separator = '?';
    for (const auto& [name, value] : queryItems)
    {
        url.push_back (separator);
        separator = '&';
        appendEncoded (url, name);
        url.push_back ('=');
        appendEncoded (url, value);
    }
    return url;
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
