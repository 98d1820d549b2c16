#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// A JSON value whose objects keep their members in insertion order, so encoded output follows
// the declared key order and stays stable from one save to the next.
using Json = nlohmann::ordered_json;

// Bounds on JSON text read from outside (presets, saved projects, pasted text).
// A plain value passed to parseJson on whichever thread parses.
struct JsonLimits
{
    std::size_t maxBytes = 64u * 1024u * 1024u;
    // Arrays and objects nested inside each other. Room for the deepest chain of nested items a
    // project may hold (three levels per item) with the records around it; the parser itself
    // keeps its open containers on the heap, so the bound is about the decoders that recurse.
    std::size_t maxDepth = 1024;
};

// Parses one JSON document. Syntax errors, numbers beyond double and input beyond the limits throw
// DecodingError (dataCorrupted) "The given data was not valid JSON." followed by the detail.
// A repeated member key keeps its first position and its last value.
Json parseJson (std::string_view text, const JsonLimits& limits = {});

// Two-space indented text, members in stored order, non-ASCII kept as UTF-8; invalid UTF-8
// inside strings is written as U+FFFD rather than failing.
std::string prettyJson (const Json& value);

// Compact text for a file that must read back as written: a number that is not finite (JSON has
// no form for it; it would be written as null) or a string that is not UTF-8 throws
// EncodingError instead of being replaced.
std::string compactJson (const Json& value);

} // namespace qv
