#pragma once

#include <memory>
#include <string_view>

namespace qv {

class ChainPreset;

// Readers of chain text from outside: saved files, pasted or downloaded shared chains. The text
// is untrusted: its size and nesting are bounded and every failure is a value. Stateless; the
// main thread reads (reading builds model objects).
namespace SharedChainReader {

// The largest text taken in; longer text is refused unread.
inline constexpr std::size_t maxTextSize = 32u << 20;

// The JSON of a Chain record, as a new preset around the chain (feedback and layer off, no
// file), or else the JSON of a ChainPreset record. None, without a line of its own, when the text
// is neither.
std::shared_ptr<ChainPreset> readChainOrPresetJson (std::string_view text);

// A shared chain in any of its three forms, tried in order: the JSON of a Chain record, the JSON
// of a ChainPreset record, chain code (base64 of the LZFSE-compressed preset JSON). A text that
// fits none is skipped: none, and one console line saying so.
std::shared_ptr<ChainPreset> readSharedChain (std::string_view text);

} // namespace SharedChainReader

} // namespace qv
