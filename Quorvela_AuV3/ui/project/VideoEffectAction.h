#pragma once

namespace qv {

// What a chain item's card asks of the list that owns it: move the item into the track's locked
// effects (lock) or back into the selected chain (unlock), take it out of its list (remove, which
// only the list's own Delete command sends), or make it the selected, keyboard-focused item.
enum class VideoEffectAction
{
    lock,
    unlock,
    remove,
    focus
};

} // namespace qv
