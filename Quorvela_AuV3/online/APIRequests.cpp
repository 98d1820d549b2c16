/*
 * Each public function wraps one service call in a lambda and hands it to run, which carries it
 * through three stages: loading starts on the calling thread, the call runs in an online task, and
 * the outcome is posted to the main queue. The request state and done are touched only in the
 * first and last stage, so neither needs a lock here. The lambdas own their arguments, because the
 * task can outlive the function that started it.
 */
#include "online/APIRequests.h"

#include "online/OnlineTasks.h"
#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/net/URLEncoding.h"

namespace qv::APIRequests {

namespace {

// The frame every request of this kind shares: send gives the judged answer or throws.
template <class T>
void run (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
          std::function<Judged<T> (APIManager&)> send, Done<T> done)
{
    // Without a state nothing is sent and done is not called.
    if (state == nullptr)
        return;
    state->startLoading();
    if (api == nullptr)
    {
        // Here done runs before this function returns, unlike the other paths, where it runs later
        // from the main queue.
        state->stopLoading();
        if (done)
            done (std::nullopt);
        return;
    }
    // The weak pointer lets the state be destroyed while the request runs, whereas the client is
    // kept alive until the task is finished. The queue is held by reference and must outlive the
    // task.
    runOnlineTask ([weakState = std::weak_ptr<APIState> (state), api = std::move (api), &mainQueue,
                    send = std::move (send), done = std::move (done)]() mutable
    {
        // Stays empty when send throws HttpError, which keeps no answer apart from an answer that
        // was neither record.
        std::optional<Judged<T>> judged;
        try
        {
            judged = send (*api);
        }
        catch (const HttpError&)
        {
        }
        mainQueue.post ([weakState, judged = std::move (judged), done = std::move (done)]() mutable
        {
            // Holding the locked pointer keeps the state alive until this block ends, even if done
            // releases its last other owner.
            const auto shown = weakState.lock();
            if (shown == nullptr)
                return;
            if (! judged.has_value())
            {
                // No answer: no text, nothing printed.
                shown->stopLoading();
                if (done)
                    done (std::nullopt);
                return;
            }
            if (judged->error.has_value())
                consoleLine ("API REQUEST FAIL " + describeServiceError (judged->error));
            // The state is updated before done runs, so done sees the new messages. An answer that
            // was neither record arrives here without an error, and done then gets none because
            // the value is empty too.
            shown->showErrors (judged->error);
            if (done)
                done (judged->error.has_value() ? std::nullopt : std::move (judged->value));
        });
    });
}

// A raw answer judged as T, with the "Request error" line when the service refused.
template <class T>
Judged<T> judgedRequest (const std::string& body)
{
    auto judged = judgeAnswer<T> (body);
    // Runs in the online task. A refusal is therefore printed twice, here and again by run on the
    // main queue.
    if (judged.error.has_value())
        consoleLine ("Request error " + describeServiceError (judged.error));
    return judged;
}

} // namespace

void registerAccount (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                      RegisterPayload body, Done<PayloadCreated<User>> done)
{
    run<PayloadCreated<User>> (std::move (state), std::move (api), mainQueue, [body = std::move (body)] (APIManager& client) {
        return judgedRequest<PayloadCreated<User>> (client.requestWith ("publicUser", body, "POST"));
    }, std::move (done));
}

void login (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
            std::string email, std::string password, Done<PayloadAuth> done)
{
    run<PayloadAuth> (std::move (state), std::move (api), mainQueue,
                      [email = std::move (email), password = std::move (password)] (APIManager& client) {
        // The client judges this answer itself and sets the session inside the task, so done can
        // already send requests with the new token. A refused sign-in prints only the line from
        // run.
        return client.login (email, password);
    }, std::move (done));
}

void lostPassword (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                   std::string email, Done<PayloadGenericSuccess> done)
{
    run<PayloadGenericSuccess> (std::move (state), std::move (api), mainQueue, [email = std::move (email)] (APIManager& client) {
        return judgedRequest<PayloadGenericSuccess> (
            client.requestWith ("publicUser/lost-password", PayloadUserForgotPassword { email }, "POST"));
    }, std::move (done));
}

void createChain (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                  PayloadChainCreate body, Done<PayloadCreated<PayloadChain>> done)
{
    run<PayloadCreated<PayloadChain>> (std::move (state), std::move (api), mainQueue, [body = std::move (body)] (APIManager& client) {
        return judgedRequest<PayloadCreated<PayloadChain>> (client.requestWith ("chain", body, "POST"));
    }, std::move (done));
}

void updateChain (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                  PayloadChainCreate body, std::string id, Done<PayloadCreated<PayloadChain>> done)
{
    run<PayloadCreated<PayloadChain>> (std::move (state), std::move (api), mainQueue,
                                       [body = std::move (body), id = std::move (id)] (APIManager& client) {
        // Encoding keeps a slash in the id from adding a path segment. The body is the same record
        // type that createChain sends; only the path and method differ.
        return judgedRequest<PayloadCreated<PayloadChain>> (client.requestWith ("chain/" + percentEncode (id), body, "PATCH"));
    }, std::move (done));
}

} // namespace qv::APIRequests
