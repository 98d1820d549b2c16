/*
 * Keeps one session in step between this object, the service client and the secret store. Login,
 * refresh and decode end in setAuth, which publishes the session and posts syncSession to the main
 * queue; that hands a present session to the client. An empty session is not handed over, so
 * logout and a refused refresh deal with the client by a call of their own. The renewal runs in an
 * online task that holds this object weakly and posts its result back to the main queue. encode
 * and decode split the session between the saved record and the secret store.
 */
#include "online/AuthAPI.h"

#include "online/APIManager.h"
#include "online/APIRequests.h"
#include "online/OnlineTasks.h"
#include "platform/Console.h"
#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/secrets/SecretStore.h"

namespace qv {

namespace {

// The saved form of a session: what PayloadAuth holds but its token.
struct SavedSession
{
    std::int64_t exp = 0;
    // encode leaves this empty; decode finds it filled in records that still carry the token.
    std::optional<std::string> token;
    User user;
};

} // namespace

} // namespace qv

// The token is an optional key, so a record without it still decodes, while a missing exp or user
// makes the decoding fail.
template <>
struct qv::JsonSchema<qv::SavedSession>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for PayloadAuth";
    static constexpr auto keys = std::tuple {
        qv::key ("exp", &qv::SavedSession::exp),
        qv::optionalKey ("token", &qv::SavedSession::token),
        qv::key ("user", &qv::SavedSession::user),
    };
};

namespace qv {

// A null store is replaced by one in memory, so secrets is never null and the methods below use it
// unchecked.
AuthAPI::AuthAPI (MainQueue& mainQueue, std::shared_ptr<SecretStore> store)
    : queue (mainQueue), secrets (store != nullptr ? std::move (store) : std::make_shared<MemorySecretStore>())
{
}

void AuthAPI::setAuth (std::optional<PayloadAuth> newSession)
{
    session.set (std::move (newSession));
    // The posted call reads the session when it runs, not when it was posted: after two quick
    // setAuth calls both hand over the second session. The weak pointer lets the object go away
    // before its turn comes.
    queue.post ([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->syncSession();
    });
}

void AuthAPI::syncSession()
{
    // Only the client's own sign-out clears its session.
    if (! session.get().has_value())
        return;
    if (const auto client = api.lock())
        client->setAuth (session.get());
}

void AuthAPI::login (std::string email, std::string password, std::function<void()> done)
{
    const auto client = api.lock();
    if (client == nullptr)
        return;
    APIRequests::login (requestState, client, queue, std::move (email), std::move (password),
                        [weak = weak_from_this(), client, done = std::move (done)] (std::optional<PayloadAuth> answer) {
        if (const auto self = weak.lock(); self != nullptr && answer.has_value())
        {
            // The client's own session is the base here, and the answer adds just its user. If the
            // client holds none, no session is set, yet done still runs.
            if (auto held = client->auth())
            {
                held->user = answer->user;
                self->setAuth (std::move (held));
            }
        }
        if (done)
            done();
    });
}

void AuthAPI::registerAccount (std::string email, std::string username, bool newsletter, std::string password,
                               std::function<void (bool)> done)
{
    const auto client = api.lock();
    if (client == nullptr)
    {
        if (done)
            done (false);
        return;
    }
    APIRequests::registerAccount (requestState, client, queue,
                                  RegisterPayload { std::move (email), std::move (username), newsletter, std::move (password) },
                                  [done = std::move (done)] (std::optional<PayloadCreated<User>> created) {
        if (done)
            done (created.has_value());
    });
}

void AuthAPI::logout()
{
    setAuth (std::nullopt);
    secrets->remove (tokenSecretName);
    // The setAuth above does not reach the client, since syncSession passes over an empty session,
    // so the client is told to log out separately.
    if (const auto client = api.lock())
        runOnlineTask ([client] { client->logout(); });
}

void AuthAPI::refresh (bool force, std::function<void()> done)
{
    requestState->startLoading();
    // A session restored a moment ago may not have reached the client yet: the renewal must
    // carry its token.
    syncSession();
    const auto client = api.lock();
    // Without force the request goes out even when no session is held here; with force a missing
    // session ends the call at once, and done runs before refresh returns.
    if (client == nullptr || (force && ! session.get().has_value()))
    {
        requestState->stopLoading();
        if (done)
            done();
        return;
    }
    // The task owns the client and so keeps it alive for the blocking call. The queue is held by
    // reference and must outlive the task.
    runOnlineTask ([weak = weak_from_this(), client, &mainQueue = queue, done = std::move (done)]() mutable {
        // Stays empty when the call throws HttpError. That differs from an answer that came but
        // holds neither a value nor an error, and the branches below rely on the difference.
        std::optional<Judged<PayloadRefreshAuth>> answer;
        try
        {
            answer = client->refreshToken();
        }
        catch (const HttpError&)
        {
        }
        mainQueue.post ([weak, client, answer = std::move (answer), done = std::move (done)] {
            const auto self = weak.lock();
            if (self == nullptr)
                return;
            if (! answer.has_value())
            {
                // No answer says nothing about the session: it stays, and so does the client's.
            }
            else if (answer->value.has_value())
            {
                // Goes through setAuth, so the renewed token also reaches the client with the next
                // posted sync.
                self->setAuth (PayloadAuth { answer->value->exp, answer->value->refreshedToken, answer->value->user });
                consoleLine ("Updated auth");
            }
            else if (! answer->error.has_value())
            {
                // An answer that is no record of the service (a proxy's page, say) keeps the session.
                consoleLine ("Auth error " + describeServiceError (answer->error));
            }
            else
            {
                // The service refused the token: signed out here and in the client.
                consoleLine ("Auth error " + describeServiceError (answer->error));
                self->setAuth (std::nullopt);
                self->secrets->remove (tokenSecretName);
                // Cleared directly because the sync posted by setAuth does nothing for an empty
                // session; without this line the client would keep the refused token.
                client->setAuth (std::nullopt);
            }
            self->requestState->stopLoading();
            if (done)
                done();
        });
    });
}

// Although const, this changes the secret store. A saved session must be decoded before the first
// encode, because encoding while signed out removes the very token that decode would read.
Json AuthAPI::encode() const
{
    Json record = Json::object();
    const auto& current = session.get();
    if (! current.has_value())
    {
        secrets->remove (tokenSecretName);
        record["auth"] = nullptr;
        return record;
    }
    // A store that cannot keep the token keeps it nowhere: it is never written in clear.
    (void) secrets->store (tokenSecretName, current->token);
    // The empty token keeps the secret out of the record; exp and user are enough, as decode joins
    // them with the stored token.
    record["auth"] = toJson (SavedSession { current->exp, std::nullopt, current->user });
    return record;
}

void AuthAPI::decode (const Json& record, const CodingPath& path)
{
    requireObject (record, path);
    // Reset before the early returns below, so a record that is signed out or has no token inside
    // does not keep the flag of an earlier decode.
    tokenFromFile = false;
    std::optional<SavedSession> saved;
    try
    {
        saved = decodeMemberIfPresent<SavedSession> (record, "auth", path);
    }
    catch (const DecodingError& failure)
    {
        // The detailed failure goes to the console, while the caller gets one fixed message at the
        // path of the whole record.
        consoleLine ("Error decoding Auth " + failure.describe());
        throw DecodingError::typeMismatch (path, "Wrong type for AuthAPI");
    }
    if (! saved.has_value())
    {
        setAuth (std::nullopt);
        return;
    }
    std::optional<std::string> token;
    if (saved->token.has_value())
    {
        token = saved->token;
        tokenFromFile = true;
        (void) secrets->store (tokenSecretName, *token);
    }
    else
    {
        token = secrets->read (tokenSecretName);
    }
    // A saved user and expiry without a token cannot make a session, so both are dropped.
    if (! token.has_value())
    {
        setAuth (std::nullopt);
        return;
    }
    setAuth (PayloadAuth { saved->exp, std::move (*token), std::move (saved->user) });
}

} // namespace qv
