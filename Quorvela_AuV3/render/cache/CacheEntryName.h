#pragma once

#include <string>
#include <string_view>

namespace qv {

// The cache file name of a remote URL: 16 hex digits of a 64-bit FNV-1a hash of the whole URL
// text, then the extension of its last path component when that is a short alphanumeric one
// (so a player can still tell the format). Every distinct URL has its own entry, even when two
// end in the same file name, and the name is always one safe path component.
std::string cacheEntryName (std::string_view url);

// Whether the URL is one the cache downloads: http or https. Anything else (file URLs, plain
// paths, other schemes) is played as it is.
bool isRemoteMediaURL (std::string_view url);

} // namespace qv
