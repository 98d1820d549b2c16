#pragma once

#include "platform/dispatch/SerialQueue.h"

namespace qv {

// The one render queue of the process: all render-side state is written inside it. Made on
// first use and shared by every plug-in instance in the process.
SerialQueue& renderQueue();

} // namespace qv
