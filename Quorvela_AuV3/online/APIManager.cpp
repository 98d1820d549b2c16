/*
 * Requests to the service all pass through send, which adds the headers, the current token and the
 * time and size limits. The HTTP status is not passed on, so success or refusal is judged from the
 * body alone: the error record first, then the expected record. The session is an immutable object
 * behind a shared pointer that is swapped under a mutex; login and logout replace it, and send
 * takes a copy for each request.
 */
#include "online/APIManager.h"

#include "platform/Console.h"
#include "platform/net/URLEncoding.h"

namespace qv {

Judged<bool> judgeBooleanAnswer (std::string_view body)
{
    Judged<bool> judged;
    // When this gives no JSON, judged already holds the error record or the parse failure.
    const auto json = judgeErrorFirst (body, judged);
    if (! json)
        return judged;
    if (json->is_boolean())
        judged.value = json->get<bool>();
    else
        judged.decodingFailure = "the answer is no boolean";
    return judged;
}

std::string describeServiceError (const std::optional<PayloadError>& error)
{
    return error.has_value() ? compactJson (toJson (*error)) : std::string ("none");
}

APIManager::APIManager (std::string baseURL)
    : APIManager (std::move (baseURL), std::make_shared<const HttpClient>())
{
}

// Both constructors end here, and a null client is replaced, so send and session can dereference
// it unchecked.
APIManager::APIManager (std::string baseURL, std::shared_ptr<const HttpClient> session_)
    : client (session_ != nullptr ? std::move (session_) : std::make_shared<const HttpClient>()),
      serviceBaseURL (std::move (baseURL))
{
}

std::optional<PayloadAuth> APIManager::auth() const
{
    const std::lock_guard lock (authMutex);
    if (signedIn == nullptr)
        return std::nullopt;
    // Returns a copy made under the lock, so a later setAuth cannot change what the caller holds.
    return *signedIn;
}

void APIManager::setAuth (std::optional<PayloadAuth> newSession)
{
    auto replacement = newSession.has_value() ? std::make_shared<const PayloadAuth> (std::move (*newSession)) : nullptr;
    const std::lock_guard lock (authMutex);
    signedIn = std::move (replacement);
}

std::string APIManager::requestURL (std::string_view path, const std::vector<QueryItem>& queryItems) const
{
    // The slash is added here and the path is joined as it stands, so callers encode its variable
    // segments themselves: host/api and chain give host/api/chain.
    std::string url = serviceBaseURL;
    url += '/';
    url += path;
    return appendingQuery (std::move (url), queryItems);
}

std::string APIManager::send (std::string url, std::string_view method, std::optional<std::string> body) const
{
    // Throwing the same type as a failed transfer lets callers handle a missing service and a
    // missing answer in one place. The URL is still intact here, as it is moved from only below.
    if (! isOnline())
        throw HttpError (url, "no online service is configured");

    HttpRequest request;
    request.url = std::move (url);
    request.method = std::string (method);
    request.body = std::move (body);
    request.headers.emplace_back ("Content-Type", "application/json");
    // The token is fixed at this point; a session replaced while the request runs does not affect
    // it.
    if (const auto current = auth())
        request.headers.emplace_back ("Authorization", "JWT " + current->token);
    request.timeout = requestTimeout;
    request.maxBodyBytes = maxBodyBytes;
    return client->send (request).body;
}

std::string APIManager::request (std::string_view path, std::string_view method, std::optional<std::string> body) const
{
    return send (requestURL (path, {}), method, std::move (body));
}

std::string APIManager::get (std::string_view path, const std::vector<QueryItem>& queryItems) const
{
    return send (requestURL (path, queryItems), "GET", std::nullopt);
}

Judged<bool> APIManager::deleteDoc (std::string_view path, std::string_view id) const
{
    // The id stays one path segment whatever it holds.
    auto judged = judgeBooleanAnswer (request (std::string (path) + "/" + percentEncode (id), "DELETE"));
    if (judged.error.has_value())
        consoleLine ("Request error " + describeServiceError (judged.error));
    return judged;
}

Judged<PayloadAuth> APIManager::login (const std::string& email, const std::string& password)
{
    auto judged = judgeAnswer<PayloadAuth> (requestWith ("publicUser/login?depth=1", LoginPayload { email, password }, "POST"));
    if (judged.error.has_value())
        return judged;
    if (judged.value.has_value())
    {
        // Passes a copy, so the record is still there for the caller.
        setAuth (judged.value);
        return judged;
    }
    // The body was neither record. Turning the decoding failure into an error record gives the
    // caller a message to show, where other requests leave only decodingFailure.
    judged.error = PayloadError { { PayloadErrorMessage { "The sign-in answer could not be read: " + judged.decodingFailure } } };
    return judged;
}

Judged<PayloadRefreshAuth> APIManager::refreshToken() const
{
    const auto body = request ("publicUser/refresh-token?depth=1", "POST");
    consoleLine ("Got auth");
    return judgeAnswer<PayloadRefreshAuth> (body);
}

void APIManager::logout()
{
    // The service can only end the session it is told of: the token goes with the request,
    // and the session is cleared whether or not the request got through.
    try
    {
        (void) request ("publicUser/logout", "POST");
    }
    catch (const HttpError&)
    {
    }
    setAuth (std::nullopt);
}

GlobalsAnswer APIManager::getGlobals (std::string_view name) const
{
    return decodeGlobalsBody (get ("globals/" + std::string (name), {}));
}

GlobalsAnswer decodeGlobalsBody (std::string_view body)
{
    auto judged = judgeAnswer<PayloadGlobalData> (body);
    // The decoding failure is dropped; two empty fields tell the caller that the body was neither
    // record.
    return { std::move (judged.value), std::move (judged.error) };
}

} // namespace qv
