/*
 * Drives the loading flag and failure text of one request and turns the service's error record
 * into a single display line.
 */
#include "online/APIState.h"

namespace qv {

void APIState::startLoading()
{
    setLoading (true);
    setError (std::nullopt);
}

void APIState::stopLoading()
{
    setLoading (false);
}

void APIState::showErrors (const std::optional<PayloadError>& errors)
{
    stopLoading();
    // Without an error record the text is left alone; startLoading has already cleared it for this
    // request.
    if (errors.has_value())
        setError (errorLine (*errors));
}

std::string errorLine (const PayloadError& errors)
{
    static constexpr std::string_view taken = "The following field is invalid: email";
    static constexpr std::string_view shown = "Email already registered";
    std::string line;
    for (std::size_t i = 0; i < errors.errors.size(); ++i)
    {
        if (i > 0)
            line += ", ";
        std::string message = errors.errors[i].message;
        // The search resumes behind the inserted text: a match at 0 is 37 characters long, becomes
        // 24, and the next search starts at 24.
        for (auto at = message.find (taken); at != std::string::npos; at = message.find (taken, at + shown.size()))
            message.replace (at, taken.size(), shown);
        line += message;
    }
    return line;
}

} // namespace qv
