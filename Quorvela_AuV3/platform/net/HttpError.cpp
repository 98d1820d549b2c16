/*
 * Joins URL and reason into the what() text and keeps both apart.
 */
#include "platform/net/HttpError.h"

namespace qv {

HttpError::HttpError (const std::string& url, const std::string& reason)
    : std::runtime_error ("Request to " + url + " failed: " + reason),
      requestedURL (url),
      failure (reason)
{
}

} // namespace qv
