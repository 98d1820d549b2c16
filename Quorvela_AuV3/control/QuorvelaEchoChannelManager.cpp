/*
 * Shares lists with a companion program through a common settings suite: numbers are written under
 * a key's text and channel names are read back.
 */
#include "control/QuorvelaEchoChannelManager.h"

#include <cmath>

namespace qv {

QuorvelaEchoChannelManager& QuorvelaEchoChannelManager::shared()
{
    static QuorvelaEchoChannelManager manager;
    return manager;
}

bool QuorvelaEchoChannelManager::setValues (const std::vector<float>& values, Key key)
{
    Json list = Json::array();
    for (const auto value : values)
        // JSON has no form for a value that is not finite.
        list.push_back (std::isfinite (value) ? value : 0.0f);
    // The enumerator is the index into keys, so both must keep the same order.
    return suite.setValue (keys[static_cast<std::size_t> (key)].text, std::move (list));
}

std::vector<std::string> QuorvelaEchoChannelManager::channelNames() const
{
    auto names = suite.stringList ("nameList");
    if (! names.has_value())
        return { "Kick" };
    return std::move (*names);
}

} // namespace qv
