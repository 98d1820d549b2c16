#pragma once

#include "online/APIManager.h"
#include "online/APIState.h"
#include "online/PayloadChain.h"
#include "online/PayloadEnvelopes.h"
#include "online/PayloadRequests.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv {

class MainQueue;

// The requests whose progress and failure text a request state shows. Each starts on the main
// thread: loading is shown, the request runs off the main thread, and on the main thread again
// the state shows the service's messages (printed with "API REQUEST FAIL") and done receives the
// record, or none when the service refused, the answer was no such record or no answer came.
// done is not called when the state has gone by then.
namespace APIRequests {

template <class T>
using Done = std::function<void (std::optional<T>)>;

void registerAccount (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                      RegisterPayload body, Done<PayloadCreated<User>> done);
void login (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
            std::string email, std::string password, Done<PayloadAuth> done);
void lostPassword (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                   std::string email, Done<PayloadGenericSuccess> done);
void createChain (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                  PayloadChainCreate body, Done<PayloadCreated<PayloadChain>> done);
void updateChain (std::shared_ptr<APIState> state, std::shared_ptr<APIManager> api, MainQueue& mainQueue,
                  PayloadChainCreate body, std::string id, Done<PayloadCreated<PayloadChain>> done);

} // namespace APIRequests

} // namespace qv
