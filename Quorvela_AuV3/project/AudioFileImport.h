#pragma once

#include <filesystem>

namespace qv {

class MediaPlayer;

// Imports an audio file the person chose as the player's clip: copies it into the user's "music"
// folder and has the player play the copy. A failed copy (printed by the copy) leaves the clip as
// it was and returns false. Main thread.
bool copyAudioFile (MediaPlayer& player, const std::filesystem::path& file);

} // namespace qv
