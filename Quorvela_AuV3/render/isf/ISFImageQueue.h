#pragma once

#include "platform/dispatch/SerialQueue.h"

namespace qv {

// The queue on which the images that shaders import are decoded, so the render queue only
// uploads them: one thread for the process, made on first use and never destroyed (a decode
// still running when the process exits is not waited for).
SerialQueue& isfImageQueue();

} // namespace qv
