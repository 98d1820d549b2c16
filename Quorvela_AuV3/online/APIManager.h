#pragma once

#include "online/APIState.h"
#include "online/PayloadError.h"
#include "online/PayloadGlobalData.h"
#include "platform/net/HttpClient.h"

#include <chrono>
#include <cstddef>
#include <memory>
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

// The online service client. Immutable once made, so one client is shared by every thread
// that talks to the service; each request blocks its caller.
class APIManager
{
public:
    static constexpr std::chrono::milliseconds requestTimeout { 60'000 };
    // Larger bodies are no answer of this service; they fail like a broken transfer.
    static constexpr std::size_t maxBodyBytes = 8u * 1024u * 1024u;

    // baseURL: the service base-URL setting; empty when no service is configured.
    explicit APIManager (std::string baseURL);
    APIManager (std::string baseURL, std::shared_ptr<const HttpClient> session);

    const std::string& baseURL() const noexcept { return serviceBaseURL; }
    // Whether a request the person waits for is running, and its last error; main thread. The
    // root view covers everything with the loading overlay while it says so.
    APIState& state() noexcept { return requestState; }
    const HttpClient& session() const noexcept { return *client; }

    // GET <base URL>/<path>?<query items> as JSON, with the account's authorization when someone
    // is signed in. Gives the body whatever the status; throws HttpError when no answer came.
    std::string get (std::string_view path, const std::vector<QueryItem>& queryItems) const;

    // GET globals/<name>: an error record when the body is one, else the global data record when
    // the body is one, else neither. Throws HttpError when no answer came.
    GlobalsAnswer getGlobals (std::string_view name) const;

    // The URL a GET of the path and query items goes to: names and values percent-encoded.
    std::string requestURL (std::string_view path, const std::vector<QueryItem>& queryItems) const;

private:
    // The Authorization header's value for the signed-in account: none, since the program has no
    // sign-in. A token given here is never printed.
    std::optional<std::string> authorization() const;

    std::shared_ptr<const HttpClient> client;
    std::string serviceBaseURL;
    APIState requestState;
};

// Reads a body the service sent for a global record, as getGlobals does.
GlobalsAnswer decodeGlobalsBody (std::string_view body);

} // namespace qv
