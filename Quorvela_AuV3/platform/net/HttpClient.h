#pragma once

#include "platform/net/HttpDownload.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"

#include <filesystem>

namespace qv {

// A small HTTP client over libcurl: a request into memory, or GET into a temporary file. Only http and
// https are spoken, redirects included; TLS peers are verified. Holds no state, so one client
// serves any number of threads at once. Every failure to get a complete answer throws HttpError;
// an answer with any status is a result.
class HttpClient
{
public:
    HttpClient();

    // Blocks until the whole body has arrived. get sends GET whatever the request's method;
    // send sends the request's method and body.
    HttpResponse get (const HttpRequest& request) const;
    HttpResponse send (const HttpRequest& request) const;

    // Writes the body to a new temporary file inside the folder (which must exist) and flushes
    // it to disk. The file is removed again when the request fails and when the result goes,
    // unless it was moved away first.
    DownloadedFile download (const HttpRequest& request, const std::filesystem::path& folder) const;
};

} // namespace qv
