#pragma once

#include "plugin/GlobalState.h"

#include <utility>

namespace qv::test {

// Runs a block on the render queue and waits for its result, so render-side state is read and
// written where it lives.
template <class Block>
auto onRenderQueue (Block&& block)
{
    return GlobalState::renderQueue().sync (std::forward<Block> (block));
}

// Waits until every block queued on the render queue so far has run.
inline void drainRenderQueue()
{
    GlobalState::renderQueue().sync ([] {});
}

} // namespace qv::test
