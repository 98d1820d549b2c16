/*
 * Holds one serial queue in a function-local static, initialised once even under concurrent first
 * calls.
 */
#include "render/isf/ISFImageQueue.h"

#include "platform/NoDestructor.h"

namespace qv {

SerialQueue& isfImageQueue()
{
    static NoDestructor<SerialQueue> queue ([] { return SerialQueue ("qv.isf.images"); });
    return queue.get();
}

} // namespace qv
