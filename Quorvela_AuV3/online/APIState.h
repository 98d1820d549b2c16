#pragma once

#include "platform/dispatch/Published.h"

#include <optional>
#include <string>

namespace qv {

// What the online service clients are doing, for the views to follow: whether a request is
// running and the last error to show. Main thread.
class APIState
{
public:
    Published<bool> isLoading { false };
    Published<std::optional<std::string>> error;

    void setLoading (bool loading) { isLoading.setIfChanged (loading); }
    void setError (std::optional<std::string> message) { error.set (std::move (message)); }
};

} // namespace qv
