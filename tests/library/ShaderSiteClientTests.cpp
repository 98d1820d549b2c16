/*
 * Checks the client that asks the shader site for profiles and searches: the exact addresses it
 * requests, its paging, its caching and its failure messages. Calls block and return either the
 * shaders or an error text, so no queue has to be pumped. The client keeps its page and result
 * count between searches, and both go into the next address. Answers are cached under their
 * address, so tests count the requests that reach the local server to tell a cached reply from a
 * fetched one.
 */
#include "library/ISFEditorAPI.h"

#include "ShaderSiteFixtures.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv::test {
namespace {

using testing::LocalHttpServer;
using namespace std::chrono_literals;

constexpr const char* imageHost = "https://images.example/image/upload/";

class ShaderSiteClient : public ::testing::Test
{
protected:
    // Each call makes a new manager with an empty memory cache, while the disk path is the same.
    // Two clients in one test therefore share only what is on disk.
    std::shared_ptr<const CachingNetworkManager> network (CachingNetworkManager::Limits limits = {})
    {
        return std::make_shared<const CachingNetworkManager> (ISFEditorAPI::memoryCapacity, ISFEditorAPI::diskCapacity,
                                                              std::string (ISFEditorAPI::diskPath), limits);
    }

    testing::TemporaryHome home;
    LocalHttpServer server;
    // Built last, since it needs the server's address, and its cache belongs in the temporary home
    // declared above.
    ISFEditorAPI api { server.url(), imageHost, network() };
};

// The target the single request asked for.
std::string onlyTarget (const LocalHttpServer& server)
{
    const auto requests = server.requests();
    // With another number of requests the text says how many, such as "(2 requests)". No target
    // looks like that, so the comparison fails and shows the count.
    return requests.size() == 1 ? requests.front().target : "(" + std::to_string (requests.size()) + " requests)";
}

struct ProfileCase
{
    const char* name;
    const char* username;
    // Serves both as the route the server answers and as the target expected, already
    // percent-encoded.
    const char* path;
};

class ShaderSiteProfile : public ShaderSiteClient, public ::testing::WithParamInterface<ProfileCase>
{
};

TEST_P (ShaderSiteProfile, AsksForTheAccountAsOnePathSegment)
{
    server.route (GetParam().path, { 200, {}, siteAnswer ({ { "1", "One" }, { "2", "Two" } }) });

    const auto reply = api.fetchProfile (GetParam().username);

    ASSERT_TRUE (reply) << reply.error();
    EXPECT_EQ (onlyTarget (server), GetParam().path);
    ASSERT_EQ (reply.value().size(), 2u);
    EXPECT_EQ (reply.value()[0].title(), "One") << "in the order received";
}

// A slash inside a name becomes %2F, so the name stays one path segment; "?" and "#" are encoded
// too and can't start a query or a fragment. Dots stay as they are, and the accented letter
// becomes its two UTF-8 bytes, C3 and A9.
INSTANTIATE_TEST_SUITE_P (Names, ShaderSiteProfile, ::testing::Values (
    ProfileCase { "Plain", "vidvox", "/api/vidvox/profile" },
    ProfileCase { "SpaceAndSlash", "a b/c", "/api/a%20b%2Fc/profile" },
    ProfileCase { "QueryAndDots", "..?x=1#y", "/api/..%3Fx%3D1%23y/profile" },
    ProfileCase { "NonAscii", "caf\xc3\xa9", "/api/caf%C3%A9/profile" }),
    [] (const auto& each) { return std::string (each.param.name); });

struct SearchCase
{
    const char* name;
    const char* query;
    bool isLayer;
    // The order of the query items is part of the check, as the whole target is compared.
    const char* target;
};

class ShaderSiteSearch : public ShaderSiteClient, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P (ShaderSiteSearch, SendsTheQueryItemsInOrder)
{
    server.route ("/api/search", { 200, {}, siteAnswer ({}) });

    ASSERT_TRUE (api.search (GetParam().query, GetParam().isLayer, false));

    EXPECT_EQ (onlyTarget (server), GetParam().target);
}

// An empty query asks for the popular shaders, so a sort order is added, and for effects a
// category as well. With text neither is sent.
INSTANTIATE_TEST_SUITE_P (Queries, ShaderSiteSearch, ::testing::Values (
    SearchCase { "PopularEffects", "", false,
                 "/api/search?q=&page=0&showPrivate=false&from=0&sort=Popularity%20%E2%86%93&category=Color%20Effects" },
    SearchCase { "PopularLayers", "", true, "/api/search?q=&page=0&showPrivate=false&from=0&sort=Popularity%20%E2%86%93" },
    SearchCase { "Text", "glow & blur", false, "/api/search?q=glow%20%26%20blur&page=0&showPrivate=false&from=0" }),
    [] (const auto& each) { return std::string (each.param.name); });

TEST_F (ShaderSiteClient, LoadMoreAsksForTheNextPageFromTheResultsSoFar)
{
    server.route ("/api/search", { 200, {}, siteAnswer ({ { "1", "One" }, { "2", "Two" }, { "3", "Three" } }) });

    ASSERT_TRUE (api.search ("noise", true, false));
    ASSERT_TRUE (api.search ("noise", true, true));

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);
    // The first page brought three results, so the next request is page 1 from 3. The route gives
    // the same three again, which takes the count to 6.
    EXPECT_EQ (requests[1].target, "/api/search?q=noise&page=1&showPrivate=false&from=3");
    EXPECT_EQ (api.page, 1);
    EXPECT_EQ (api.currentResult, 6);
}

TEST_F (ShaderSiteClient, ARepeatedRequestIsAnsweredFromTheCache)
{
    server.route ("/api/search", { 200, {}, siteAnswer ({ { "1", "One" } }) });

    const auto first = api.search ("glow", true, false);
    // Both counters go back to 0 so that the second search builds the same address as the first.
    // With the count left at 1 the address could differ and miss the cache.
    api.page = 0;
    api.currentResult = 0;
    const auto second = api.search ("glow", true, false);

    ASSERT_TRUE (first);
    ASSERT_TRUE (second);
    EXPECT_EQ (server.requestCount ("/api/search"), 1);
    ASSERT_EQ (second.value().size(), 1u);
    EXPECT_EQ (second.value()[0].id(), "1");

    // Another query is another URL.
    api.page = 0;
    api.currentResult = 0;
    ASSERT_TRUE (api.search ("blur", true, false));
    EXPECT_EQ (server.requestCount ("/api/search"), 2);
}

TEST_F (ShaderSiteClient, TheDiskCacheAnswersALaterRunUntilCleared)
{
    server.route ("/api/maker/profile", { 200, {}, siteAnswer ({ { "1", "One" } }) });
    ASSERT_TRUE (api.fetchProfile ("maker"));

    // A later run: a new client with an empty memory cache over the same folder.
    ISFEditorAPI later (server.url(), imageHost, network());
    const auto cached = later.fetchProfile ("maker");
    ASSERT_TRUE (cached);
    ASSERT_EQ (cached.value().size(), 1u);
    EXPECT_EQ (server.requestCount ("/api/maker/profile"), 1);
    EXPECT_TRUE (std::filesystem::is_directory (home / ".cache/Quorvela/defaultCache"));

    // This client has just been answered without a request, so a new request shows that nothing
    // cached was left to answer from.
    later.network().cache().removeAll();
    ASSERT_TRUE (later.fetchProfile ("maker"));
    EXPECT_EQ (server.requestCount ("/api/maker/profile"), 2);
}

struct FailureCase
{
    const char* name;
    LocalHttpServer::Response response;
    // Only a part of the message, so the rest of its wording may change.
    const char* reasonPart;
};

class ShaderSiteFailure : public ShaderSiteClient, public ::testing::WithParamInterface<FailureCase>
{
protected:
    // A client with tight limits: 1.5 seconds keeps the time-out case short, and 64 KiB is less
    // than the 100 KiB body of the oversized case.
    ISFEditorAPI shortAPI { server.url(), imageHost, network ({ 1500ms, 64u * 1024u }) };
};

TEST_P (ShaderSiteFailure, IsReportedAndNotCached)
{
    server.route ("/api/maker/profile", GetParam().response);

    const auto first = shortAPI.fetchProfile ("maker");
    // Comes after the fetch has returned, so a held answer can't arrive in time and the fetch has
    // to end by its own limit. For the other cases it has nothing to let go.
    server.release();

    ASSERT_FALSE (first);
    EXPECT_NE (first.error().find (GetParam().reasonPart), std::string::npos) << first.error();
    // The same address now answers properly. A cached failure would hide this, and the server
    // would have counted one request instead of two.
    server.route ("/api/maker/profile", { 200, {}, siteAnswer ({ { "1", "One" } }) });
    const auto second = shortAPI.fetchProfile ("maker");
    ASSERT_TRUE (second) << "the failure was not cached: " << second.error();
    EXPECT_EQ (server.requestCount ("/api/maker/profile"), 2);
}

LocalHttpServer::Response held()
{
    LocalHttpServer::Response response { 200, {}, siteAnswer ({}) };
    response.hold = true;
    return response;
}

LocalHttpServer::Response dropped()
{
    LocalHttpServer::Response response;
    response.drop = true;
    return response;
}

// The 404 carries a readable shader list, so the status has to win over the body. An unknown type
// or a missing member fails the whole answer, and the message names what was wrong. The last three
// cases share one message, since no complete answer came in.
INSTANTIATE_TEST_SUITE_P (Answers, ShaderSiteFailure, ::testing::Values (
    FailureCase { "NotFound", { 404, {}, siteAnswer ({ { "1", "One" } }) }, "status 404" },
    FailureCase { "ServerError", { 500, {}, "oops" }, "status 500" },
    FailureCase { "HtmlBody", { 200, { { "Content-Type", "text/html" } }, "<html><body>Maintenance</body></html>" }, "could not be read" },
    FailureCase { "TruncatedJson", { 200, {}, siteAnswer ({ { "1", "One" } }).substr (0, 40) }, "could not be read" },
    FailureCase { "UnknownShaderType", { 200, {}, siteAnswer ({ { "1", "One", "2023", "transition" } }) }, "ShaderType" },
    FailureCase { "MissingCategories", { 200, {}, R"({"shaders": [{"id": "1", "createdAt": "x", "title": "t", "rawFragmentSource": "", "rawVertexSource": ""}]})" }, "publicCategories" },
    FailureCase { "BodyOverTheCap", { 200, {}, std::string (100u * 1024u, ' ') }, "could not be reached" },
    FailureCase { "TimeOut", held(), "could not be reached" },
    FailureCase { "ConnectionDropped", dropped(), "could not be reached" }),
    [] (const auto& each) { return std::string (each.param.name); });

TEST_F (ShaderSiteClient, NoSiteAddressAsksNothing)
{
    // Without an address the call returns an error and nothing is sent.
    ISFEditorAPI unset ("", imageHost, network());
    const auto reply = unset.fetchProfile ("maker");
    ASSERT_FALSE (reply);
    EXPECT_EQ (server.totalRequests(), 0);
}

TEST_F (ShaderSiteClient, LinksAndThumbnailsFollowTheAddresses)
{
    auto record = shaderRecord ({ "abc123", "One" });
    const auto without = JsonCoder<ISFShaderResponse>::decode (record, CodingPath {});
    // The one record is decoded before and after this member is set, so the two shaders differ
    // only in their thumbnail.
    record["thumbnailCloudinaryId"] = "thumbs/one";
    const auto with = JsonCoder<ISFShaderResponse>::decode (record, CodingPath {});

    EXPECT_EQ (api.link (with), server.url ("/shaders/abc123"));
    EXPECT_EQ (api.thumbnail (without), std::nullopt);
    // The image address is the host prefix, the 32 by 32 size and then the id; a shader without an
    // id gives no address at all.
    EXPECT_EQ (api.thumbnail (with), std::string (imageHost) + "c_fill,h_32,w_32/thumbs/one");
    // The host alone, without the scheme.
    EXPECT_EQ (api.siteHostName(), "127.0.0.1");
    EXPECT_EQ (ISFEditorAPI ("https://editor.example.org", "").siteHostName(), "editor.example.org");
}

} // namespace
} // namespace qv::test
