/*
 * Drives PexelsManager against a local HTTP server and a temporary home folder. A test sets a
 * route, calls the manager, and pumps the shared main queue until the list or the error changes;
 * then it compares what the server was asked with what the manager shows. The route has to be set
 * before the call whose request it answers. Favourites are checked through the files the manager
 * leaves on disk. The two tests at the end do without the fixture, as they look at a title and at
 * a client that lacks a setting.
 */
#include "library/PexelsManager.h"

#include "platform/coding/Json.h"
#include "platform/coding/JsonCoder.h"

#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpServer;
using namespace std::chrono_literals;

constexpr const char* apiKey = "stock-key-0123456789";

// The nested ids derive from the video's own: video 3 gets file 30 and picture 300. The default of
// 75 seconds is what gives the title "1m 15s" that several tests expect, so changing it breaks
// them.
Json videoRecord (std::int64_t id, std::int64_t duration = 75)
{
    return {
        { "id", id }, { "width", 1920 }, { "height", 1080 }, { "duration", duration },
        { "full_res", nullptr }, { "tags", Json::array() },
        { "url", "https://stock.example/video/" + std::to_string (id) + "/" },
        { "image", "https://images.stock.example/" + std::to_string (id) + ".jpg" },
        { "avg_color", nullptr },
        { "user", { { "id", 7 }, { "name", "Maker" }, { "url", "https://stock.example/@maker" } } },
        { "video_files", Json::array ({ { { "id", id * 10 }, { "quality", "hd" }, { "file_type", "video/mp4" },
                                          { "width", 1280 }, { "height", 720 }, { "fps", 25.0 },
                                          { "link", "https://media.stock.example/" + std::to_string (id) + ".mp4" } } }) },
        { "video_pictures", Json::array ({ { { "id", id * 100 }, { "nr", 0 }, { "picture", "https://images.stock.example/p.jpg" } } }) },
    };
}

// The body says page 1 whatever page was asked for, so a test that sees currentPage() reach 2
// shows that the manager does not take the number from the answer. Leaving out next_page is how an
// answer says that it is the last one. A held response stays back until server.release().
LocalHttpServer::Response answer (std::vector<std::int64_t> ids, bool nextPage = true, bool hold = false)
{
    Json videos = Json::array();
    for (const auto id : ids)
        videos.push_back (videoRecord (id));
    Json body { { "page", 1 }, { "per_page", 10 }, { "total_results", 100 }, { "url", "https://stock.example/" }, { "videos", videos } };
    if (nextPage)
        body["next_page"] = "https://api.stock.example/videos/search/?page=2";
    LocalHttpServer::Response response { 200, {}, body.dump() };
    response.hold = hold;
    return response;
}

std::vector<std::int64_t> ids (const std::vector<PexelsVideo>& videos)
{
    std::vector<std::int64_t> result;
    for (const auto& video : videos)
        result.push_back (video.id);
    return result;
}

class StockVideos : public ::testing::Test
{
protected:
    // The order matters: held responses are let go first so that no request is left waiting on
    // them, then the fixture gives up its manager, and the last pump runs what was already posted.
    // The main queue is shared by the whole process, so leftovers would otherwise run inside a
    // later test. The home and the server still exist here, as members are destroyed after this
    // body.
    ~StockVideos() override
    {
        server.release();
        manager.reset();
        MainQueue::shared().pump();
    }

    bool waitUntil (const std::function<bool()>& done) { return MainQueue::shared().pumpUntil (done, 30s); }

    // The base address is given a trailing slash on purpose: the tests expect targets such as
    // "/videos/popular", so the client must not produce a double slash when it joins the two.
    std::shared_ptr<PexelsManager> makeManager (std::chrono::milliseconds timeout = PexelsAPIClient::defaultTimeout)
    {
        return PexelsManager::create (std::make_shared<const PexelsAPIClient> (apiKey, server.url() + "/", nullptr, timeout));
    }

    fs::path favouritesFolder() const { return home.tree() / "favorites" / "pexels"; }

    testing::TemporaryHome home;
    LocalHttpServer server;
    // The initialiser calls makeManager(), which reads server.url(), so this member must stay
    // below the server. It also stays below the home, which is thus in place before a manager
    // exists.
    std::shared_ptr<PexelsManager> manager = makeManager();
};

TEST_F (StockVideos, TheFirstShowingListsPopularVideosOnceAndLoadMorePagesThem)
{
    server.route ("/videos/popular", answer ({ 1, 2, 1 }));
    manager->reload();
    // The second call comes while the first request is still unanswered by the queue, and the
    // count of one request below shows that it starts nothing new.
    manager->reload();
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 2; }));
    EXPECT_EQ (ids (manager->items().get()), (std::vector<std::int64_t> { 1, 2 })) << "a repeated video is listed once";
    const auto first = server.requests().front();
    EXPECT_EQ (first.target, "/videos/popular?page=1&per_page=10");
    EXPECT_EQ (first.header ("Authorization"), apiKey);
    EXPECT_EQ (server.totalRequests(), 1);
    EXPECT_TRUE (manager->hasMore());

    // Video 2 comes again on the second page, so the list grows from two to three and not to four:
    // repeats are dropped across pages as well as within one.
    server.route ("/videos/popular", answer ({ 2, 3 }, false));
    manager->fetch();
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 3; }));
    EXPECT_EQ (server.requests().back().target, "/videos/popular?page=2&per_page=10");
    EXPECT_EQ (ids (manager->items().get()), (std::vector<std::int64_t> { 1, 2, 3 }));
    EXPECT_EQ (manager->currentPage(), 2);
    EXPECT_FALSE (manager->hasMore());
    EXPECT_EQ (PexelsManager::title (manager->items().get().front()), "1m 15s");
}

TEST_F (StockVideos, ATextIsSearchedAfterTheTypingStopsAndLoadMoreNeverOverlaps)
{
    server.route ("/videos/search", answer ({ 1, 2 }));
    manager->setSearchText ("night");
    manager->setSearchText (" night sky&sea");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 2; }));
    // The leading space is kept and sent as %20, and the ampersand as %26; sent bare, it would end
    // the query value and begin another parameter.
    EXPECT_EQ (server.requests().front().target, "/videos/search?query=%20night%20sky%26sea&orientation=landscape&page=1&per_page=10");
    EXPECT_EQ (server.totalRequests(), 1) << "the burst of changes is one search";

    // Setting the text it already has must not start a search. The total of two requests further
    // down would be three if it did.
    manager->setSearchText (" night sky&sea");
    // Holding the answer keeps the first load-more running while the second is called. Without the
    // hold the first might end in between, and the second could then rightly ask for page 3.
    server.route ("/videos/search", answer ({ 2, 3 }, true, true));
    manager->fetch();
    manager->fetch();
    ASSERT_TRUE (server.waitForRequests ("/videos/search", 2));
    server.release();
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 3; }));
    EXPECT_EQ (server.requests().back().target, "/videos/search?query=%20night%20sky%26sea&orientation=landscape&page=2&per_page=10");
    EXPECT_EQ (server.totalRequests(), 2) << "load-more does not overlap itself, and an unchanged text asks nothing";
    EXPECT_EQ (ids (manager->items().get()), (std::vector<std::int64_t> { 1, 2, 3 }));

    // An empty text goes back to the popular list.
    server.route ("/videos/popular", answer ({ 9 }));
    manager->setSearchText ("");
    ASSERT_TRUE (waitUntil ([&] { return ids (manager->items().get()) == std::vector<std::int64_t> { 9 }; }));
    EXPECT_EQ (manager->currentPage(), 1);
}

TEST_F (StockVideos, AnAnswerToAReplacedRequestIsDropped)
{
    server.route ("/videos/search", answer ({ 1 }));
    manager->setSearchText ("old");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 1; }));

    // A load-more of the old text is still running when the new text is searched.
    server.route ("/videos/search", answer ({ 2 }, true, true));
    manager->fetch();
    // The load-more must have reached the server before the route changes, or it might be given
    // the answer meant for the new text.
    ASSERT_TRUE (server.waitForRequests ("/videos/search", 2));
    server.route ("/videos/search", answer ({ 5 }));
    manager->setSearchText ("new");
    ASSERT_TRUE (waitUntil ([&] { return ids (manager->items().get()) == std::vector<std::int64_t> { 5 }; }));
    server.release();
    // The list already shows 5 before the late answer comes in, so checking it alone would prove
    // nothing. The counter tells that the answer to the old request has arrived and been turned
    // away, and only then is the list compared again.
    ASSERT_TRUE (waitUntil ([&] { return manager->answersDropped() == 1; }));
    EXPECT_EQ (ids (manager->items().get()), std::vector<std::int64_t> { 5 });
    EXPECT_FALSE (manager->isLoading().get());
}

// One bad answer to a load-more. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores; reasonPart is text that must occur somewhere in lastError().
struct FailureCase
{
    const char* name;
    LocalHttpServer::Response response;
    const char* reasonPart;
};

class StockVideoFailure : public StockVideos, public ::testing::WithParamInterface<FailureCase>
{
};

// Held until the test ends: the client's time-out ends the request.
LocalHttpServer::Response unanswered()
{
    return answer ({ 4 }, true, true);
}

TEST_P (StockVideoFailure, KeepsTheListAndSaysWhyWithoutTheKey)
{
    // The short time-out lets the unanswered case fail after 3 seconds, well within the 30 seconds
    // that waitUntil() allows. This manager replaces the fixture's before any request is made.
    manager = makeManager (3s);
    server.route ("/videos/search", answer ({ 1, 2 }));
    manager->setSearchText ("kept");
    // The first page must be in before the route turns bad, so that there is a list to keep and
    // the failing request is the one for page 2.
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 2; }));

    server.route ("/videos/search", GetParam().response);
    manager->fetch();
    ASSERT_TRUE (waitUntil ([&] { return manager->lastError().get().has_value(); }));
    EXPECT_NE (manager->lastError().get()->find (GetParam().reasonPart), std::string::npos) << *manager->lastError().get();
    EXPECT_EQ (manager->lastError().get()->find (apiKey), std::string::npos);
    EXPECT_EQ (ids (manager->items().get()), (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_FALSE (manager->isLoading().get());

    // The failed page is asked for again by the next load-more.
    server.route ("/videos/search", answer ({ 3 }));
    manager->fetch();
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 3; }));
    EXPECT_EQ (server.requests().back().target, "/videos/search?query=kept&orientation=landscape&page=2&per_page=10");
    EXPECT_FALSE (manager->lastError().get().has_value());
}

// The cases cover a bad status, a body that is not JSON, JSON cut off midway, a value outside the
// known set, and no answer in time. In UnknownQuality a single file with the quality "4k" makes
// the whole answer fail, so video 3 is not added and the list stays at 1 and 2.
INSTANTIATE_TEST_SUITE_P (Answers, StockVideoFailure, ::testing::Values (
    FailureCase { "NotFound", { 404, {}, "{}" }, "status 404" },
    FailureCase { "ServerError", { 500, {}, "<html>oops</html>" }, "status 500" },
    FailureCase { "HtmlBody", { 200, {}, "<html>maintenance</html>" }, "could not be read" },
    FailureCase { "TruncatedJson", { 200, {}, R"({"videos": [{"id": 3, "wi)" }, "could not be read" },
    FailureCase { "UnknownQuality", { 200, {}, R"({"videos": [{"id": 3, "width": 1, "height": 1, "url": "u", "image": "i", "duration": 1, "user": {"id": 1, "name": "n", "url": "u"}, "video_files": [{"id": 1, "link": "l", "quality": "4k", "file_type": "video/mp4"}], "video_pictures": []}]})" }, "Quality" },
    FailureCase { "TimedOut", unanswered(), "could not be reached" }),
    [] (const auto& each) { return std::string (each.param.name); });

TEST_F (StockVideos, FavouritesAreNamedByIdAndSurviveARestart)
{
    // Both last 75 seconds and so share the title "1m 15s". Files named by title would overwrite
    // each other, while the ids give 11.json and 12.json.
    auto first = fromJson<PexelsVideo> (videoRecord (11, 75));
    auto second = fromJson<PexelsVideo> (videoRecord (12, 75));
    ASSERT_EQ (PexelsManager::title (first), PexelsManager::title (second));

    manager->reload();
    EXPECT_FALSE (manager->favoriteState (first));
    ASSERT_TRUE (manager->setFavorite (first, true));
    ASSERT_TRUE (manager->setFavorite (second, true));
    ASSERT_TRUE (manager->setFavorite (second, true)) << "marking again rewrites the same file";
    EXPECT_TRUE (fs::exists (favouritesFolder() / "11.json"));
    EXPECT_TRUE (fs::exists (favouritesFolder() / "12.json"));

    // A new manager (a restart) reads both back, whole.
    manager = makeManager();
    manager->reload();
    ASSERT_EQ (manager->favorites().get().size(), 2u) << "two videos of equal duration are two favourites";
    EXPECT_TRUE (manager->favoriteState (first));
    auto changed = second;
    changed.width = 1;
    EXPECT_TRUE (manager->favoriteState (changed)) << "the state follows the id alone";
    const auto& read = manager->favorites().get();
    // The search compares whole records, so it fails if a field was lost on the way to the file
    // and back; comparing ids would not notice that.
    EXPECT_NE (std::find (read.begin(), read.end(), second), read.end());

    ASSERT_TRUE (manager->setFavorite (first, false));
    EXPECT_FALSE (fs::exists (favouritesFolder() / "11.json"));
    EXPECT_EQ (ids (manager->favorites().get()), std::vector<std::int64_t> { 12 });
}

TEST_F (StockVideos, AnOlderFavouriteNamedByItsDurationIsReadAndGivesWay)
{
    fs::create_directories (favouritesFolder());
    std::ofstream (favouritesFolder() / "1m 15s.json") << videoRecord (21).dump (2);
    std::ofstream (favouritesFolder() / "notes.json") << "not a video";
    // The favourites are checked with no pumping in between, so reload() has to read the folder
    // before it returns. Video 21 is known from the file's content and not its name, and the file
    // that cannot be parsed is passed over without stopping the rest.
    manager->reload();
    ASSERT_EQ (ids (manager->favorites().get()), std::vector<std::int64_t> { 21 });

    const auto video = manager->favorites().get().front();
    // Marking a video that is already a favourite writes 21.json and removes the file with the old
    // name, so the same video is not kept twice.
    ASSERT_TRUE (manager->setFavorite (video, true));
    EXPECT_FALSE (fs::exists (favouritesFolder() / "1m 15s.json"));
    EXPECT_TRUE (fs::exists (favouritesFolder() / "21.json"));
    EXPECT_EQ (ids (manager->favorites().get()), std::vector<std::int64_t> { 21 });

    // A file kept under an older name is removed with the favourite too.
    std::ofstream (favouritesFolder() / "old name.json") << videoRecord (21).dump (2);
    // The extra file was written without the manager, so the folder is read again before the
    // favourite is removed. Two files now hold video 21, 21.json and the older name.
    manager->readFavorites();
    ASSERT_TRUE (manager->setFavorite (video, false));
    EXPECT_TRUE (manager->favorites().get().empty());
    EXPECT_TRUE (fs::exists (favouritesFolder() / "notes.json")) << "a file that holds no video is left alone";
}

TEST (StockVideoTitle, IsTheDurationWithoutItsHours)
{
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the hour is dropped, which leaves "2m 5s".
    // Zero and values under a minute still show "0m".
    for (const auto& [seconds, text] : std::vector<std::pair<std::int64_t, std::string>> {
             { 75, "1m 15s" }, { 5, "0m 5s" }, { 3725, "2m 5s" }, { 0, "0m 0s" } })
    {
        PexelsVideo video;
        video.duration = seconds;
        EXPECT_EQ (PexelsManager::title (video), text) << seconds;
    }
}

TEST (StockVideoClient, AsksNothingWithoutItsSettings)
{
    LocalHttpServer server;
    // This client has an address but an empty key, and the one below has a key but an empty
    // address. Either lack alone is enough for the call to give a false result.
    EXPECT_FALSE (PexelsAPIClient ("", server.url()).popular ({}));
    PexelsAPIClient::SearchQuery sea;
    sea.query = "sea";
    EXPECT_FALSE (PexelsAPIClient (apiKey, "").search (sea));
    EXPECT_EQ (server.totalRequests(), 0);
}

} // namespace
} // namespace qv::test
