/*
 * Exercises the client's endpoints and its session against a local mock service, checking the
 * exact requests sent and what is left of the session afterwards. The fixture owns one server and
 * one client on it; a test routes a path to a canned body, makes the call and reads the result or
 * the recorded request back. The session is the shared state: a readable login or setAuth sets it,
 * logout clears it, and later requests carry its token. Answers hold a value, an error record or
 * neither, while a missing answer throws, except in logout.
 */
#include "online/APIManager.h"
#include "online/PayloadChain.h"

#include "ServiceMock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::LocalHttpServer;
namespace Bodies = testing::ServiceBodies;

struct ServiceClient : ::testing::Test
{
    // Declared before api, whose initializer asks the server for its URL.
    LocalHttpServer server;
    APIManager api { testing::serviceBaseURL (server) };

    // Uses EXPECT because a fatal ASSERT can't stand in a function that returns a value. With
    // nothing received it hands back an empty request, so the caller's checks can still run.
    LocalHttpServer::Request onlyRequest() const
    {
        const auto received = server.requests();
        EXPECT_EQ (received.size(), 1u);
        return received.empty() ? LocalHttpServer::Request {} : received.back();
    }
};

TEST_F (ServiceClient, EachEndpointGoesOutWithItsMethodPathAndJSONType)
{
    struct Case
    {
        const char* name;
        std::function<void (APIManager&)> call;
        const char* method;
        const char* target;
        const char* body;
    };
    // No routes are set for these calls: the answers are discarded and only the request counts.
    const Case cases[] = {
        { "refresh", [] (APIManager& a) { (void) a.refreshToken(); }, "POST", "/api/publicUser/refresh-token?depth=1", "" },
        { "register", [] (APIManager& a) { (void) a.requestWith ("publicUser", RegisterPayload { "a@b.c", "ana", false, "pw" }, "POST"); },
          "POST", "/api/publicUser", R"({"email":"a@b.c","username":"ana","newsletter":false,"password":"pw"})" },
        { "feed", [] (APIManager& a) { (void) a.get ("chain", { { "limit", "50" }, { "depth", "1" } }); }, "GET", "/api/chain?limit=50&depth=1", "" },
        { "globals", [] (APIManager& a) { (void) a.getGlobals ("app"); }, "GET", "/api/globals/app", "" },
        { "update", [] (APIManager& a) { (void) a.requestWith ("chain/c1", PayloadChainCreate { "N", "ab/c+=", "u1", true }, "PATCH"); },
          "PATCH", "/api/chain/c1", R"({"name":"N","code":"ab/c+=","creator":"u1","isPublic":true})" },
        { "delete", [] (APIManager& a) { (void) a.deleteDoc ("chain", "c1"); }, "DELETE", "/api/chain/c1", "" },
        { "like", [] (APIManager& a) { (void) a.requestWith ("chain/like", ChainLike { "c1" }, "POST"); }, "POST", "/api/chain/like", R"({"id":"c1"})" },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.name);
        // Each case gets a server and a client of its own, so received[0] is this case's request
        // and no session carries over.
        LocalHttpServer local;
        APIManager client (testing::serviceBaseURL (local));
        each.call (client);
        const auto received = local.requests();
        ASSERT_EQ (received.size(), 1u);
        EXPECT_EQ (received[0].method, each.method);
        EXPECT_EQ (received[0].target, each.target);
        EXPECT_EQ (received[0].body, each.body);
        EXPECT_EQ (received[0].header ("Content-Type"), "application/json");
        EXPECT_EQ (received[0].header ("Authorization"), "");
    }
}

TEST_F (ServiceClient, SignInSetsTheSessionWhoseTokenEveryLaterRequestCarries)
{
    // Routes are matched without the query: the request below arrives with ?depth=1 and still gets
    // this answer.
    server.route ("/api/publicUser/login", { 200, {}, Bodies::auth ("tok1") });
    const auto answer = api.login ("a@b.c", "secret");
    ASSERT_TRUE (answer.value.has_value());
    EXPECT_FALSE (answer.error.has_value());
    ASSERT_TRUE (api.auth().has_value());
    EXPECT_EQ (api.auth()->token, "tok1");

    const auto login = onlyRequest();
    EXPECT_EQ (login.target, "/api/publicUser/login?depth=1");
    EXPECT_EQ (login.body, R"({"email":"a@b.c","password":"secret"})");
    // The login itself goes out without a token, since the session is set only once the answer has
    // been read.
    EXPECT_EQ (login.header ("Authorization"), "");

    (void) api.get ("chain", {});
    EXPECT_EQ (server.requests().back().header ("Authorization"), "JWT tok1");
}

TEST_F (ServiceClient, ASignInThatFailsLeavesTheSessionAsItWas)
{
    api.setAuth (decodeJsonText<PayloadAuth> (Bodies::auth ("old")));

    server.route ("/api/publicUser/login", { 401, {}, Bodies::errors ("Wrong password") });
    auto refused = api.login ("a@b.c", "x");
    ASSERT_TRUE (refused.error.has_value());
    EXPECT_EQ (refused.error->errors.at (0).message, "Wrong password");
    EXPECT_FALSE (refused.value.has_value());

    // A 200 that is neither a session nor an error record. Login still reports an error with one
    // entry, unlike refreshToken, which leaves value and error both empty for a body it can't
    // read.
    server.route ("/api/publicUser/login", { 200, {}, "{}" });
    auto unreadable = api.login ("a@b.c", "x");
    ASSERT_TRUE (unreadable.error.has_value());
    EXPECT_EQ (unreadable.error->errors.size(), 1u);

    const APIManager unreachable ("http://127.0.0.1:" + std::to_string (LocalHttpServer::closedPort()) + "/api");
    EXPECT_THROW ((void) const_cast<APIManager&> (unreachable).login ("a@b.c", "x"), HttpError);
    EXPECT_THROW ((void) unreachable.refreshToken(), HttpError);
    EXPECT_THROW ((void) unreachable.deleteDoc ("chain", "c1"), HttpError);
    EXPECT_THROW ((void) unreachable.request ("publicUser", "POST"), HttpError);

    EXPECT_EQ (api.auth()->token, "old");
}

TEST_F (ServiceClient, SignOutTellsTheServiceWithTheTokenThenClearsIt)
{
    api.setAuth (decodeJsonText<PayloadAuth> (Bodies::auth ("tok1")));
    server.route ("/api/publicUser/logout", { 500, {}, "oops" });
    api.logout();
    EXPECT_FALSE (api.auth().has_value());
    // setAuth sends nothing, so logout's request is the only one. It still carries the token,
    // hence the session may be cleared only after the request is built.
    const auto logout = onlyRequest();
    EXPECT_EQ (logout.method, "POST");
    EXPECT_EQ (logout.target, "/api/publicUser/logout");
    EXPECT_EQ (logout.header ("Authorization"), "JWT tok1");

    // A failure of the request is not reported, and the token goes all the same.
    APIManager unreachable ("http://127.0.0.1:" + std::to_string (LocalHttpServer::closedPort()) + "/api");
    unreachable.setAuth (decodeJsonText<PayloadAuth> (Bodies::auth ("tok2")));
    EXPECT_NO_THROW (unreachable.logout());
    EXPECT_FALSE (unreachable.auth().has_value());
}

TEST_F (ServiceClient, RefreshAndDeleteJudgeTheErrorRecordFirst)
{
    api.setAuth (decodeJsonText<PayloadAuth> (Bodies::auth ("tok1")));
    struct Case
    {
        const char* body;
        bool value;
        bool error;
    };
    // An empty errors list already counts as an error. The last body has neither refreshedToken
    // nor user, so it is neither a renewed session nor an error record.
    for (const auto& [body, value, error] : { Case { "", false, false }, Case { R"({"errors":[]})", false, true },
                                              Case { R"({"exp":1,"token":"x"})", false, false } })
    {
        server.route ("/api/publicUser/refresh-token", { 200, {}, body });
        const auto answer = api.refreshToken();
        EXPECT_EQ (answer.value.has_value(), value) << body;
        EXPECT_EQ (answer.error.has_value(), error) << body;
    }
    server.route ("/api/publicUser/refresh-token", { 200, {}, Bodies::refreshed ("tok2") });
    EXPECT_EQ (api.refreshToken().value->refreshedToken, "tok2");
    // Renewal never changes the client's session by itself.
    EXPECT_EQ (api.auth()->token, "tok1");

    // A value only means the body was a JSON boolean: false gives a value too, so callers must
    // look at it and not just at its presence.
    for (const auto& [body, value, error] : { Case { "true", true, false }, Case { "false", true, false },
                                              Case { R"({"errors":[]})", false, true }, Case { "{}", false, false } })
    {
        server.route ("/api/chain/c1", { 200, {}, body });
        const auto answer = api.deleteDoc ("chain", "c1");
        EXPECT_EQ (answer.value.has_value(), value) << body;
        EXPECT_EQ (answer.error.has_value(), error) << body;
    }
}

TEST (ServiceClientOffline, WithoutABaseURLNothingIsSent)
{
    APIManager api ("");
    EXPECT_FALSE (api.isOnline());
    // Being offline throws the same HttpError as an unreachable server, so callers can handle both
    // alike; logout swallows it in both cases.
    EXPECT_THROW ((void) api.get ("globals/app", {}), HttpError);
    EXPECT_THROW ((void) api.login ("a", "b"), HttpError);
    EXPECT_NO_THROW (api.logout());
}

} // namespace
} // namespace qv
