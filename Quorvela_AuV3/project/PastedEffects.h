#pragma once

#include "platform/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VideoEffect;

// Chain items arriving from the clipboard. Main thread.
namespace PastedEffects {

// The most items one paste takes.
inline constexpr std::size_t maxItems = 256;

// Reads pasted text: one item's record (what Cut and Copy put on the clipboard) or an array of
// them. Text from outside is bounded (size, nesting, item count) and every record must read;
// otherwise nothing is taken and the error says why. Each item and each item nested inside it
// gets a new id, so a paste never shares an id with its original.
Result<std::vector<std::shared_ptr<VideoEffect>>, std::string> read (std::string_view text);

// New ids for the item and for each item wrapped inside it.
void renewIdentifiers (VideoEffect& item);

} // namespace PastedEffects

} // namespace qv
