#pragma once

#include "online/PayloadError.h"
#include "platform/dispatch/Published.h"

#include <optional>
#include <string>

namespace qv {

// What a request of the online service is doing, for the views to follow: whether it is
// running and the failure text of the last request the service refused. Main thread.
class APIState
{
public:
    Published<bool> isLoading { false };
    Published<std::optional<std::string>> error;

    void setLoading (bool loading) { isLoading.setIfChanged (loading); }
    void setError (std::optional<std::string> message) { error.set (std::move (message)); }

    // A request starts: loading shown, the previous failure text cleared.
    void startLoading();
    void stopLoading();
    // Stops loading and, when the service sent its error record, shows its message line.
    void showErrors (const std::optional<PayloadError>& errors);
};

// The service's messages as one line: joined by ", ", with "The following field is invalid:
// email" read as "Email already registered". An empty list gives the empty text.
std::string errorLine (const PayloadError& errors);

} // namespace qv
