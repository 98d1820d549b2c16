/*
 * Checks that saved track files are listed and can be added to a project, and that the add browser
 * remembers its tab and position. The tests write JSON files into the tracks folder of a temporary
 * home, and reload() turns them into items. An item refers to its file, which has to exist still
 * when the item is added or previewed. Listing order follows the files' write times, so the
 * fixture sets those itself.
 */
#include "library/AddItemsManager.h"
#include "library/SavedTracksManager.h"

#include "platform/coding/JsonCoder.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"

#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class SavedTracks : public ::testing::Test
{
protected:
    // Called in the destructor body, while the manager and the home still exist.
    ~SavedTracks() override { settle(); }

    fs::path tracksFolder() const { return home.tree() / "tracks"; }

    // A saved track whose first chain has the name (no chain when empty), written newest.
    fs::path saveTrack (const std::string& file, const std::string& chainName)
    {
        Track::ChainList chains;
        if (! chainName.empty())
        {
            chains.push_back (std::make_shared<Chain>());
            chains.back()->setName (chainName);
        }
        const auto track = Track::make (chains, false);
        return write (file, toJson (*track).dump());
    }

    // Takes any text, so it serves for files that are no tracks as well. The counter only grows
    // within a test: the third file written is dated three seconds ahead of the clock and sorts
    // before the first two.
    fs::path write (const std::string& file, const std::string& text)
    {
        fs::create_directories (tracksFolder());
        const auto path = tracksFolder() / file;
        std::ofstream (path) << text;
        // Newest last written: one second apart, as file times may be coarse.
        fs::last_write_time (path, fs::file_time_type::clock::now() + std::chrono::seconds (++written));
        return path;
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (const auto& item : manager.items().get())
            result.push_back (item.title);
        return result;
    }

    // Declared before the manager, so the temporary home is in place when the manager is built and
    // is removed after it.
    testing::TemporaryHome home;
    SavedTracksManager manager;
    int written = 0;
};

TEST_F (SavedTracks, ListsEveryTrackFileNewestFirstAndLeavesOutTheRest)
{
    // Of four files two are tracks: one of the others is valid JSON of another shape, the other a
    // dot file that is no JSON. The track without chains is written last, so it comes first, under
    // a substitute title.
    saveTrack ("older.json", "Drums");
    write ("notes.json", R"({"name": "not a track"})");
    write (".hidden", "garbage");
    saveTrack ("empty.json", "");

    manager.reload();

    EXPECT_EQ (titles(), (std::vector<std::string> { "Empty Track", "Drums" }));
    // A copy, which keeps the old ids for comparison after the next reload.
    const auto first = manager.items().get();
    manager.reload();
    EXPECT_NE (manager.items().get().front().id, first.front().id) << "every listing gives new ids";
    EXPECT_EQ (manager.items().get().front().url, first.front().url);

    manager.setSearchText ("Drums");
    EXPECT_EQ (titles().size(), 2u) << "the search filters nothing";
    EXPECT_TRUE (manager.hasCategories());
    EXPECT_TRUE (manager.categories().empty());
}

TEST_F (SavedTracks, AddingATrackTwiceAppendsTwoTracksWithTheirOwnIds)
{
    saveTrack ("bass.json", "Bass");
    manager.reload();
    ASSERT_EQ (manager.items().get().size(), 1u);
    const auto item = manager.items().get().front();

    auto project = Project::make();
    // One track is there already, so the two added ones land at positions 1 and 2.
    project->setTracks ({ Track::make (Track::ChainList {}, false) });
    ASSERT_TRUE (manager.addItem (*project, item));
    ASSERT_TRUE (manager.addItem (*project, item));

    const auto tracks = project->tracks().get();
    ASSERT_EQ (tracks.size(), 3u);
    // Both come from the same file, so ids taken over from it would clash; the track and the
    // chains inside it each get new ones.
    EXPECT_NE (tracks[1]->id(), tracks[2]->id());
    EXPECT_NE (tracks[1]->modules().get().front()->id(), tracks[2]->modules().get().front()->id());
    for (std::size_t i = 0; i < tracks.size(); ++i)
        EXPECT_EQ (tracks[i]->trackIndex().get(), static_cast<int> (i));
    EXPECT_EQ (tracks[2]->modules().get().front()->name().get(), "Bass");

    // Gone between listing and adding: nothing happens.
    fs::remove (item.url);
    EXPECT_FALSE (manager.addItem (*project, item));
    EXPECT_FALSE (manager.previewItem (item, [] (PreviewedEffect::Wrapper) { ADD_FAILURE(); }));
    EXPECT_EQ (project->tracks().get().size(), 3u);
}

TEST (AddBrowserState, KeepsTheTabAndTheDraggedOffset)
{
    // Raw values match exactly, case included; anything else gives no tab.
    EXPECT_EQ (AddItemsManager::fromRawValue ("gif"), AddItemsManager::ContentType::gif);
    EXPECT_EQ (AddItemsManager::fromRawValue ("GIF"), std::nullopt);
    EXPECT_EQ (AddItemsManager::fromRawValue (""), std::nullopt);

    AddItemsManager state;
    EXPECT_EQ (state.contentType.get(), AddItemsManager::ContentType::shader);
    state.contentType = AddItemsManager::ContentType::gif;
    // The argument tells whether the target offers the short list of tabs. With false the GIF tab
    // stays; with true GIF isn't offered, so the browser moves to video.
    state.openFor (false);
    EXPECT_EQ (state.contentType.get(), AddItemsManager::ContentType::gif) << "a track target reopens on the last tab";
    EXPECT_EQ (AddItemsManager::offeredTabs (false).size(), 6u);
    state.openFor (true);
    EXPECT_EQ (state.contentType.get(), AddItemsManager::ContentType::video);
    EXPECT_EQ (AddItemsManager::offeredTabs (true),
               (std::vector { AddItemsManager::ContentType::video, AddItemsManager::ContentType::local }));

    // Drags add up: (10, 5) and then (-4, 20) leave the window at (6, 25).
    state.endDrag ({ 10, 5 });
    state.endDrag ({ -4, 20 });
    EXPECT_EQ (state.modalOffset.get(), (AddItemsManager::Offset { 6, 25 }));
}

} // namespace
} // namespace qv::test
