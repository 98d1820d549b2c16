/*
 * Tests the GIF search against a local HTTP server, from typed text to published list, and the
 * JSON form of a single GIF record. The fixture owns the server and a manager whose client points
 * at it; a test routes an answer, changes the text or fetches, then pumps the shared main queue
 * until the expected state appears. Answers can be held back on the server, which lets the tests
 * fix the order in which requests and replies overlap. The record tests need no server and call
 * the decoder and encoder directly.
 */
#include "library/GiphyManager.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"
#include "platform/coding/JsonCoder.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv::test {
namespace {

using testing::LocalHttpServer;
using namespace std::chrono_literals;

// Part of each request target compared below, and the text that must not turn up in an error
// message.
constexpr const char* apiKey = "0123456789abcdef0123456789abcdef";

Json rendition (const std::string& url)
{
    // Width and height are strings, as the decoder expects; the NumericWidth case below shows that
    // a number is rejected.
    return { { "url", url }, { "width", "200" }, { "height", "112" } };
}

Json gifRecord (const std::string& id, const std::string& title)
{
    // Holds the three renditions a record is decoded with in these tests; taking out
    // fixed_width_downsampled or fixed_height makes decoding fail, as later cases show.
    Json images = Json::object();
    images["fixed_width_downsampled"] = rendition ("https://media.example/" + id + "/small.gif");
    images["fixed_width"] = rendition ("https://media.example/" + id + "/w.gif");
    images["fixed_height"] = rendition ("https://media.example/" + id + "/h.gif");
    return { { "id", id }, { "title", title }, { "images", images }, { "type", "gif" } };
}

LocalHttpServer::Response answer (std::vector<std::string> ids, bool hold = false)
{
    // Starting from an array makes an empty id list come out as [] and not as null.
    Json data = Json::array();
    for (const auto& id : ids)
        data.push_back (gifRecord (id, "GIF " + id));
    LocalHttpServer::Response response { 200, {}, Json ({ { "data", data }, { "meta", { { "status", 200 } } } }).dump() };
    // A held answer stays on the server until release() is called, so the request remains in
    // flight meanwhile.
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
        // Held answers are let go first, then the manager is dropped, and the pump runs what is
        // still queued. Members are destroyed after this body, so the server outlives all three
        // steps.
        server.release();
        manager.reset();
        MainQueue::shared().pump();
    }

    bool waitUntil (const std::function<bool()>& done) { return MainQueue::shared().pumpUntil (done, 30s); }

    LocalHttpServer server;
    // Must stay declared after the server: its initialiser asks the server for its URL, and
    // reverse destruction order keeps the server alive longer.
    std::shared_ptr<GiphyManager> manager = GiphyManager::create (
        std::make_shared<const GiphyAPIClient> (apiKey, server.url ("/v1/gifs")));
};

TEST_F (GifSearch, OneWordIsSearchedOnceAfterTheTypingStopsAndPagesOn)
{
    server.route ("/v1/gifs/search", answer ({ "a", "b" }));
    // The three calls follow each other without pumping the queue, so they form one burst. Only
    // the last text is searched, with its surrounding space and newline trimmed: " cat\n" becomes
    // q=cat.
    manager->reload();
    manager->setSearchText ("ca");
    manager->setSearchText (" cat\n");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 2; }));

    EXPECT_EQ (server.requests().front().target,
               std::string ("/v1/gifs/search?api_key=") + apiKey + "&q=cat&offset=0&limit=25");
    EXPECT_EQ (server.totalRequests(), 1) << "the burst of changes is one search";

    // Held so that the first fetch is still unanswered when the second is made; an overlapping
    // load would raise the total to 3 requests.
    server.route ("/v1/gifs/search", answer ({ "c" }, true));
    manager->fetch();
    manager->fetch();
    ASSERT_TRUE (server.waitForRequests ("/v1/gifs/search", 2));
    server.release();
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().size() == 3; }));
    // Two items are already listed, so the next page starts at offset 2; its single item then
    // moves the offset to 3.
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
    // Text of two words clears the list and resets the offset without a request, so the total
    // stays at the one search for "dog".
    manager->setSearchText ("two words");
    ASSERT_TRUE (waitUntil ([&] { return manager->items().get().empty(); }));
    EXPECT_EQ (manager->offset(), 0);
    EXPECT_EQ (server.totalRequests(), 1);
}

TEST_F (GifSearch, AnAnswerForAnEarlierTextIsDropped)
{
    server.route ("/v1/gifs/search", answer ({ "old" }, true));
    manager->setSearchText ("old");
    // The first request must have reached the server before the route changes, or it could be
    // given the "new" answer.
    ASSERT_TRUE (waitUntil ([&] { return server.requestCount ("/v1/gifs/search") == 1; }));
    server.route ("/v1/gifs/search", answer ({ "new" }));
    manager->setSearchText ("new");
    ASSERT_TRUE (waitUntil ([&] { return ids (manager->items().get()) == std::vector<std::string> { "new" }; }));
    server.release();
    // The list looks the same before and after the late answer, so the drop counter is what shows
    // that it arrived and was discarded.
    ASSERT_TRUE (waitUntil ([&] { return manager->answersDropped() == 1; }));
    EXPECT_EQ (ids (manager->items().get()), std::vector<std::string> { "new" });
    EXPECT_FALSE (manager->isLoading().get());
}

struct FailureCase
{
    // Becomes the suffix of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    LocalHttpServer::Response response;
    const char* reasonPart;
};

class GifSearchFailure : public GifSearch, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (GifSearchFailure, KeepsTheListAndSaysWhyWithoutTheKey)
{
    // A successful search comes first, so that the failing load-more has a list to preserve.
    server.route ("/v1/gifs/search", answer ({ "kept" }));
    manager->setSearchText ("kept");
    ASSERT_TRUE (waitUntil ([&] { return ! manager->items().get().empty(); }));

    server.route ("/v1/gifs/search", GetParam().response);
    manager->fetch();
    ASSERT_TRUE (waitUntil ([&] { return manager->lastError().get().has_value(); }));
    EXPECT_NE (manager->lastError().get()->find (GetParam().reasonPart), std::string::npos) << *manager->lastError().get();
    // The key is part of the request URL, so a message quoting that URL would expose it.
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

// ServerError also has an unreadable body, yet the status is the expected reason. The later cases
// with status 200 fail on their content, and MissingRendition must name the absent key.
INSTANTIATE_TEST_SUITE_P (Answers, GifSearchFailure, ::testing::Values (
    FailureCase { "NotFound", { 404, {}, "{}" }, "status 404" },
    FailureCase { "ServerError", { 500, {}, "<html>oops</html>" }, "status 500" },
    FailureCase { "HtmlBody", { 200, {}, "<html>maintenance</html>" }, "could not be read" },
    FailureCase { "TruncatedJson", { 200, {}, R"({"data": [{"id": "x", "ti)" }, "could not be read" },
    FailureCase { "MissingRendition", { 200, {}, R"({"data": [{"id": "x", "title": "t", "images": {"fixed_width": {"url": "u", "width": "1", "height": "1"}}}]})" }, "fixed_width_downsampled" },
    FailureCase { "ConnectionDropped", dropped(), "could not be reached" }),
    [] (const auto& each) { return std::string (each.param.name); });

TEST (GifRecord, IsWrittenInItsKeyOrderWithoutTheLargeStill)
{
    // The keys are deliberately out of order at each level, so the order checked below has to come
    // from the encoder.
    const auto read = fromJson<Gif> (parseJson (R"({"type": "gif", "images": {
        "480w_still": {"width": "480", "url": "https://media.example/480.gif", "height": "270"},
        "fixed_height": {"height": "100", "width": "178", "url": "https://media.example/h.gif"},
        "original": {"url": "https://media.example/o.gif", "width": "500", "height": "281"},
        "fixed_width": {"width": "200", "height": "112", "url": "https://media.example/w.gif"},
        "fixed_width_downsampled": {"mp4": "https://media.example/d.mp4", "height": "112", "url": "https://media.example/d.gif", "width": "200", "webp": "https://media.example/d.webp"}},
        "title": "Cat", "id": "g1"})"));
    const auto written = toJson (read);

    const auto keysOf = [] (const Json& object) {
        std::vector<std::string> keys;
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.push_back (it.key());
        return keys;
    };
    EXPECT_EQ (keysOf (written), (std::vector<std::string> { "id", "title", "images", "type" })) << "what else the service sent follows";
    // 480w_still is gone, fixed_width_small_still is written as null although the input lacks it,
    // and the unmodelled "original" is kept at the end.
    EXPECT_EQ (keysOf (written["images"]), (std::vector<std::string> { "fixed_width_small_still", "fixed_width_downsampled",
                                                                         "fixed_width", "fixed_height", "original" }));
    EXPECT_TRUE (written["images"]["fixed_width_small_still"].is_null());
    EXPECT_EQ (keysOf (written["images"]["fixed_width_downsampled"]), (std::vector<std::string> { "url", "webp", "mp4", "width", "height" }));
    EXPECT_EQ (keysOf (written["images"]["fixed_height"]), (std::vector<std::string> { "url", "width", "height" }));
    EXPECT_EQ (fromJson<Gif> (written), read);
    EXPECT_EQ (toJson (fromJson<Gif> (written)), written) << "a record written again is unchanged";
}

TEST (GifRecord, AFailureSaysWhichPartOfTheRecordIsWrong)
{
    struct Case
    {
        const char* name;
        // Breaks one thing in a valid record; full() builds a new one for each case, so edits do
        // not add up.
        std::function<void (Json&)> edit;
        // The renditions' own failure under the record's; none when the record fails by itself.
        const char* renditionsFailure;
        const char* printedStart;
    };
    const auto full = [] {
        Json images = Json::object();
        for (const char* name : { "fixed_width_downsampled", "fixed_width", "fixed_height" })
            images[name] = rendition (std::string ("https://media.example/") + name + ".gif");
        return Json { { "id", "g1" }, { "title", "Cat" }, { "images", images } };
    };
    // The first three cases fail in the record itself, the last three inside its images.
    // 480w_still may be absent, as in full(), but must be an object when present.
    for (const auto& each : std::vector<Case> {
             { "NoTitle", [] (Json& gif) { gif.erase ("title"); }, nullptr, "keyNotFound" },
             { "NumericId", [] (Json& gif) { gif["id"] = 7; }, nullptr, "typeMismatch" },
             { "NoImages", [] (Json& gif) { gif.erase ("images"); }, nullptr, "keyNotFound" },
             { "NoFixedHeight", [] (Json& gif) { gif["images"].erase ("fixed_height"); }, "Wrong type for GifImage", "Errror " },
             { "NumericWidth", [] (Json& gif) { gif["images"]["fixed_width"]["width"] = 200; }, "Wrong type for GifImage", "Errror " },
             { "StillNotAnObject", [] (Json& gif) { gif["images"]["480w_still"] = "x"; }, "Wrong type for GifImage", "Errror " } })
    {
        auto record = full();
        each.edit (record);
        // The checks in the catch block are skipped when nothing is thrown, so this flag is what
        // catches a record that decodes after all.
        bool failed = false;
        ::testing::internal::CaptureStderr();
        try
        {
            (void) fromJson<Gif> (record);
        }
        catch (const DecodingError& error)
        {
            failed = true;
            EXPECT_EQ (error.description(), "Wrong type for Gif") << each.name;
            if (each.renditionsFailure != nullptr)
            {
                ASSERT_NE (error.underlying(), nullptr) << each.name;
                EXPECT_EQ (error.underlying()->description(), each.renditionsFailure) << each.name;
            }
        }
        const auto printed = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE (failed) << each.name;
        EXPECT_TRUE (printed.starts_with (each.printedStart)) << each.name << ": " << printed;
        // A failure in a rendition passes through two levels, yet must print one line in total.
        EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 1) << each.name << ": printed once\n" << printed;
    }
    // The unedited record decodes, which ties each failure above to its edit.
    EXPECT_NO_THROW ((void) fromJson<Gif> (full()));
}

TEST (GifSearchClient, AsksNothingWithoutItsSettings)
{
    LocalHttpServer server;
    // An empty key or an empty address makes search() return a false value straight away, and no
    // request is counted.
    EXPECT_FALSE (GiphyAPIClient ("", server.url ("/v1/gifs")).search ("cat", 0, 25));
    EXPECT_FALSE (GiphyAPIClient (apiKey, "").search ("cat", 0, 25));
    EXPECT_EQ (server.totalRequests(), 0);
}

} // namespace
} // namespace qv::test
