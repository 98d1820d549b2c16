/*
 * Lists the track files saved on disk and loads one when it is added to a project or previewed.
 * The list holds a title, an identifier and a path, not the track, so addItem and previewItem
 * decode the file anew through readTrack. A null track is the single sign of a file that could not
 * be used.
 */
#include "library/SavedTracksManager.h"

#include "platform/coding/DecodingError.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "project/Chain.h"
#include "project/ListAppend.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"

#include <system_error>

namespace qv {

namespace {

// A saved track is a few chains of items; anything far larger is no file this program wrote.
constexpr JsonLimits trackFileLimits { 64u * 1024u * 1024u, 1024 };

} // namespace

std::shared_ptr<Track> SavedTracksManager::readTrack (const std::filesystem::path& file)
{
    try
    {
        std::error_code error;
        // With the error code given, a missing path or a folder yields null here instead of an
        // exception.
        if (! std::filesystem::is_regular_file (file, error))
            return nullptr;
        const auto json = parseJson (readWholeFile (file), trackFileLimits);
        auto track = std::make_shared<Track>();
        JsonCoder<Track>::decodeInto (*track, json, CodingPath {});
        return track;
    }
    catch (const FileError&)
    {
    }
    catch (const DecodingError&)
    {
    }
    return nullptr;
}

void SavedTracksManager::reload()
{
    std::vector<TrackDescriptor> descriptors;
    for (const auto& file : ProjectFileManager::listSavedTracks())
    {
        const auto track = readTrack (file);
        if (track == nullptr)
            continue;
        const auto& chains = track->modules().get();
        auto title = chains.empty() ? std::string (emptyTrackTitle) : chains.front()->name().get();
        // The identifier is new on each reload, so it cannot be used to find an entry again
        // afterwards; the path can.
        descriptors.push_back ({ std::move (title), Uuid::random(), file });
    }
    listed = std::move (descriptors);
}

bool SavedTracksManager::addItem (Project& project, const TrackDescriptor& item) const
{
    const auto track = readTrack (item.url);
    if (track == nullptr)
        return false;
    // Must come before the track joins the project: adding one file twice could otherwise leave
    // two tracks with the same identifiers.
    track->regenerateIdentifiers();
    // Renumbers the tracks, posts "PingMIDIUpdate" and binds the host parameters again.
    project.setTracks (appended (project.tracks().get(), track));
    return true;
}

bool SavedTracksManager::previewItem (const TrackDescriptor& item, const std::function<void (PreviewedEffect::Wrapper)>& show) const
{
    // The preview works on its own freshly decoded track, and the project is not involved.
    const auto track = readTrack (item.url);
    if (track == nullptr)
        return false;
    show (PreviewedEffect::Wrapper { track });
    return true;
}

} // namespace qv
