#pragma once

#include "platform/settings/UserDefaults.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The defaults suite the plug-in shares with the companion sender ("Quorvela Echo"): the sender
// keeps its channel names under "nameList" and its per-channel "gain", "fall" and "rise" lists.
// The suite is a settings file under the application-support folder. One per process; any thread.
class QuorvelaEchoChannelManager
{
public:
    static constexpr std::string_view suiteName = "GROUPID000.com.tessellumstudio.quorvela";

    enum class Key
    {
        gain,
        fall,
        rise
    };

    struct KeyName
    {
        Key key;
        std::string_view text;
    };

    static constexpr std::array<KeyName, 3> keys { { { Key::gain, "gain" }, { Key::fall, "fall" }, { Key::rise, "rise" } } };

    static QuorvelaEchoChannelManager& shared();

    const UserDefaults& defaults() const noexcept { return suite; }

    // Stores the list under the key's text; false when the suite cannot be written.
    bool setValues (const std::vector<float>& values, Key key);
    // The companion's channel names, the name of channel i at position i; the one name "Kick"
    // when it has stored none.
    std::vector<std::string> channelNames() const;

private:
    UserDefaults suite { std::string (suiteName) };
};

} // namespace qv
