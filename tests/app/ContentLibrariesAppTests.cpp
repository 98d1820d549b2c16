// The add browser's collections through the running instance: the shader library reads the site
// from the settings, lists the maker's account from a local site, adds a shader to the open
// project and previews one, and keeps its accounts and selection across a restart; the GIF search
// adds a GIF layer; stock videos list the popular videos, become a video layer or join a layer's
// clip list, and keep their favourites across a restart; saved tracks come back after a restart
// with new ids; local files picked with "Browse File(s)" become image, GIF and video layers or join
// a layer's clip list, and a saved list of local files is read back.

#include "AppInstanceSupport.h"

#include "library/AddItemsManager.h"
#include "library/GiphyManager.h"
#include "library/ISFSourceManager.h"
#include "library/LocalSourceManager.h"
#include "library/PexelsManager.h"
#include "library/SavedTracksManager.h"
#include "platform/coding/JsonCoder.h"
#include "platform/coding/Json.h"
#include "platform/files/FileURL.h"
#include "platform/image/PNGEncoder.h"
#include "plugin/appstate/AppState.h"
#include "plugin/state/SavedManagerRecords.h"
#include "project/AddTarget.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "sources/video/GIFRenderer.h"
#include "sources/video/ImageRenderer.h"
#include "sources/video/VideoRenderer.h"
#include "sources/video/VideoSelectValue.h"

#include "../library/ShaderSiteFixtures.h"
#include "support/LocalHttpServer.h"
#include "support/TestMovies.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// A shader without inputs needs no image to work on, so it counts as a layer in the library and
// can render on a new track by itself.
const std::string orangeSource = "/*{\"ISFVSN\": \"2\", \"INPUTS\": []}*/\nvoid main() { gl_FragColor = vec4(1.0, 0.5, 0.0, 1.0); }\n";

class ContentLibrariesApp : public test::SmallInstanceTest<>
{
protected:
    // The order matters: the routes are set before an instance may ask for them, and the settings
    // file is complete before restart() starts the instance that reads it. The server's address is
    // known only at run time, so the file is put together here.
    ContentLibrariesApp()
    {
        // The two shaders differ on purpose. The first has a title that looks like a path out of
        // the folder, to test the file name made from it; the second is a filter, so it is listed
        // only when the library does not show layers.
        server.route ("/api/tessellum-studio/profile", { 200, {}, test::siteAnswer ({
            { "abcdef123", "../Orange/Glow", "2023", "generator", { "Color" }, {}, orangeSource },
            { "filter1", "Tint", "2022", "", {}, {}, test::filterSource() } }) });
        server.route ("/api/vidvox/profile", { 200, {}, test::siteAnswer ({ { "v1", "Vidvox Wave", "2021", "generator", {}, {}, orangeSource } }) });
        // The instance reads its settings when it starts: start it again with the site set.
        fs::create_directories (home.applicationSupport());
        // The stream is a temporary that closes at the end of this statement, so the settings are
        // fully on disk before the restart below reads them.
        std::ofstream (home.applicationSupport() / "settings.json")
            << R"({"shader_site_base_url": ")" << server.url() << R"(", "shader_image_host_url": "https://images.example/image/upload/", "gif_service_base_url": ")"
            << server.url ("/v1/gifs") << R"(", "gif_service_api_key": "key", "stock_video_base_url": ")" << server.url()
            << R"(", "stock_video_api_key": "stock-key"})";
        restart();
    }

    void restart()
    {
        // The old instance is destroyed before the new one is built. Assigning directly would
        // construct the new one while the old still ran, with both using the files of the same
        // home. The small render size is set on the new instance to keep its frames cheap.
        instance.reset();
        instance = std::make_unique<PluginInstance> (panel, hostModel);
        instance->globalState()->renderSettings().setRenderSize (
            RenderSize (RenderSize::Size::p80x45, RenderSize::AspectRatio::r16x9));
    }

    // The reference belongs to the current instance and dangles after restart(), so tests call
    // this again instead of keeping the result.
    ISFSourceManager& library() { return *instance->globalState()->isfAPI(); }

    // Keeps the order of the list, so a comparison with the result checks the order and the number
    // of rows as well as the titles.
    std::vector<std::string> shownTitles()
    {
        std::vector<std::string> titles;
        for (const auto& shader : library().items().get())
            titles.push_back (shader.title());
        return titles;
    }

    // Being a member of the derived class, the server is built after the base class and destroyed
    // before it, so an instance held by the base can outlive it.
    testing::LocalHttpServer server;
};

TEST_F (ContentLibrariesApp, TheMakersShadersAreListedAddedAndPreviewed)
{
    ASSERT_TRUE (instance->openPackage (exampleCopy ("Base")));
    const auto project = instance->project();
    ASSERT_NE (project, nullptr);
    const auto tracksBefore = project->tracks().get().size();

    // The browser shows the library: its rows, then the maker's row selected.
    MainQueue::shared().pump();
    library().reload();
    // Row 1 is the maker's account, as the text of that row confirms below. Its list arrives from
    // the local site later, hence the wait. Only the layer is shown then, although the site
    // answered with two shaders.
    library().setSelectedSourceIndex (1);
    ASSERT_TRUE (waitUntil ([&] { return shownTitles() == std::vector<std::string> { "../Orange/Glow" }; }));
    EXPECT_EQ (library().sourceTexts().get().at (1), "@tessellum-studio");
    // Switching between layers and effects filters what was already fetched: the other title is
    // expected at once, without a wait, and the request count at the end of the test stays at 1.
    library().setIsLayer (false);
    EXPECT_EQ (shownTitles(), std::vector<std::string> { "Tint" });
    library().setIsLayer (true);

    const auto shader = library().items().get().front();
    ASSERT_TRUE (library().addItem (*project, shader, AddTarget { AddTarget::NewTrack {} }));
    ASSERT_EQ (project->tracks().get().size(), tracksBefore + 1);
    const auto added = project->tracks().get().back();
    const auto scene = test::firstScene (*added);
    ASSERT_NE (scene, nullptr);
    ASSERT_TRUE (waitUntil ([&] { return test::renders (scene); })) << "the added shader never rendered";

    // Its files went into the shader folder under a safe name.
    std::vector<fs::path> written;
    for (const auto& entry : fs::recursive_directory_iterator (home.folder.path))
        if (entry.is_regular_file() && entry.path().filename().string().find ("-id-abcdef1") != std::string::npos)
            written.push_back (entry.path());
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written.front().parent_path(), shaderFolder());

    // The previewed effect is checked right after the call, so the callback has to run before
    // previewItem returns. The wrapper is moved on because the app state takes it over.
    ASSERT_TRUE (library().previewItem (shader, [&] (PreviewedEffect::Wrapper wrapper) {
        instance->appState()->preview (std::move (wrapper), AddTarget { AddTarget::NewTrack {} });
    }));
    EXPECT_NE (instance->appState()->previewedFX(), nullptr);
    // Listing, filtering, adding and previewing together may ask the site for the account only
    // once.
    EXPECT_EQ (server.requestCount ("/api/tessellum-studio/profile"), 1);
}

TEST_F (ContentLibrariesApp, AddedAccountsAndTheSelectionSurviveARestart)
{
    library().addUsername ("vidvox");
    // An added account comes after the rows that are already there: with the maker at row 1,
    // "vidvox" is row 2.
    library().setSelectedSourceIndex (2);
    ASSERT_TRUE (waitUntil ([&] { return shownTitles() == std::vector<std::string> { "Vidvox Wave" }; }));
    ASSERT_TRUE (instance->globalState()->save());

    std::ifstream file (home.applicationSupport() / "globalState.json");
    const auto saved = parseJson (std::string (std::istreambuf_iterator<char> (file), {}));
    // The whole record is compared, so a further key in it would fail the test as well as a
    // missing one.
    EXPECT_EQ (saved["isf_a_p_i"], parseJson (R"({"added_usernames": ["vidvox"], "selected_source_index": 2})"));

    restart();
    EXPECT_EQ (library().addedUsernames(), std::vector<std::string> { "vidvox" });
    EXPECT_EQ (library().selectedSourceIndex(), 2);
    // Nothing is reloaded or selected after the restart, so restoring the selection must be enough
    // to bring the account's list back.
    ASSERT_TRUE (waitUntil ([&] { return shownTitles() == std::vector<std::string> { "Vidvox Wave" }; }));
    EXPECT_EQ (server.requestCount ("/api/vidvox/profile"), 1) << "the restarted instance's answer came from the disk cache";
}

TEST_F (ContentLibrariesApp, ASavedTrackIsListedAfterARestartAndAddedWithNewIds)
{
    ASSERT_TRUE (instance->openPackage (exampleCopy ("Base")));
    // The shared pointer keeps the track alive when its instance goes, so its id and chain name
    // can be compared with what the next instance loads.
    const auto original = instance->project()->tracks().get().front();
    fs::create_directories (home.tree() / "tracks");
    // The track is written as a plain file in the library's folder, without the manager, so the
    // test also fixes where saved tracks are looked for and that a bare track record is enough.
    std::ofstream (home.tree() / "tracks" / "Saved.json") << toJson (*original).dump();
    instance->globalState()->addItemsManager()->contentType = AddItemsManager::ContentType::chain;

    restart();
    EXPECT_EQ (instance->globalState()->addItemsManager()->contentType.get(), AddItemsManager::ContentType::shader)
        << "the browser's tab is not kept across a restart";
    ASSERT_TRUE (instance->openPackage (exampleCopy ("Again")));
    const auto project = instance->project();
    const auto before = project->tracks().get().size();
    auto& savedTracks = *instance->globalState()->savedTracksManager();
    savedTracks.reload();
    ASSERT_EQ (savedTracks.items().get().size(), 1u);
    // The title comes from the name of the track's first chain and not from the file, which is
    // called "Saved".
    EXPECT_EQ (savedTracks.items().get().front().title, original->modules().get().front()->name().get());

    ASSERT_TRUE (savedTracks.addItem (*project, savedTracks.items().get().front()));
    // The same row is added twice, because one addition alone could not show that each gets its
    // own id. With 2 tracks before, the new ones stand at positions 2 and 3, and the last must
    // report track index 3.
    ASSERT_TRUE (savedTracks.addItem (*project, savedTracks.items().get().front()));
    const auto tracks = project->tracks().get();
    ASSERT_EQ (tracks.size(), before + 2);
    EXPECT_NE (tracks[before]->id(), tracks[before + 1]->id());
    EXPECT_NE (tracks[before]->id(), original->id());
    EXPECT_EQ (tracks[before + 1]->trackIndex().get(), static_cast<int> (before + 1));
    const auto scene = test::firstScene (*tracks[before + 1]);
    ASSERT_NE (scene, nullptr);
    EXPECT_TRUE (waitUntil ([&] { return test::renders (scene); })) << "the added track never rendered";
}

TEST_F (ContentLibrariesApp, AGifFoundBySearchIsAddedAsAGifLayer)
{
    // The answer leaves out one of the image sizes, "fixed_width_small_still", so that the
    // encoding checks at the end have a missing value to write.
    server.route ("/v1/gifs/search", { 200, {}, R"({"data": [{"id": "g1", "title": "Cat", "images": {
        "fixed_width_downsampled": {"url": "https://media.example/g1.gif", "width": "200", "height": "100"},
        "fixed_width": {"url": "https://media.example/g1w.gif", "width": "200", "height": "100"},
        "fixed_height": {"url": "https://media.example/g1h.gif", "width": "200", "height": "100"}}}]})" });
    ASSERT_TRUE (instance->openPackage (exampleCopy ("Base")));
    const auto project = instance->project();
    const auto before = project->tracks().get().size();

    auto& gifs = *instance->globalState()->gifManager();
    gifs.reload();
    gifs.setSearchText ("cat");
    ASSERT_TRUE (waitUntil ([&] { return gifs.items().get().size() == 1; }));
    // The wait above ends when the answer is in the list, so the newest request is the search. It
    // asks for the first page, with the typed text as q and the key from the settings.
    EXPECT_EQ (server.requests().back().target, "/v1/gifs/search?api_key=key&q=cat&offset=0&limit=25");

    ASSERT_TRUE (gifs.addItem (*project, gifs.items().get().front(), AddTarget { AddTarget::NewTrack {} }));
    ASSERT_EQ (project->tracks().get().size(), before + 1);
    const auto& items = project->tracks().get().back()->modules().get().front()->videoEffects().get();
    ASSERT_EQ (items.size(), 1u);
    // The cast gives null when the item's source is another kind of layer, so the next line checks
    // the kind before any field is read.
    const auto layer = std::dynamic_pointer_cast<GIFRenderer> (items.front()->renderer().get().sharedLayerSource());
    ASSERT_NE (layer, nullptr) << "the item is a GIF layer";
    ASSERT_TRUE (layer->gif().get().has_value());
    EXPECT_EQ (layer->gif().get()->id, "g1");

    // The layer writes the record in its own key order, the missing small still as null.
    const auto written = layer->encode()["gif"];
    // The order of the keys is part of the check. Sorted by name, "fixed_height" would come first;
    // here it must come last, and the missing image must still be written in front as null.
    std::vector<std::string> keys;
    for (auto member = written["images"].begin(); member != written["images"].end(); ++member)
        keys.push_back (member.key());
    EXPECT_EQ (written.begin().key(), "id");
    EXPECT_EQ (keys, (std::vector<std::string> { "fixed_width_small_still", "fixed_width_downsampled", "fixed_width", "fixed_height" }));
    EXPECT_TRUE (written["images"]["fixed_width_small_still"].is_null());
}

TEST_F (ContentLibrariesApp, StockVideosBecomeVideoLayersAndKeepTheirFavourites)
{
    // Builds one record as the service would send it. The ids follow from the argument: video 1
    // has the file 10 with the link /media/1.mp4. All videos get the duration 75, which the check
    // of the favourites relies on.
    const auto video = [&] (int id) {
        return Json {
            { "id", id }, { "width", 1280 }, { "height", 720 }, { "duration", 75 },
            { "url", "https://stock.example/video/" + std::to_string (id) }, { "image", server.url ("/image.jpg") },
            { "user", { { "id", 1 }, { "name", "Maker" }, { "url", "https://stock.example/@maker" } } },
            { "video_files", Json::array ({ { { "id", id * 10 }, { "quality", "hd" }, { "file_type", "video/mp4" }, { "width", 1280 },
                                              { "height", 720 }, { "link", server.url ("/media/" + std::to_string (id) + ".mp4") } } }) },
            { "video_pictures", Json::array() } };
    };
    server.route ("/videos/popular", { 200, {}, Json ({ { "page", 1 }, { "videos", Json::array ({ video (1), video (2) }) } }).dump() });
    ASSERT_TRUE (instance->openPackage (exampleCopy ("Base")));
    const auto project = instance->project();
    const auto before = project->tracks().get().size();

    auto& stock = *instance->globalState()->pexelsAPI();
    stock.reload();
    ASSERT_TRUE (waitUntil ([&] { return stock.items().get().size() == 2; }));
    EXPECT_EQ (server.requests().back().target, "/videos/popular?page=1&per_page=10");
    // The key is sent in a header and not in the address, unlike the GIF search, whose key is part
    // of the query.
    EXPECT_EQ (server.requests().back().header ("Authorization"), "stock-key");

    // A new layer named for the popular list, playing the video.
    const auto first = stock.items().get().front();
    ASSERT_TRUE (stock.addItem (*project, first, AddTarget { AddTarget::NewTrack {} }));
    ASSERT_EQ (project->tracks().get().size(), before + 1);
    const auto chain = project->tracks().get().back()->modules().get().front();
    const auto& items = chain->videoEffects().get();
    ASSERT_EQ (items.size(), 1u);
    const auto layer = std::dynamic_pointer_cast<VideoRenderer> (items.front()->renderer().get().sharedLayerSource());
    ASSERT_NE (layer, nullptr) << "the item is a video layer";
    ASSERT_EQ (layer->videoValue().sources().get().size(), 1u);
    EXPECT_EQ (layer->videoValue().sources().get().front()->source(), ExternalVideoSource { first });

    // The second joins that layer's clip list and plays there; the project gains nothing.
    const auto second = stock.items().get().back();
    // The target names the clip list of an existing layer together with its chain, so neither a
    // track nor a chain item is added. The list grows from one clip to two, and index 1, the new
    // clip, becomes the selected one.
    ASSERT_TRUE (stock.addItem (*project, second, VideoSelectValue::addTarget (layer->videoValue().shared_from_this(), chain)));
    EXPECT_EQ (project->tracks().get().size(), before + 1);
    EXPECT_EQ (chain->videoEffects().get().size(), 1u);
    ASSERT_EQ (layer->videoValue().sources().get().size(), 2u);
    EXPECT_EQ (layer->videoValue().sources().get().back()->source(), ExternalVideoSource { second });
    EXPECT_EQ (layer->videoValue().selected().get(), 1);

    ASSERT_TRUE (stock.previewItem (second, [&] (PreviewedEffect::Wrapper wrapper) {
        instance->appState()->preview (std::move (wrapper), AddTarget { AddTarget::NewTrack {} });
    }));
    EXPECT_NE (instance->appState()->previewedFX(), nullptr);

    // Two favourites of equal duration are both there after a restart.
    ASSERT_TRUE (stock.setFavorite (first, true));
    // No save is called before the restart, so setting a favourite must be enough for it to be
    // kept. Favourites told apart by their duration alone would collapse into one here, as both
    // videos last 75.
    ASSERT_TRUE (stock.setFavorite (second, true));
    restart();
    auto& restarted = *instance->globalState()->pexelsAPI();
    restarted.reload();
    EXPECT_EQ (restarted.favorites().get().size(), 2u);
    EXPECT_TRUE (restarted.favoriteState (first));
    EXPECT_TRUE (restarted.favoriteState (second));
}

TEST_F (ContentLibrariesApp, PickedLocalFilesBecomeLayersOrJoinAClipList)
{
    const auto media = home / "media";
    fs::create_directories (media);
    std::vector<std::uint8_t> pixels;
    // Four bytes for each of the 16 x 9 = 144 pixels, 576 bytes in all. The image is the one
    // picked file with real content.
    for (int i = 0; i < 16 * 9; ++i)
        pixels.insert (pixels.end(), { 0, 0, 255, 255 });
    ASSERT_TRUE (writePNGFile (media / "blue.png", { pixels, 16, 9, 0 }));
    // These files hold just a signature or plain text, so listing them and making layers of them
    // must not depend on media that can be decoded.
    std::ofstream (media / "loop.gif") << "GIF89a";
    std::ofstream (media / "clip.final.mov") << "movie";
    std::ofstream (media / "notes.txt") << "text";

    ASSERT_TRUE (instance->openPackage (exampleCopy ("Base")));
    const auto project = instance->project();
    const auto before = project->tracks().get().size();

    auto& local = *instance->globalState()->localManager();
    // Stands in for the file dialog and answers at once, so the list can be checked straight after
    // the call to action. Four files are chosen and three are listed, in the order picked: the
    // text file is left out.
    local.setFilePicker ([&] (std::vector<std::string>, std::function<void (std::vector<fs::path>)> chosen) {
        chosen ({ media / "blue.png", media / "notes.txt", media / "loop.gif", media / "clip.final.mov" });
    });
    local.performCallToAction();
    ASSERT_EQ (local.items().get().size(), 3u);
    const auto image = local.items().get()[0];
    const auto gif = local.items().get()[1];
    const auto movie = local.items().get()[2];
    EXPECT_EQ (gif.kind, LocalSource::Kind::gif);
    // Only the last extension is cut for the title, so "clip.final.mov" becomes "clip.final". The
    // track made from it further down keeps the full file name.
    EXPECT_EQ (movie.title(), "clip.final");

    // Gives the source of the first item on the track at that position, or null when its chain is
    // empty. A position past the end throws from at(), and the casts below turn a wrong kind of
    // layer into null.
    const auto layerOf = [&] (std::size_t track) {
        const auto& items = project->tracks().get().at (track)->modules().get().front()->videoEffects().get();
        return items.empty() ? nullptr : items.front()->renderer().get().sharedLayerSource();
    };
    ASSERT_TRUE (local.addItem (*project, image, AddTarget { AddTarget::NewTrack {} }));
    ASSERT_TRUE (local.addItem (*project, gif, AddTarget { AddTarget::NewTrack {} }));
    ASSERT_TRUE (local.addItem (*project, movie, AddTarget { AddTarget::NewTrack {} }));
    ASSERT_EQ (project->tracks().get().size(), before + 3);
    const auto still = std::dynamic_pointer_cast<ImageRenderer> (layerOf (before));
    ASSERT_NE (still, nullptr) << "the image is an image layer";
    EXPECT_EQ (still->url().get(), fileURL (media / "blue.png"));
    const auto animated = std::dynamic_pointer_cast<GIFRenderer> (layerOf (before + 1));
    ASSERT_NE (animated, nullptr) << "the GIF is a GIF layer";
    EXPECT_EQ (animated->fileURL(), fileURL (media / "loop.gif"));
    const auto video = std::dynamic_pointer_cast<VideoRenderer> (layerOf (before + 2));
    ASSERT_NE (video, nullptr) << "the movie is a video layer";
    EXPECT_EQ (project->tracks().get().back()->name().get(), "clip.final.mov");

    // A still image picked for the video layer's clip list joins it as a local video.
    const auto chain = project->tracks().get().back()->modules().get().front();
    // The same picked image that made an image layer above is now stored as a local video, because
    // the target decides what it becomes. The number of tracks stays the same.
    ASSERT_TRUE (local.addItem (*project, image, VideoSelectValue::addTarget (video->videoValue().shared_from_this(), chain)));
    EXPECT_EQ (project->tracks().get().size(), before + 3);
    ASSERT_EQ (video->videoValue().sources().get().size(), 2u);
    EXPECT_EQ (video->videoValue().sources().get().back()->source(), ExternalVideoSource { LocalVideo { fileURL (media / "blue.png") } });

    ASSERT_TRUE (local.previewItem (image, [&] (PreviewedEffect::Wrapper wrapper) {
        instance->appState()->preview (std::move (wrapper), AddTarget { AddTarget::NewTrack {} });
    }));
    EXPECT_NE (instance->appState()->previewedFX(), nullptr);

    // The list is not saved; one that an older file holds is read back.
    ASSERT_TRUE (instance->globalState()->save());
    const auto stateFile = home.applicationSupport() / "globalState.json";
    std::ifstream saved (stateFile);
    auto state = parseJson (std::string (std::istreambuf_iterator<char> (saved), {}));
    // The reader is closed before the same file is opened for writing below.
    saved.close();
    EXPECT_FALSE (state.contains ("local_manager"));
    // The record is written by hand in the form of an older file: the kind of the source is the
    // key and its address the value. It also carries "folders", which is no part of the list of
    // items.
    state["local_manager"] = parseJson (R"({"items": [{"image": {"_0": ")" + fileURL (media / "blue.png") + R"("}}], "folders": ["/media"]})");
    std::ofstream (stateFile) << state.dump (2);
    // The running instance is still alive while the file is edited, so the check holds only if its
    // shutdown leaves the edited file as it is.
    restart();
    EXPECT_EQ (instance->globalState()->localManager()->items().get(), std::vector<LocalSource> { image });
    // The record is kept as it was read, with "folders" included, and not reduced to the items the
    // manager shows.
    EXPECT_EQ (instance->globalState()->managerRecords().localManager, state["local_manager"]);
}

} // namespace
} // namespace qv
