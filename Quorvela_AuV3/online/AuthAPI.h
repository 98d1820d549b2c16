#pragma once

#include "online/APIState.h"
#include "online/PayloadAuth.h"
#include "platform/coding/Json.h"
#include "platform/dispatch/Published.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class APIManager;
class CodingPath;
class MainQueue;
class SecretStore;

// The signed-in session of the online service: sign-in, registration, sign-out and the token
// renewal, with their progress in its own request state. Every session it comes to hold is
// handed to the service client, whose requests then carry its token. The token is kept in the
// secret store, never in the saved record. Main thread; held by std::shared_ptr.
class AuthAPI : public std::enable_shared_from_this<AuthAPI>
{
public:
    // The name of the token's item in the secret store.
    static constexpr std::string_view tokenSecretName = "online-session-token";

    explicit AuthAPI (MainQueue& mainQueue, std::shared_ptr<SecretStore> secrets);

    // The session; none while signed out.
    const Published<std::optional<PayloadAuth>>& auth() const noexcept { return session; }
    // Replaces the session and hands a present one to the client on the main queue.
    void setAuth (std::optional<PayloadAuth> newSession);

    const std::shared_ptr<APIState>& state() const noexcept { return requestState; }

    void link (std::weak_ptr<APIManager> client) { api = std::move (client); }

    // Signs in through the request state; the session is set when the service gave one. done
    // runs on the main thread when the request has been handled (not when the session went).
    void login (std::string email, std::string password, std::function<void()> done = {});
    // Creates an account (does not sign in); done receives whether the service created it.
    void registerAccount (std::string email, std::string username, bool newsletter, std::string password,
                          std::function<void (bool)> done = {});
    // Signs out here at once and asks the service to end the session in the background.
    void logout();
    // Renews the token: a renewed session replaces the session, an error answer of the service
    // signs out, and no answer at all (a transport failure) keeps the session. With force and no
    // session nothing is asked. Never shows error text.
    void refresh (bool force, std::function<void()> done = {});

    // {"auth": session without its token, or null}; the token goes to the secret store (and is
    // removed from it while signed out).
    Json encode() const;
    // Reads the saved record: a token inside "auth" (an older file) is taken and moved to the
    // secret store at once; without one the store's token is used, and without that the session
    // reads as signed out. A wrong "auth" throws "Wrong type for AuthAPI" after printing
    // "Error decoding Auth".
    void decode (const Json& record, const CodingPath& path);
    // Whether the last decode took the token from the saved record, so the file should be
    // written again without it.
    bool tokenCameFromFile() const noexcept { return tokenFromFile; }

private:
    void syncSession();

    MainQueue& queue;
    std::shared_ptr<SecretStore> secrets;
    Published<std::optional<PayloadAuth>> session;
    std::shared_ptr<APIState> requestState = std::make_shared<APIState>();
    std::weak_ptr<APIManager> api;
    bool tokenFromFile = false;
};

} // namespace qv
