#include "online/GlobalDataFetch.h"

#include "online/APIManager.h"
#include "platform/NoDestructor.h"
#include "platform/dispatch/MainQueue.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv {
namespace {

using testing::LocalHttpServer;
using namespace std::chrono_literals;

// The main queue the fetches answer on. The fetch thread lives as long as the process and may
// still be inside post when the answer it posted has run, so the queue must outlive every test.
MainQueue& answerQueue()
{
    static NoDestructor<MainQueue> queue ([] { return MainQueue {}; });
    return queue.get();
}

// Collects what the fetches assign, on the thread that pumps the main queue. The assigner holds
// the collection, so an answer that arrives after its test has ended finds it still there.
struct Assignments
{
    struct Collected
    {
        std::vector<std::optional<PayloadGlobalData>> values;
        std::vector<std::thread::id> threads;
    };

    MainQueue& mainQueue = answerQueue();
    std::shared_ptr<Collected> collected = std::make_shared<Collected>();
    std::vector<std::optional<PayloadGlobalData>>& values = collected->values;
    std::vector<std::thread::id>& threads = collected->threads;

    std::function<void (std::optional<PayloadGlobalData>)> assigner()
    {
        return [into = collected] (std::optional<PayloadGlobalData> value) {
            into->values.push_back (std::move (value));
            into->threads.push_back (std::this_thread::get_id());
        };
    }

    bool waitFor (std::size_t count)
    {
        return mainQueue.pumpUntil ([&] { return values.size() >= count; }, 20s);
    }
};

TEST (GlobalDataFetch, TheAnswerIsAssignedOnTheMainQueue)
{
    LocalHttpServer server;
    server.route ("/globals/app", { 200, {}, R"({"latestVersionString":"3.0"})" });
    server.route ("/other/globals/app", { 200, {}, R"({"errors":[{"message":"gone"}]})" });
    Assignments assigned;

    fetchGlobalData (std::make_shared<const APIManager> (server.url()), assigned.mainQueue, assigned.assigner());
    fetchGlobalData (std::make_shared<const APIManager> (server.url ("/other")), assigned.mainQueue, assigned.assigner());

    ASSERT_TRUE (assigned.waitFor (2));
    // In the order asked; an error record assigns an absent record.
    ASSERT_EQ (assigned.values.size(), 2u);
    EXPECT_EQ (assigned.values[0], (PayloadGlobalData { "3.0", std::nullopt, std::nullopt, std::nullopt }));
    EXPECT_EQ (assigned.values[1], std::nullopt);
    for (const auto thread : assigned.threads)
        EXPECT_EQ (thread, std::this_thread::get_id());
}

TEST (GlobalDataFetch, NoAnswerAndNoServiceAssignNothing)
{
    LocalHttpServer server;
    server.route ("/globals/app", { 200, {}, "{}" });
    server.route ("/dropped/globals/app", { 200, {}, "", 0ms, false, true });
    Assignments assigned;

    const auto refused = "http://127.0.0.1:" + std::to_string (LocalHttpServer::closedPort());
    fetchGlobalData (std::make_shared<const APIManager> (refused), assigned.mainQueue, assigned.assigner());
    fetchGlobalData (std::make_shared<const APIManager> (server.url ("/dropped")), assigned.mainQueue, assigned.assigner());
    fetchGlobalData (std::make_shared<const APIManager> (""), assigned.mainQueue, assigned.assigner());
    fetchGlobalData (nullptr, assigned.mainQueue, assigned.assigner());
    // Fetches run in order, so once this one's answer is in, the ones before it have ended.
    fetchGlobalData (std::make_shared<const APIManager> (server.url()), assigned.mainQueue, assigned.assigner());

    ASSERT_TRUE (assigned.waitFor (1));
    assigned.mainQueue.pump();
    ASSERT_EQ (assigned.values.size(), 1u);
    EXPECT_EQ (assigned.values[0], PayloadGlobalData {});
    EXPECT_EQ (server.totalRequests(), 2);
}

} // namespace
} // namespace qv
