#include "online/GlobalDataFetch.h"

#include "online/APIManager.h"
#include "platform/NoDestructor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace qv {

namespace {

// Fetches run one after another, so their answers reach the main queue in the order they were
// asked for and a slow earlier answer never overwrites a later one. Never destroyed: a request
// still running when the process exits is not waited for.
SerialQueue& fetchQueue()
{
    static NoDestructor<SerialQueue> queue ([] { return SerialQueue ("qv.online.fetch"); });
    return queue.get();
}

} // namespace

void fetchGlobalData (std::shared_ptr<const APIManager> api, MainQueue& mainQueue,
                      std::function<void (std::optional<PayloadGlobalData>)> assign)
{
    if (api == nullptr || api->baseURL().empty())
        return;

    fetchQueue().async ([api = std::move (api), &mainQueue, assign = std::move (assign)]() mutable
    {
        GlobalsAnswer answer;
        try
        {
            answer = api->getGlobals ("app");
        }
        catch (const HttpError&)
        {
            return; // no answer: the global data keeps its value
        }
        mainQueue.post ([assign = std::move (assign), record = std::move (answer.record)]() mutable
        {
            assign (std::move (record));
        });
    });
}

} // namespace qv
