#include "library/GiphyManager.h"

#include "platform/coding/Json.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv::test {
namespace {

using testing::LocalHttpServer;
using namespace std::chrono_literals;

constexpr const char* apiKey = "0123456789abcdef0123456789abcdef";

Json rendition (const std::string& url)
{
    return { { "url", url }, { "width", "200" }, { "height", "112" } };
}

Json gifRecord (const std::string& id, const std::string& title)
{
    Json images = Json::object();
    images["fixed_width_downsampled"] = rendition ("https://media.example/" + id + "/small.gif");
    images["fixed_width"] = rendition ("https://media.example/" + id + "/w.gif");
    images["fixed_height"] = rendition ("https://media.example/" + id + "/h.gif");
    return { { "id", id }, { "title", title }, { "images", images }, { "type", "gif" } };
}

LocalHttpServer::Response answer (std::vector<std::string> ids, bool hold = false)
{
    Json data = Json::array();
    for (const auto& id : ids)
        data.push_back (gifRecord (id, "GIF " + id));
    LocalHttpServer::Response response { 200, {}, Json ({ { "data", data }, { "meta", { { "status", 200 } } } }).dump() };
    response.hold = hold;
    return response;
}

std::vector<std::string> ids (const std::vector<Gif>& gifs)
{
    std::vector<std::string> result;
    for (const auto& gif : gifs)
        result.push_back (gif.id);
    return result;
}

class GifSearch : public ::testing::Test
{
protected:
    ~GifSearch() override
    {
        server.release();
        manager.reset();
        MainQueue::shared().pump();
    }

    bool waitUntil (const std::function<bool()>& done) { return MainQueue::shared().pumpUntil (done, 30s); }

    LocalHttpServer server;
    std::shared_ptr<GiphyManager> manager = GiphyManager::create (
        std::make_shared<const GiphyAPIClient> (apiKey, server.url ("/v1/gifs")));
};

TEST_F (GifSearch, OneWordIsSearchedOnceAfterTheTypingStopsAndPagesOn)
{
    server.route ("/v1/gifs/search", answer ({ "a", "b" }));
    manager->reload();
    manager->setSearchText ("ca");
    manager->setSearchText (" cat\n");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 2; }));

    EXPECT_EQ (server.requests().front().target,
               std::string ("/v1/gifs/search?api_key=") + apiKey + "&q=cat&offset=0&limit=25");
    EXPECT_EQ (server.totalRequests(), 1) << "the burst of changes is one search";

    server.route ("/v1/gifs/search", answer ({ "c" }, true));
    manager->fetch();
    manager->fetch();
    ASSERT_TRUE (server.waitForRequests ("/v1/gifs/search", 2));
    server.release();
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 3; }));
    EXPECT_EQ (server.requests().back().target, std::string ("/v1/gifs/search?api_key=") + apiKey + "&q=cat&offset=2&limit=25");
    EXPECT_EQ (server.totalRequests(), 2) << "load-more does not overlap itself";
    EXPECT_EQ (manager->offset(), 3);
    EXPECT_EQ (ids (manager->items().get()), (std::vector<std::string> { "a", "b", "c" }));
}

TEST_F (GifSearch, ManyWordsOrNoneSendNothingAndEmptyTheList)
{
    server.route ("/v1/gifs/search", answer ({ "a" }));
    manager->setSearchText ("dog");
    ASSERT_TRUE (waitUntil ([&] { return ! manager->items().get().empty(); }));
    manager->setSearchText ("two words");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().empty(); }));
    EXPECT_EQ (manager->offset(), 0);
    EXPECT_EQ (server.totalRequests(), 1);
}

TEST_F (GifSearch, AnAnswerForAnEarlierTextIsDropped)
{
    server.route ("/v1/gifs/search", answer ({ "old" }, true));
    manager->setSearchText ("old");
    ASSERT_TRUE (waitUntil ([&] { return server.requestCount ("/v1/gifs/search") == 1; }));
    server.route ("/v1/gifs/search", answer ({ "new" }));
    manager->setSearchText ("new");
    ASSERT_TRUE (waitUntil ([&] { return ids (manager->items().get()) == std::vector<std::string> { "new" }; }));
    server.release();
    ASSERT_TRUE (waitUntil ([&] { return manager->answersDropped() == 1; }));
    EXPECT_EQ (ids (manager->items().get()), std::vector<std::string> { "new" });
    EXPECT_FALSE (manager->isLoading().get());
}

struct FailureCase
{
    const char* name;
    LocalHttpServer::Response response;
    const char* reasonPart;
};

class GifSearchFailure : public GifSearch, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (GifSearchFailure, KeepsTheListAndSaysWhyWithoutTheKey)
{
    server.route ("/v1/gifs/search", answer ({ "kept" }));
    manager->setSearchText ("kept");
    ASSERT_TRUE (waitUntil ([&] { return ! manager->items().get().empty(); }));

    server.route ("/v1/gifs/search", GetParam().response);
    manager->fetch();
    ASSERT_TRUE (waitUntil ([&] { return manager->lastError().get().has_value(); }));
    EXPECT_NE (manager->lastError().get()->find (GetParam().reasonPart), std::string::npos) << *manager->lastError().get();
    EXPECT_EQ (manager->lastError().get()->find (apiKey), std::string::npos);
    EXPECT_EQ (ids (manager->items().get()), std::vector<std::string> { "kept" });
    EXPECT_FALSE (manager->isLoading().get());
}

LocalHttpServer::Response dropped()
{
    LocalHttpServer::Response response;
    response.drop = true;
    return response;
}

INSTANTIATE_TEST_SUITE_P (Answers, GifSearchFailure, ::testing::Values (
    FailureCase { "NotFound", { 404, {}, "{}" }, "status 404" },
    FailureCase { "ServerError", { 500, {}, "<html>oops</html>" }, "status 500" },
    FailureCase { "HtmlBody", { 200, {}, "<html>maintenance</html>" }, "could not be read" },
    FailureCase { "TruncatedJson", { 200, {}, R"({"data": [{"id": "x", "ti)" }, "could not be read" },
    FailureCase { "MissingRendition", { 200, {}, R"({"data": [{"id": "x", "title": "t", "images": {"fixed_width": {"url": "u", "width": "1", "height": "1"}}}]})" }, "fixed_width_downsampled" },
    FailureCase { "ConnectionDropped", dropped(), "could not be reached" }),
    [] (const auto& each) { return std::string (each.param.name); });

TEST (GifSearchClient, AsksNothingWithoutItsSettings)
{
    LocalHttpServer server;
    EXPECT_FALSE (GiphyAPIClient ("", server.url ("/v1/gifs")).search ("cat", 0, 25));
    EXPECT_FALSE (GiphyAPIClient (apiKey, "").search ("cat", 0, 25));
    EXPECT_EQ (server.totalRequests(), 0);
}

} // namespace
} // namespace qv::test
