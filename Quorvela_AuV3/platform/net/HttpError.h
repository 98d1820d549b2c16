#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// A request that got no complete answer: no connection, a time-out, a broken transfer, a body
// beyond its cap, or a file that could not be written. Carries libcurl's message (or the
// local reason) and the URL asked for.
class HttpError : public std::runtime_error
{
public:
    HttpError (const std::string& url, const std::string& reason);

    const std::string& url() const noexcept { return requestedURL; }
    const std::string& reason() const noexcept { return failure; }

private:
    std::string requestedURL;
    std::string failure;
};

} // namespace qv
