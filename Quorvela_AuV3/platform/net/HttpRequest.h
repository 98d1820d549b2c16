#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

using HttpHeader = std::pair<std::string, std::string>;

// One request. A plain value; the cancel flag, when given, must outlive the request.
struct HttpRequest
{
    std::string url;
    // "GET", "POST", "PATCH", "DELETE"; HttpClient::get always sends GET.
    std::string method = "GET";
    // Sent as the request body when present (also an empty one); the caller sets its type.
    std::optional<std::string> body;
    std::vector<HttpHeader> headers;
    // The whole exchange, connection included.
    std::chrono::milliseconds timeout { 60'000 };
    // When not zero: a transfer that receives nothing for this long fails, however long it may
    // take in all. For long downloads, whose whole time-out is generous.
    std::chrono::seconds stallTimeout { 0 };
    // Largest body accepted; a longer one ends the request with an HttpError.
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;
    // Set from another thread to abort a running transfer (it then ends with an HttpError).
    const std::atomic<bool>* cancel = nullptr;
    // Speak https only, to the address and to every redirect; an http address fails at once.
    bool httpsOnly = false;
    // Called on the transfer's thread as the body arrives, with the bytes received so far and the
    // whole size (0 while the server has not said). Must return quickly.
    std::function<void (std::uint64_t received, std::uint64_t total)> progress;
};

// The answer to a request that completed, whatever its status.
struct HttpResponse
{
    long status = 0;
    // In the order received; names as the server spelled them.
    std::vector<HttpHeader> headers;
    std::string body;

    // The first header of that name, compared without regard to case; empty when there is none.
    std::string header (std::string_view name) const;
    bool succeeded() const noexcept { return status >= 200 && status < 300; }
};

} // namespace qv
