/*
 * Copies an audio file and hands the player the copy's path, returning before the player is
 * touched when copying fails.
 */
#include "project/AudioFileImport.h"

#include "audio/MediaPlayer.h"
#include "project/ProjectFileManager.h"

namespace qv {

bool copyAudioFile (MediaPlayer& player, const std::filesystem::path& file)
{
    const auto copied = ProjectFileManager::copyIntoFolder (file, FolderKind::music);
    if (! copied.has_value())
        return false;
    player.useAudioFile (*copied);
    return true;
}

} // namespace qv
