#pragma once

#include "platform/dispatch/Published.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// Message thread: whether the reply to the request numbered `asked` is an answer to show. A reply
// to a request that a newer selection or search has replaced is counted and dropped; any other
// reply ends the loading, and a failed one leaves the current list as it is with its error shown.
template <class Reply>
bool takeCollectionReply (const Reply& reply, std::uint64_t asked, std::uint64_t current, std::size_t& droppedAnswers,
                          Published<bool>& loading, Published<std::optional<std::string>>& requestError)
{
    if (asked != current)
    {
        ++droppedAnswers;
        return false;
    }
    loading = false;
    if (! reply)
    {
        requestError = reply.error();
        return false;
    }
    requestError = std::nullopt;
    return true;
}

} // namespace qv
