#pragma once

#include "library/SourceCollectionManager.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "project/PreviewedEffect.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class Project;
class Track;

// One saved-track file as the add browser lists it: the title of the track it holds, an id that
// is new every time the list is rebuilt, and the file.
struct TrackDescriptor
{
    std::string title;
    Uuid id;
    std::filesystem::path url;

    bool operator== (const TrackDescriptor&) const = default;
};

// The add browser's collection of the user's saved tracks (one JSON file each in the saved-tracks
// folder). Listing reads every file; adding reads the chosen file again and appends its track to
// the project as a new track with new ids. Not saved. Message thread.
class SavedTracksManager final : public SourceCollectionManager
{
public:
    static constexpr std::string_view emptyTrackTitle = "Empty Track";

    // The category menu shows only its "all" entry; the search field filters nothing.
    bool hasCategories() const override { return true; }

    // Lists the folder again, newest first; files that are no track are left out.
    void reload() override;

    const Published<std::vector<TrackDescriptor>>& items() const noexcept { return listed; }

    const std::string& searchText() const noexcept { return text; }
    void setSearchText (std::string newText) { text = std::move (newText); }

    // Appends the file's track to the project with new ids, whatever the target; false, adding
    // nothing, when the file can no longer be read as a track.
    bool addItem (Project& project, const TrackDescriptor& item) const;
    // Hands the file's track, with the ids it was saved with, to show (the UI state's preview).
    bool previewItem (const TrackDescriptor& item, const std::function<void (PreviewedEffect::Wrapper)>& show) const;

    // The track a saved-track file holds, or null when it cannot be read or decoded.
    static std::shared_ptr<Track> readTrack (const std::filesystem::path& file);

private:
    Published<std::vector<TrackDescriptor>> listed;
    std::string text;
};

} // namespace qv
