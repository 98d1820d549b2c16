#pragma once

#include "platform/dispatch/SerialQueue.h"

namespace qv {

// The app-wide state of one plug-in instance.
class GlobalState
{
public:
    // The one render queue of the process: all render-side state is written inside it. Made on
    // first use and shared by every instance in the process.
    static SerialQueue& renderQueue();
};

} // namespace qv
