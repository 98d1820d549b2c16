#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

using URLQueryItem = std::pair<std::string, std::string>;

// Percent-encodes every byte but the unreserved characters of a URL (letters, digits, "-", ".",
// "_", "~"), so the text stands as one path segment or one query name or value whatever it holds.
std::string percentEncode (std::string_view text);

// The URL followed by "?name=value&..." with names and values percent-encoded, in the given
// order; the URL alone when there are no items.
std::string appendingQuery (std::string url, const std::vector<URLQueryItem>& items);

} // namespace qv
