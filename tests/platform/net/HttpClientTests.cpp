/*
 * Runs an HTTP client against a small server on the local machine and checks what comes back or
 * what is thrown. An answer of any status tried here, errors included, is a normal response, while
 * a transfer that brings no complete, acceptable answer throws HttpError with the address and a
 * reason. Each test sets up its routes first, then sends a request, then looks at the response or
 * at what the server received. The later tests cover the limits a request can carry: time-out,
 * body cap, cancel flag, progress callback and HTTPS only.
 */
#include "platform/net/HttpClient.h"

#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace qv {
namespace {

using testing::LocalHttpServer;
using namespace std::chrono_literals;

HttpRequest requestFor (std::string url)
{
    // The 20 second time-out is far longer than a local answer needs. It keeps a hanging transfer
    // from blocking the whole run.
    HttpRequest request;
    request.url = std::move (url);
    request.timeout = 20s;
    return request;
}

TEST (HttpClient, AnswersOfEveryStatusComeBackWithTheirBodyAndHeaders)
{
    struct Case
    {
        int status;
        std::string body;
    };
    // The empty body of the 500 answer still has a length to announce: its content-length header
    // must read "0".
    const Case cases[] = { { 200, "{\"ok\":true}" }, { 404, "missing" }, { 500, "" } };

    LocalHttpServer server;
    HttpClient client;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        const auto path = "/status" + std::to_string (c.status);
        server.route (path, { c.status, { { "X-Served-By", "test" } }, c.body });

        const auto response = client.get (requestFor (server.url (path)));

        EXPECT_EQ (response.status, c.status);
        EXPECT_EQ (response.body, c.body);
        // The server sends X-Served-By and the test asks for x-served-by, so the lookup must
        // ignore case, as HTTP header names do.
        EXPECT_EQ (response.header ("x-served-by"), "test");
        EXPECT_EQ (response.header ("content-length"), std::to_string (c.body.size()));
        EXPECT_EQ (response.succeeded(), c.status == 200);
    }
}

TEST (HttpClient, SendsTheRequestHeadersAsAGet)
{
    LocalHttpServer server;
    server.route ("/echo", { 200, {}, "ok" });
    // The route is registered without the query, while the request target the server records must
    // still carry "?a=1".
    auto request = requestFor (server.url ("/echo?a=1"));
    request.headers = { { "Content-Type", "application/json" }, { "X-Extra", "two words" } };

    HttpClient().get (request);

    const auto received = server.requests();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0].method, "GET");
    EXPECT_EQ (received[0].target, "/echo?a=1");
    EXPECT_EQ (received[0].header ("Content-Type"), "application/json");
    EXPECT_EQ (received[0].header ("X-Extra"), "two words");
}

TEST (HttpClient, FollowsARedirectAndKeepsTheFinalAnswersHeaders)
{
    LocalHttpServer server;
    // Both hops send X-Step with different values, so headers collected across the redirect would
    // show up as "first" in the final answer.
    server.route ("/old", { 302, { { "Location", server.url ("/new") }, { "X-Step", "first" } }, "" });
    server.route ("/new", { 200, { { "X-Step", "last" } }, "moved here" });

    const auto response = HttpClient().get (requestFor (server.url ("/old")));

    EXPECT_EQ (response.status, 200);
    EXPECT_EQ (response.body, "moved here");
    EXPECT_EQ (response.header ("X-Step"), "last");
}

TEST (HttpClient, ANoAnswerIsAnHttpErrorWithLibcurlsReason)
{
    LocalHttpServer server;
    // The answer is held back for 5 seconds, far beyond the 300 ms the first case allows.
    server.route ("/slow", { 200, {}, "late", 5s });
    server.route ("/dropped", { 200, {}, "", 0ms, false, true });

    struct Case
    {
        const char* what;
        std::string url;
        std::chrono::milliseconds timeout;
        std::string reasonPart;
    };
    // Some reason parts leave out their first letter, such as "onnect" and "rotocol", so they
    // match whether or not the message starts the word with a capital.
    const Case cases[] = {
        { "time-out", server.url ("/slow"), 300ms, "timed out" },
        { "refused", "http://127.0.0.1:" + std::to_string (LocalHttpServer::closedPort()) + "/x", 20s, "onnect" },
        { "dropped", server.url ("/dropped"), 20s, "reply" },
        { "not http", "file:///etc/hostname", 20s, "rotocol" },
    };

    HttpClient client;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto request = requestFor (c.url);
        request.timeout = c.timeout;
        // The error is caught by hand because its address and reason are both examined, which
        // EXPECT_THROW would not allow.
        try
        {
            client.get (request);
            ADD_FAILURE() << "no error";
        }
        catch (const HttpError& error)
        {
            EXPECT_EQ (error.url(), c.url);
            EXPECT_NE (error.reason().find (c.reasonPart), std::string::npos) << error.reason();
        }
    }
}

TEST (HttpClient, ABodyBeyondItsCapIsRefused)
{
    LocalHttpServer server;
    server.route ("/announced", { 200, {}, std::string (1000, 'x') });
    LocalHttpServer::Response unannounced { 200, {}, std::string (1000, 'y') };
    unannounced.announceLength = false; // the cap must hold while the body streams in
    server.route ("/unannounced", unannounced);

    HttpClient client;
    for (const std::string path : { "/announced", "/unannounced" })
    {
        // The cap is inclusive: a body of 1000 bytes passes at 1000 and fails at 999. A cap of 0
        // means that no body bytes are allowed, not that there is no limit.
        for (const std::size_t cap : { std::size_t { 1000 }, std::size_t { 999 }, std::size_t { 0 } })
        {
            SCOPED_TRACE (path + " cap " + std::to_string (cap));
            auto request = requestFor (server.url (path));
            request.maxBodyBytes = cap;
            if (cap >= 1000)
            {
                EXPECT_EQ (client.get (request).body.size(), 1000u);
                continue;
            }
            try
            {
                client.get (request);
                ADD_FAILURE() << "no error";
            }
            catch (const HttpError& error)
            {
                EXPECT_NE (error.reason().find ("exceeds " + std::to_string (cap) + " bytes"), std::string::npos)
                    << error.reason();
            }
        }
    }
}

TEST (HttpClient, ACancelledTransferEndsWithAnError)
{
    LocalHttpServer server;
    server.route ("/held", { 200, {}, "never", 0ms, true });
    std::atomic<bool> cancel { false };
    auto request = requestFor (server.url ("/held"));
    // A minute is long enough that the flag, not the clock, is what ends this transfer.
    request.timeout = 60s;
    // The request holds a pointer to the flag, so the flag must outlive the call to get().
    request.cancel = &cancel;

    std::thread canceller ([&] {
        // Waiting until the server has the request makes the cancel arrive during the transfer and
        // not before it starts.
        server.waitForRequests ("/held", 1);
        cancel = true;
    });
    EXPECT_THROW (HttpClient().get (request), HttpError);
    // The thread uses server and cancel by reference and has to end before they go. Destroying a
    // thread that was not joined would also terminate the program.
    canceller.join();
    server.release();
}

TEST (HttpClient, ReportsTheBytesReceivedAgainstTheAnnouncedSize)
{
    LocalHttpServer server;
    const std::string body (64 * 1024, 'x');
    // 64 KiB in pieces of 16 KiB makes four pieces, with pauses of 30 ms to give the client time
    // to report in between.
    LocalHttpServer::Response paced { 200, {}, body };
    paced.pieceBytes = 16 * 1024;
    paced.piecePause = 30ms;
    server.route ("/paced", paced);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    auto request = requestFor (server.url ("/paced"));
    request.progress = [&] (std::uint64_t received, std::uint64_t total) { reports.emplace_back (received, total); };
    EXPECT_EQ (HttpClient().get (request).body, body);

    ASSERT_FALSE (reports.empty());
    // The last report must be the complete one, 65536 of 65536.
    EXPECT_EQ (reports.back(), std::make_pair (std::uint64_t { body.size() }, std::uint64_t { body.size() }));
    bool partway = false;
    for (std::size_t i = 0; i < reports.size(); ++i)
    {
        // A report counts as partway when the total is already known and the count lies strictly
        // between the ends, for example 16384 of 65536.
        partway = partway || (reports[i].second == body.size() && reports[i].first > 0 && reports[i].first < body.size());
        if (i > 0)
            EXPECT_GE (reports[i].first, reports[i - 1].first) << "the count never goes back";
    }
    EXPECT_TRUE (partway) << "the paced pieces are reported as they arrive";
}

TEST (HttpClient, HttpsOnlyRefusesAPlainHttpAddressWithoutSendingIt)
{
    LocalHttpServer server;
    server.route ("/plain", { 200, {}, "insecure" });
    auto request = requestFor (server.url ("/plain"));
    request.httpsOnly = true;
    EXPECT_THROW (HttpClient().get (request), HttpError);
    // The exception alone could also come from a request that was sent and then failed. The
    // server's count of zero shows that the refusal came first.
    EXPECT_EQ (server.totalRequests(), 0) << "nothing is sent";
}

} // namespace
} // namespace qv
