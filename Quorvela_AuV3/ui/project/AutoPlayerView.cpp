/*
 * Builds the rows of the playback-mode menu and keeps them in step with the player. Choosing a row
 * sets the player's mode, and the subscription then refreshes the heading and the ticks.
 */
#include "ui/project/AutoPlayerView.h"

#include "values/AutoPlayer.h"

namespace qv {

namespace {

std::vector<DropDownMenu::Item> modeItems (const std::shared_ptr<AutoPlayer>& player)
{
    std::vector<DropDownMenu::Item> items;
    for (const auto& mode : AutoPlayer::playbackCases)
        items.push_back ({ std::string (mode.label), [player, playback = mode.playback] { player->setPlayback (playback); },
                           player->playback() == mode.playback });
    return items;
}

} // namespace

// The base is initialised before the member, so it reads the pointer before the move empties it.
AutoPlayerView::AutoPlayerView (std::shared_ptr<AutoPlayer> shown)
    : DropDownMenu ("Autoplay", std::string (AutoPlayer::label (shown->playback())), false, modeItems (shown)),
      player (std::move (shown))
{
    watch = player->subscribe ([safe = juce::Component::SafePointer<AutoPlayerView> (this)]
    {
        if (safe == nullptr)
            return;
        safe->setSelection (std::string (AutoPlayer::label (safe->player->playback())));
        safe->setItems (modeItems (safe->player));
    });
}

} // namespace qv
