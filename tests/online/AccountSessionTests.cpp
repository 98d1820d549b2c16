/*
 * Follows an account's session through sign-in, registration, renewal, sign-out, saving and
 * reading back, with a local server playing the service. AuthAPI owns the session, the linked
 * APIManager gets its own copy by way of the main queue, and an in-memory secret store keeps the
 * token. Because of that path, tests pump the queue before they look at the client. Requests
 * report their end through a callback that sets a flag, and waitFor() pumps until it is set.
 */
#include "online/APIManager.h"
#include "online/APIRequests.h"
#include "online/AuthAPI.h"
#include "platform/coding/CodingPath.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/secrets/SecretStore.h"

#include "ServiceMock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::LocalHttpServer;
namespace Bodies = testing::ServiceBodies;

constexpr std::chrono::seconds patience { 30 };

PayloadAuth session (const std::string& token)
{
    return decodeJsonText<PayloadAuth> (Bodies::auth (token));
}

struct AccountSession : ::testing::Test
{
    // The link is what carries session changes to the client; without it the checks on api->auth()
    // would have nothing to see.
    AccountSession() { account->link (api); }

    // Runs the main queue until the flag is set.
    bool waitFor (const bool& flag) { return queue.pumpUntil ([&] { return flag; }, patience); }

    // Skips the login request. The pump hands the session on to the client, so a test may rely on
    // api->auth() as soon as this returns.
    void signInDirectly (const std::string& token)
    {
        account->setAuth (session (token));
        queue.pump();
    }

    LocalHttpServer server;
    MainQueue queue;
    std::shared_ptr<APIManager> api = std::make_shared<APIManager> (testing::serviceBaseURL (server));
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // Declared last because it is built from the queue and the secrets, just as the client above
    // needs the server's address.
    std::shared_ptr<AuthAPI> account = std::make_shared<AuthAPI> (queue, secrets);
};

TEST_F (AccountSession, SignInHoldsTheSessionAndHandsItToTheClient)
{
    server.route ("/api/publicUser/login", { 200, {}, Bodies::auth ("tok1") });
    bool done = false;
    account->login ("a@b.c", "pw", [&] { done = true; });
    // Checked before anything is pumped, so login() must raise the loading flag itself before it
    // returns.
    EXPECT_TRUE (account->state()->isLoading.get());
    ASSERT_TRUE (waitFor (done));
    // The callback may run before the client has its copy of the session, so the queue is pumped
    // once more.
    queue.pump();
    ASSERT_TRUE (account->auth().get().has_value());
    EXPECT_EQ (account->auth().get()->token, "tok1");
    EXPECT_EQ (api->auth()->token, "tok1");
    EXPECT_FALSE (account->state()->isLoading.get());
    EXPECT_FALSE (account->state()->error.get().has_value());
}

TEST_F (AccountSession, ARefusedSignInShowsTheServiceMessagesAndKeepsTheSession)
{
    signInDirectly ("old");
    server.route ("/api/publicUser/login", { 401, {}, R"({"errors":[{"message":"Wrong password"},{"message":"Try again"}]})" });
    bool done = false;
    account->login ("a@b.c", "pw", [&] { done = true; });
    ASSERT_TRUE (waitFor (done));
    // Several messages from the service become one text, joined with a comma and a space.
    EXPECT_EQ (account->state()->error.get(), "Wrong password, Try again");
    EXPECT_EQ (account->auth().get()->token, "old");

    // The next request clears the text as it starts; a dropped connection shows none.
    server.route ("/api/publicUser/login", { 200, {}, "", {}, false, true });
    done = false;
    account->login ("a@b.c", "pw", [&] { done = true; });
    // Read before the wait, so it shows that the call itself clears the old text and not the end
    // of the request.
    EXPECT_FALSE (account->state()->error.get().has_value());
    ASSERT_TRUE (waitFor (done));
    EXPECT_FALSE (account->state()->error.get().has_value());
    EXPECT_FALSE (account->state()->isLoading.get());
}

TEST_F (AccountSession, RegistrationSaysWhetherTheAccountWasMadeAndNamesATakenEmail)
{
    // All four answers have status 200, so the body alone decides. A user under "doc" means
    // created, and the service's complaint about the email field is replaced by a clearer text. An
    // empty error list gives an empty text that is present, while a body with neither part gives
    // no text at all.
    struct Case
    {
        std::string body;
        bool created;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        { R"({"message":"made","doc":)" + Bodies::user() + "}", true, std::nullopt },
        { Bodies::errors ("The following field is invalid: email"), false, "Email already registered" },
        { R"({"errors":[]})", false, "" },
        { "{}", false, std::nullopt },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.body);
        server.route ("/api/publicUser", { 200, {}, each.body });
        bool done = false;
        bool created = false;
        account->registerAccount ("a@b.c", "ana", true, "pw", [&] (bool made) { created = made; done = true; });
        ASSERT_TRUE (waitFor (done));
        EXPECT_EQ (created, each.created);
        EXPECT_EQ (account->state()->error.get(), each.error);
        EXPECT_FALSE (account->auth().get().has_value()) << "registration does not sign in";
    }
}

TEST_F (AccountSession, RenewalReplacesTheTokenOnlyAnErrorAnswerSignsOut)
{
    signInDirectly ("tok1");
    ASSERT_EQ (api->auth()->token, "tok1");

    server.route ("/api/publicUser/refresh-token", { 200, {}, Bodies::refreshed ("tok2") });
    bool done = false;
    account->refresh (false, [&] { done = true; });
    ASSERT_TRUE (waitFor (done));
    queue.pump();
    // The renewal request is signed with the token it is about to replace.
    EXPECT_EQ (server.requests().back().header ("Authorization"), "JWT tok1");
    EXPECT_EQ (account->auth().get()->token, "tok2");
    EXPECT_EQ (api->auth()->token, "tok2");

    // No answer at all: the session and the client's token stay.
    server.route ("/api/publicUser/refresh-token", { 200, {}, "", {}, false, true });
    done = false;
    account->refresh (false, [&] { done = true; });
    ASSERT_TRUE (waitFor (done));
    // A lost connection says nothing about the token, so it must not cost the user the session;
    // only an answer with errors, as in the next step, ends it.
    EXPECT_EQ (account->auth().get()->token, "tok2");
    EXPECT_EQ (api->auth()->token, "tok2");
    EXPECT_FALSE (account->state()->error.get().has_value());

    // The service refuses the token: signed out here and in the client.
    server.route ("/api/publicUser/refresh-token", { 401, {}, Bodies::errors ("jwt expired") });
    done = false;
    account->refresh (false, [&] { done = true; });
    ASSERT_TRUE (waitFor (done));
    EXPECT_FALSE (account->auth().get().has_value());
    EXPECT_FALSE (api->auth().has_value());
    EXPECT_FALSE (account->state()->error.get().has_value()) << "renewal shows no text";
    EXPECT_FALSE (account->state()->isLoading.get());
}

TEST_F (AccountSession, AForcedRenewalWithoutASessionAsksNothing)
{
    bool done = false;
    account->refresh (true, [&] { done = true; });
    // The flag is set without any pumping, so the callback runs inside refresh(). A caller must be
    // ready for it before the call returns.
    EXPECT_TRUE (done);
    EXPECT_FALSE (account->state()->isLoading.get());
    EXPECT_EQ (server.totalRequests(), 0);
}

TEST_F (AccountSession, SignOutEndsTheSessionAtOnceAndTellsTheServiceWithTheToken)
{
    signInDirectly ("tok1");
    (void) account->encode();
    // The store has to hold the token first, or finding it empty after logout() would prove
    // nothing.
    ASSERT_TRUE (secrets->read (AuthAPI::tokenSecretName).has_value());

    account->logout();
    // The session and the stored token are gone before the service has been heard. The request
    // still carries tok1, so logout() has to keep the token for it before clearing the session.
    EXPECT_FALSE (account->auth().get().has_value());
    EXPECT_FALSE (secrets->read (AuthAPI::tokenSecretName).has_value());
    ASSERT_TRUE (server.waitForRequests ("/api/publicUser/logout", 1));
    EXPECT_EQ (server.requests().back().header ("Authorization"), "JWT tok1");
    EXPECT_TRUE (queue.pumpUntil ([&] { return ! api->auth().has_value(); }, patience));
}

TEST_F (AccountSession, TheSavedRecordHoldsNoTokenWhichTheSecretStoreKeeps)
{
    signInDirectly ("tok1");
    const auto record = account->encode();
    EXPECT_EQ (record.size(), 1u);
    EXPECT_FALSE (record.at ("auth").contains ("token"));
    EXPECT_EQ (record.at ("auth").at ("exp"), 1700000000);
    // The whole text is searched, so the token cannot slip into the file under another key either.
    EXPECT_EQ (record.dump().find ("tok1"), std::string::npos);
    EXPECT_EQ (secrets->read (AuthAPI::tokenSecretName), "tok1");

    // Read back in a later run: the token comes from the store.
    const auto restored = std::make_shared<AuthAPI> (queue, secrets);
    restored->decode (record, CodingPath());
    ASSERT_TRUE (restored->auth().get().has_value());
    EXPECT_EQ (restored->auth().get()->token, "tok1");
    EXPECT_FALSE (restored->tokenCameFromFile());

    // Without a token in the store the session reads as signed out.
    const auto elsewhere = std::make_shared<AuthAPI> (queue, std::make_shared<MemorySecretStore>());
    elsewhere->decode (record, CodingPath());
    EXPECT_FALSE (elsewhere->auth().get().has_value());
}

TEST_F (AccountSession, ATokenInAnOlderRecordIsTakenAndMovedOut)
{
    const auto older = parseJson (R"({"auth":)" + Bodies::auth ("filetok") + "}");
    account->decode (older, CodingPath());
    queue.pump();
    ASSERT_TRUE (account->auth().get().has_value());
    EXPECT_EQ (account->auth().get()->token, "filetok");
    EXPECT_TRUE (account->tokenCameFromFile());
    // encode() has not been called yet, so the token moves to the store when the record is read
    // and does not wait for the next save.
    EXPECT_EQ (secrets->read (AuthAPI::tokenSecretName), "filetok");
    EXPECT_EQ (api->auth()->token, "filetok") << "a restored session reaches the client";
    EXPECT_EQ (account->encode().dump().find ("filetok"), std::string::npos);
}

TEST_F (AccountSession, ASavedRecordOfTheWrongShapeFailsAndAMissingSessionIsSignedOut)
{
    // A missing session and a null one are normal and read as signed out without an exception.
    for (const char* text : { R"({})", R"({"auth":null})" })
    {
        account->decode (parseJson (text), CodingPath());
        EXPECT_FALSE (account->auth().get().has_value()) << text;
    }
    for (const char* text : { R"({"auth":3})", R"({"auth":{"exp":1,"user":{"username":"a"}}})" })
    {
        try
        {
            account->decode (parseJson (text), CodingPath());
            // Reached only if decode() accepted the bad record. It records a failure without
            // throwing, so the handler below does not hide it.
            ADD_FAILURE() << text;
        }
        catch (const DecodingError& error)
        {
            EXPECT_NE (error.describe().find ("Wrong type for AuthAPI"), std::string::npos) << error.describe();
        }
    }
}

TEST_F (AccountSession, ALostPasswordRequestGivesTheSuccessRecordOnlyOnSuccess)
{
    // This request reports to a state of its own and not to the account's. Both rounds share it,
    // and the failing one comes last so that its text is still there after the loop.
    const auto state = std::make_shared<APIState>();
    for (const auto& [body, success] : { std::pair { std::string (R"({"success":true})"), true },
                                         std::pair { Bodies::errors ("No such user"), false } })
    {
        server.route ("/api/publicUser/lost-password", { 200, {}, body });
        bool done = false;
        std::optional<PayloadGenericSuccess> answer;
        APIRequests::lostPassword (state, api, queue, "a@b.c", [&] (std::optional<PayloadGenericSuccess> got) {
            answer = std::move (got);
            done = true;
        });
        ASSERT_TRUE (waitFor (done));
        EXPECT_EQ (answer.has_value(), success) << body;
        EXPECT_EQ (server.requests().back().body, R"({"email":"a@b.c"})");
    }
    EXPECT_EQ (state->error.get(), "No such user");
}

} // namespace
} // namespace qv
