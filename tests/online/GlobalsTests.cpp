/*
 * Checks the API client against a local HTTP server: how a request is written, when a call throws,
 * and how an answer for global data is sorted. A test routes a path to a canned answer, builds a
 * client on the server's URL, makes the call and then compares the result or the requests the
 * server recorded. Two kinds of failure must stay apart: without a usable answer the call throws
 * HttpError, while an answer that arrives but can't be decoded comes back as neither record nor
 * error.
 */
#include "online/APIManager.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::LocalHttpServer;

TEST (APIManager, GetAsksTheBaseURLForThePathAndQueryAsJSON)
{
    LocalHttpServer server;
    server.route ("/api/chain", { 500, {}, "{\"errors\":[]}" });
    const APIManager api (server.url ("/api"));

    // The body comes back whatever the status.
    EXPECT_EQ (api.get ("chain", { { "limit", "50" }, { "q", "a b&c=d/é" } }), "{\"errors\":[]}");

    const auto received = server.requests();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0].method, "GET");
    // Pairs keep their order and values are percent-encoded byte by byte: a space becomes %20, &
    // becomes %26, = becomes %3D, / becomes %2F, and é its two UTF-8 bytes %C3%A9. A bare & would
    // start another parameter.
    EXPECT_EQ (received[0].target, "/api/chain?limit=50&q=a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ (received[0].header ("Content-Type"), "application/json");
    // Nobody is signed in: no authorization is sent.
    EXPECT_EQ (received[0].header ("Authorization"), "");
}

TEST (APIManager, ARequestWithoutAnswerThrowsTheTransportError)
{
    const APIManager api ("http://127.0.0.1:" + std::to_string (LocalHttpServer::closedPort()));
    EXPECT_THROW (api.get ("globals/app", {}), HttpError);
    EXPECT_THROW (api.getGlobals ("app"), HttpError);

    LocalHttpServer server;
    // One byte over the limit, the smallest body that must be refused. Status 200 doesn't save it:
    // the call throws instead of decoding a cut-off body.
    server.route ("/globals/app", { 200, {}, std::string (APIManager::maxBodyBytes + 1, ' ') });
    EXPECT_THROW (APIManager (server.url()).getGlobals ("app"), HttpError);
}

TEST (APIManager, GlobalsAnswerIsTheRecordTheErrorRecordOrNeither)
{
    // With record and error both absent, the body was readable as neither. The status is there to
    // show that it doesn't decide the outcome.
    struct Case
    {
        const char* what;
        int status;
        std::string body;
        std::optional<PayloadGlobalData> record;
        std::optional<PayloadError> error;
    };
    const Case cases[] = {
        { "full record", 200,
          R"({"latestVersionString":"9.1","minVersionString":"0.5","packageUrl":"https://example.com/q.pkg","releaseNotes":"Faster.","extra":1})",
          PayloadGlobalData { "9.1", "0.5", "https://example.com/q.pkg", "Faster." }, std::nullopt },
        { "some fields", 200, R"({"latestVersionString":"1.0","releaseNotes":null})",
          PayloadGlobalData { "1.0", std::nullopt, std::nullopt, std::nullopt }, std::nullopt },
        { "empty object", 200, "{}", PayloadGlobalData {}, std::nullopt },
        { "error record", 200, R"({"errors":[{"message":"No such record"}]})",
          std::nullopt, PayloadError { { { "No such record" } } } },
        { "error record with error status", 404, R"({"errors":[{"message":"a"},{"message":"b"}]})",
          std::nullopt, PayloadError { { { "a" }, { "b" } } } },
        // No error record; as a global data record its keys are all unknown, so all fields are absent.
        { "errors of the wrong shape", 200, R"({"errors":"bad"})", PayloadGlobalData {}, std::nullopt },
        { "field of the wrong type", 200, R"({"latestVersionString":2})", std::nullopt, std::nullopt },
        { "not JSON", 502, "<html>Bad gateway</html>", std::nullopt, std::nullopt },
        { "empty body", 200, "", std::nullopt, std::nullopt },
        { "array", 200, "[]", std::nullopt, std::nullopt },
        { "too deep", 200, std::string (100, '[') + std::string (100, ']'), std::nullopt, std::nullopt },
    };

    LocalHttpServer server;
    const APIManager api (server.url());
    ::testing::internal::CaptureStderr();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.route ("/globals/app", { c.status, {}, c.body });
        const auto answer = api.getGlobals ("app");
        EXPECT_EQ (answer.record, c.record);
        EXPECT_EQ (answer.error, c.error);
    }
    // Whatever came back, nothing is printed.
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");
    // One request per case, 11 for the table, so an unreadable answer or a 502 is not tried again.
    EXPECT_EQ (server.requestCount ("/globals/app"), static_cast<int> (std::size (cases)));
}

} // namespace
} // namespace qv
