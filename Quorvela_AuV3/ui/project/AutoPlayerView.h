#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/DropDownMenu.h"

#include <memory>

namespace qv {

class AutoPlayer;

// How an automatic player advances its owner's selection (never, at each closing of the track
// fader, every so many bars or parts of a bar): a drop-down "Autoplay" showing the current mode
// and listing all twelve; choosing one sets it, also the mode already set. A mode set elsewhere
// shows at once. Message thread.
class AutoPlayerView final : public DropDownMenu
{
public:
    explicit AutoPlayerView (std::shared_ptr<AutoPlayer> player);

private:
    std::shared_ptr<AutoPlayer> player;
    Subscription watch;
};

} // namespace qv
