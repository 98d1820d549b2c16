#include "platform/media/BackgroundPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace qv {

void lowerCallingThreadPriority() noexcept
{
    // On Linux the "process" of PRIO_PROCESS with a thread id is that one thread.
    const auto self = static_cast<id_t> (::gettid());
    errno = 0;
    const int current = ::getpriority (PRIO_PROCESS, self);
    if (current == -1 && errno != 0)
        return;
    ::setpriority (PRIO_PROCESS, self, std::min (current + backgroundNiceness, 19));
}

} // namespace qv
