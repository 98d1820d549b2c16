#pragma once

#include "online/APIState.h"
#include "online/PayloadAuth.h"
#include "online/PayloadError.h"
#include "online/PayloadGlobalData.h"
#include "online/PayloadRequests.h"
#include "platform/coding/JsonCoder.h"
#include "platform/net/HttpClient.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

using QueryItem = std::pair<std::string, std::string>;

// What the service answered to a request for a global record: the record, or the service's
// error record, or neither when the body was no record at all.
struct GlobalsAnswer
{
    std::optional<PayloadGlobalData> record;
    std::optional<PayloadError> error;
};

// An answer judged the service's way: its error record first, then the expected record; at most
// one of them is present.
template <class T>
struct Judged
{
    std::optional<T> value;
    std::optional<PayloadError> error;
    // Why the body was not the expected record, when it was neither.
    std::string decodingFailure;
};

// The service's bodies are small records; deep nesting is no answer of it.
inline constexpr JsonLimits serviceBodyLimits { 8u * 1024u * 1024u, 64 };

// Parses the body and reads it as the service's error record first. Gives the JSON to read as
// the expected record; none when the judgement is made (an error record, or no JSON at all).
template <class T>
std::optional<Json> judgeErrorFirst (std::string_view body, Judged<T>& judged)
{
    Json json;
    try
    {
        json = parseJson (body, serviceBodyLimits);
    }
    catch (const DecodingError& failure)
    {
        judged.decodingFailure = failure.describe();
        return std::nullopt;
    }
    try
    {
        judged.error = fromJson<PayloadError> (json);
        return std::nullopt;
    }
    catch (const DecodingError&)
    {
    }
    return json;
}

// Reads the body as the service's error record, else as T. Prints nothing.
template <class T>
Judged<T> judgeAnswer (std::string_view body)
{
    Judged<T> judged;
    const auto json = judgeErrorFirst (body, judged);
    if (! json)
        return judged;
    try
    {
        judged.value = fromJson<T> (*json);
    }
    catch (const DecodingError& failure)
    {
        judged.decodingFailure = failure.describe();
    }
    return judged;
}

// A bare JSON true or false as the whole body, after the error record.
Judged<bool> judgeBooleanAnswer (std::string_view body);

// The error record as the console lines show it.
std::string describeServiceError (const std::optional<PayloadError>& error);

// The one JSON form of everything sent to the service: compact, keys in the record's order,
// slashes never escaped.
template <class T>
std::string serviceBody (const T& record)
{
    return compactJson (toJson (record));
}

// The online service client, one per plug-in instance. Every request blocks its caller, so it
// is called from background tasks; the session is published under a lock, so any thread may
// read or replace it while requests are built.
class APIManager
{
public:
    static constexpr std::chrono::milliseconds requestTimeout { 60'000 };
    // Larger bodies are no answer of this service; they fail like a broken transfer.
    static constexpr std::size_t maxBodyBytes = 8u * 1024u * 1024u;

    // baseURL: the service base-URL setting; empty when no service is configured, and then
    // every request fails as a transport failure.
    explicit APIManager (std::string baseURL);
    APIManager (std::string baseURL, std::shared_ptr<const HttpClient> session);

    const std::string& baseURL() const noexcept { return serviceBaseURL; }
    bool isOnline() const noexcept { return ! serviceBaseURL.empty(); }
    // Whether a request the person waits for is running, and its last error; main thread. The
    // root view covers everything with the loading overlay while it says so.
    APIState& state() noexcept { return requestState; }
    const HttpClient& session() const noexcept { return *client; }

    // The session whose token every request carries; none while signed out. Any thread.
    std::optional<PayloadAuth> auth() const;
    void setAuth (std::optional<PayloadAuth> session);

    // <method> <base URL>/<path> (the path may hold its own query) with the body, as JSON.
    // Gives the body whatever the status; throws HttpError when no answer came.
    std::string request (std::string_view path, std::string_view method, std::optional<std::string> body = std::nullopt) const;
    template <class Record>
    std::string requestWith (std::string_view path, const Record& body, std::string_view method) const
    {
        return request (path, method, serviceBody (body));
    }

    // GET <base URL>/<path>?<query items> as JSON.
    std::string get (std::string_view path, const std::vector<QueryItem>& queryItems) const;

    // DELETE <path>/<id>: the bare boolean the service answers, or its error record (printed as
    // "Request error ..."). Throws HttpError when no answer came.
    Judged<bool> deleteDoc (std::string_view path, std::string_view id) const;

    // Signs in: on success the session is set before this returns. An answer that is neither
    // gives an error record with one message saying why. Throws HttpError; the session stays.
    Judged<PayloadAuth> login (const std::string& email, const std::string& password);

    // Asks for a renewed token with the current one; never changes the session. Throws HttpError.
    Judged<PayloadRefreshAuth> refreshToken() const;

    // Tells the service the session ends, with its token, then clears the session. Never fails.
    void logout();

    // GET globals/<name>: an error record when the body is one, else the global data record when
    // the body is one, else neither. Throws HttpError when no answer came.
    GlobalsAnswer getGlobals (std::string_view name) const;

    // The URL a GET of the path and query items goes to: names and values percent-encoded.
    std::string requestURL (std::string_view path, const std::vector<QueryItem>& queryItems) const;

private:
    std::string send (std::string url, std::string_view method, std::optional<std::string> body) const;

    std::shared_ptr<const HttpClient> client;
    std::string serviceBaseURL;
    APIState requestState;
    mutable std::mutex authMutex;
    std::shared_ptr<const PayloadAuth> signedIn;
};

// Reads a body the service sent for a global record, as getGlobals does.
GlobalsAnswer decodeGlobalsBody (std::string_view body);

} // namespace qv
