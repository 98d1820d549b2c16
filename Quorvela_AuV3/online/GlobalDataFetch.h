#pragma once

#include "online/PayloadGlobalData.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv {

class APIManager;
class MainQueue;

// Asks the online service for its global data ("globals/app") on a background thread and hands
// the answer to assign on the main queue: the record, or none when the service answered with
// its error record or with anything else that is no record. A transport failure assigns
// nothing; a client without a base URL asks nothing. Returns at once.
void fetchGlobalData (std::shared_ptr<const APIManager> api, MainQueue& mainQueue,
                      std::function<void (std::optional<PayloadGlobalData>)> assign);

} // namespace qv
