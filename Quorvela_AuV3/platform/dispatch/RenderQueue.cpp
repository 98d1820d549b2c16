/*
 * A function-local static, so concurrent first callers still get one queue.
 */
#include "platform/dispatch/RenderQueue.h"

namespace qv {

SerialQueue& renderQueue()
{
    static SerialQueue queue ("com.tessellumstudio.renderQueue");
    return queue;
}

} // namespace qv
