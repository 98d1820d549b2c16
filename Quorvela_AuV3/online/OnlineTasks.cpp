#include "online/OnlineTasks.h"

#include "platform/NoDestructor.h"
#include "platform/dispatch/SerialQueue.h"

#include <array>
#include <atomic>

namespace qv {

namespace {

constexpr std::size_t workers = 4;

// Never destroyed: a request still running when the process exits is not waited for.
struct Pool
{
    std::array<SerialQueue, workers> queues { SerialQueue ("qv.online.0"), SerialQueue ("qv.online.1"),
                                              SerialQueue ("qv.online.2"), SerialQueue ("qv.online.3") };
    std::atomic<std::size_t> next { 0 };
};

Pool& pool()
{
    static NoDestructor<Pool> shared ([] { return Pool(); });
    return shared.get();
}

} // namespace

void runOnlineTask (std::function<void()> task)
{
    auto& tasks = pool();
    tasks.queues[tasks.next.fetch_add (1) % workers].async (std::move (task));
}

} // namespace qv
