#pragma once

#include <functional>

namespace qv {

// Runs a request of the online service off the main thread, on a small process-wide pool, so
// a few requests run at once and none blocks the main thread. Returns at once.
void runOnlineTask (std::function<void()> task);

} // namespace qv
