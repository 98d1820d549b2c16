/*
 * Keeps the queue in a function-local static, so concurrent first calls construct it once.
 */
#include "plugin/GlobalState.h"

namespace qv {

SerialQueue& GlobalState::renderQueue()
{
    static SerialQueue queue ("com.tessellumstudio.renderQueue");
    return queue;
}

} // namespace qv
