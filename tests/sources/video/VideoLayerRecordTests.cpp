// The video layer's records: the layer, its playlist and entries read and written with the keys
// of project files, the older single-source form, the failures each reports, the choice of the
// stock file and the GIF rendition, and the playlist telling its owner of every selection.

#include "sources/video/VideoRenderer.h"
#include "sources/video/VideoSources.h"

#include "platform/coding/DecodingError.h"
#include "platform/dispatch/MainQueue.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/LayerSource.h"

#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// Entries built without an id of their own share this one. It is compared with toString(), so it
// has to stay spelled exactly as toString() prints it.
const char* const entryId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Builds one playlist entry in the record form: the kind of source is the key and its payload sits
// under "_0". The url and id are spliced into JSON text unescaped, so a quote or backslash in
// either would break the parse.
Json localEntry (const std::string& url, const char* id = entryId)
{
    return Json::parse (R"({ "source": { "local": { "_0": ")" + url + R"(" } }, "id": ")" + id + R"(" })");
}

// A null mp4 or webp leaves that key out of the record altogether instead of writing a JSON null,
// which is how the tests reach the fallbacks.
Json gifRecord (const char* mp4, const char* webp)
{
    // Width and height are text here, not numbers, so reading a GIF has to accept sizes given as
    // strings.
    const auto rendition = [] (const char* url) { return Json { { "url", url }, { "width", "200" }, { "height", "112" } }; };
    Json small = rendition ("https://media.example/a.gif");
    if (mp4 != nullptr)
        small["mp4"] = mp4;
    if (webp != nullptr)
        small["webp"] = webp;
    Json gif = Json::object();
    gif["id"] = "abc";
    gif["title"] = "Spinning";
    // Only this rendition ever carries mp4 or webp, so a movie url that comes back from the record
    // can only have been taken from here.
    gif["images"]["fixed_width_downsampled"] = small;
    gif["images"]["fixed_width"] = rendition ("https://media.example/w.gif");
    gif["images"]["fixed_height"] = rendition ("https://media.example/h.gif");
    gif["rating"] = "g";
    return gif;
}

// A record that reads without error, used as the base that the failure cases each spoil in one
// place. It leaves out the progress keys and the layer transform, so reading it also exercises
// their defaults. The movie need not exist, because reading a layer opens no player.
Json layerRecord()
{
    Json playlist = Json::object();
    playlist["sources"] = Json::array ({ localEntry ("file:///nowhere/a.mp4") });
    playlist["selected"] = 0;
    playlist["autoplay"] = Json::parse (R"({ "playback": "none", "multiplier": null })");
    Json layer = Json::object();
    layer["name"] = "Clip at night";
    layer["is_muted"] = true;
    layer["is_synced"] = true;
    layer["video_value"] = playlist;
    return layer;
}

// Reads the layer the way a chain does, through the wrapper keyed by renderer kind. The result is
// null if the wrapper holds another type. Several tests call this in one process, so
// installVideoSources has to bear being repeated.
std::shared_ptr<VideoRenderer> readLayer (const Json& record)
{
    installVideoSources();
    Json wrapped = Json::object();
    wrapped["externalVideo"]["_0"] = record;
    const auto wrapper = fromJson<ISFRenderWrapper> (wrapped);
    EXPECT_EQ (wrapper.kind(), RendererKind::externalVideo);
    return std::dynamic_pointer_cast<VideoRenderer> (wrapper.sharedLayerSource());
}

TEST (VideoLayerRecord, ReadsAndWritesTheLayerWithItsPlaylist)
{
    const auto layer = readLayer (layerRecord());
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->name(), "Clip at night");
    EXPECT_TRUE (layer->isSynced().get());
    // The playlist has an entry, so there is something to set up, yet reading alone must not start
    // it.
    EXPECT_TRUE (layer->needsSetupExternal());
    EXPECT_EQ (layer->player(), nullptr) << "nothing loads before the chain resumes the layer";
    ASSERT_EQ (layer->videoValue().sources().get().size(), 1u);
    EXPECT_EQ (layer->videoValue().sources().get()[0]->id().toString(), entryId);
    // The record holds no transform, so this one is the layer's own default.
    EXPECT_NE (layer->layerTransform(), nullptr);

    // Written in the order of the record; "is_paused" only once a player exists, "url" only when set.
    const auto written = layer->encode();
    // Collected into a vector so that the comparison covers order as well as presence. The
    // expected order is not alphabetical, so it depends on Json keeping keys as they were
    // inserted.
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items())
        keys.push_back (key);
    EXPECT_EQ (keys, (std::vector<std::string> { "name", "is_muted", "is_synced", "progress_parameter",
                                                  "progress_offset_parameter", "video_value", "layer_transform" }));
    EXPECT_EQ (written["video_value"]["sources"][0]["source"], localEntry ("file:///nowhere/a.mp4")["source"]);

    // Read again: the same entries and a new identity.
    const auto again = readLayer (written);
    // Entries carry their id in the record and keep it. The layer's keys include no id, so each
    // reading makes a new one.
    EXPECT_EQ (again->videoValue().sources().get()[0]->id(), layer->videoValue().sources().get()[0]->id());
    EXPECT_NE (again->id(), layer->id());
    EXPECT_FALSE (again->sameIdentity (*layer));
}

// An "external_source" key without "video_value" becomes a playlist of one. This record also has
// no name, so the default "Video" shows.
TEST (VideoLayerRecord, ReadsAnOlderSingleSourceAsAOneEntryPlaylist)
{
    Json record = Json::object();
    record["external_source"] = Json::parse (R"({ "gif": { "_0": )" + gifRecord ("https://media.example/a.mp4", nullptr).dump() + " } }");
    const auto layer = readLayer (record);
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->videoValue().sources().get().size(), 1u);
    EXPECT_TRUE (layer->needsSetupExternal());
    EXPECT_EQ (layer->name(), "Video");
    // The GIF record is kept whole.
    EXPECT_EQ (layer->encode()["video_value"]["sources"][0]["source"]["gif"]["_0"]["rating"], "g");

    // Neither key: an empty list that needs nothing.
    const auto empty = readLayer (Json::object());
    EXPECT_TRUE (empty->videoValue().sources().get().empty());
    EXPECT_FALSE (empty->needsSetupExternal());
    // The key is absent here, so this is the default; the base record sets it to true itself and
    // could not show that.
    EXPECT_TRUE (empty->isMuted().get());
}

// Keys fall into two groups: a bad url, playlist or layer transform fails the whole layer, while a
// bad name, mute flag or progress value is passed over without a word on stderr.
TEST (VideoLayerRecord, FailsWithItsMessageWhereAKeyThatMattersIsBad)
{
    struct Case
    {
        const char* label;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*edit) (Json&);
        bool fails;
    };
    const Case cases[] = {
        { "a url that is no string", [] (Json& r) { r["url"] = 5; }, true },
        { "a playlist without its selection", [] (Json& r) { r["video_value"].erase ("selected"); }, true },
        { "a layer transform that is no object", [] (Json& r) { r["layer_transform"] = "none"; }, true },
        { "a name that is no string", [] (Json& r) { r["name"] = 5; }, false },
        { "a mute flag that is no bool", [] (Json& r) { r["is_muted"] = "yes"; }, false },
        { "a progress that is no value", [] (Json& r) { r["progress_parameter"] = 3; }, false },
    };
    installVideoSources();
    for (const auto& each : cases)
    {
        // Built afresh each round, so one case's damage never reaches the next.
        auto record = layerRecord();
        each.edit (record);
        ::testing::internal::CaptureStderr();
        // The capture begun above has to be ended on both paths, once each, because googletest
        // allows only one stderr capture at a time.
        try
        {
            auto renderer = std::make_shared<VideoRenderer>();
            JsonCoder<VideoRenderer>::decodeInto (*renderer, record, CodingPath());
            const auto printed = ::testing::internal::GetCapturedStderr();
            // Reached only when decoding did not throw, so a case marked as failing is reported
            // here.
            EXPECT_FALSE (each.fails) << each.label;
            EXPECT_EQ (printed.find ("Video Layer Decode Error"), std::string::npos) << each.label;
        }
        catch (const DecodingError& error)
        {
            const auto printed = ::testing::internal::GetCapturedStderr();
            EXPECT_TRUE (each.fails) << each.label << ": " << error.describe();
            // The error names only the layer type, whichever key was bad; the separate line on
            // stderr is checked below.
            EXPECT_EQ (error.description(), "Wrong type VideoRenderer") << each.label;
            EXPECT_NE (printed.find ("Video Layer Decode Error "), std::string::npos) << each.label << ": " << printed;
        }
    }
}

TEST (VideoLayerRecord, ALocalEntrysThumbnailIsDecodedAwayFromTheMainThreadAndSetThere)
{
    testing::TemporaryFolder folder;
    const auto movie = test::colourMovie (folder, "orange", "0xFF8000", 10);
    const auto url = "file://" + std::filesystem::absolute (movie).string();

    auto entry = std::make_shared<ExternalVideoSourceWrapper> (LocalVideo { url });
    // Only the main thread sets it: until the queue runs there, there is none.
    EXPECT_TRUE (entry->isLoadingThumbnail());
    EXPECT_FALSE (entry->nsImage().get().has_value());
    // Pumping runs the queued work on this thread. Merely sleeping would never let the picture
    // arrive, since it is set from this queue.
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return ! entry->isLoadingThumbnail(); }, std::chrono::seconds (30)));
    ASSERT_TRUE (entry->nsImage().get().has_value());
    const auto& thumbnail = *entry->nsImage().get();
    EXPECT_EQ (thumbnail.width, test::movieWidth);
    EXPECT_EQ (thumbnail.height, test::movieHeight);
    // Four bytes a pixel with no padding between rows.
    ASSERT_EQ (thumbnail.rgba.size(), static_cast<std::size_t> (test::movieWidth * test::movieHeight * 4));
    // The movie's 0xFF8000 is 255, 128, 0; the margin of 6 allows for small colour shifts in
    // encoding and decoding the movie.
    EXPECT_NEAR (thumbnail.rgba[0], 255, 6);
    EXPECT_NEAR (thumbnail.rgba[1], 128, 6);
    EXPECT_NEAR (thumbnail.rgba[2], 0, 6);

    // Read again from its record: the old picture goes, and only the newest request lands.
    JsonCoder<ExternalVideoSourceWrapper>::decodeInto (*entry, localEntry ("file:///nowhere/b.mp4"), CodingPath());
    // Checked before any pumping: decoding into an entry drops the old picture at once, not when
    // the next one arrives.
    EXPECT_FALSE (entry->nsImage().get().has_value());
    // Decoded again without waiting for b.mp4, so two requests may be outstanding. The late, empty
    // result of the first must neither end the loading nor replace the picture of the second.
    JsonCoder<ExternalVideoSourceWrapper>::decodeInto (*entry, localEntry (url), CodingPath());
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return ! entry->isLoadingThumbnail(); }, std::chrono::seconds (30)));
    EXPECT_TRUE (entry->nsImage().get().has_value());

    // An entry that goes before its picture is decoded is left alone.
    auto gone = std::make_shared<ExternalVideoSourceWrapper> (LocalVideo { url });
    // Drops the test's only reference while the decoding may still be running.
    gone.reset();
    // Waiting for a second entry keeps the queue turning, which gives the first one's late result
    // a chance to land on the entry that is gone.
    auto other = std::make_shared<ExternalVideoSourceWrapper> (LocalVideo { url });
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return ! other->isLoadingThumbnail(); }, std::chrono::seconds (30)));

    // A clip has no thumbnail strip.
    EXPECT_EQ (VideoClip::create (url)->thumbnails(), nullptr);
}

TEST (VideoLayerRecord, PlaylistEntriesKeepTheirIdentityAndReportBadSources)
{
    const auto entry = fromJson<std::shared_ptr<ExternalVideoSourceWrapper>> (localEntry ("file:///nowhere/a.mp4"));
    // The transfer text carries the id along with the source, so a dropped entry is the same entry
    // and not a copy with a new identity.
    const auto dropped = ExternalVideoSourceWrapper::fromTransferText (entry->transferText());
    EXPECT_EQ (dropped->id(), entry->id());
    EXPECT_EQ (std::get<LocalVideo> (dropped->source()).url, "file:///nowhere/a.mp4");
    // Loading has to end for a missing file too; otherwise this wait would run to its limit.
    ASSERT_TRUE (MainQueue::shared().pumpUntil ([&] { return ! dropped->isLoadingThumbnail(); }, std::chrono::seconds (30)));
    EXPECT_FALSE (dropped->nsImage().get().has_value()) << "a missing file has no thumbnail";

    const auto twoKeys = Json::parse (R"({ "local": { "_0": "file:///a" }, "gif": { "_0": {} } })");
    // The inner catch checks the message and rethrows, because EXPECT_THROW has to see the
    // exception itself. If nothing is thrown, the outer check fails.
    EXPECT_THROW (
        {
            try
            {
                fromJson<ExternalVideoSource> (twoKeys);
            }
            catch (const DecodingError& error)
            {
                EXPECT_EQ (error.description(), "Invalid number of keys found, expected one.");
                throw;
            }
        },
        DecodingError);

    auto withoutSource = localEntry ("file:///a");
    withoutSource.erase ("source");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW (fromJson<std::shared_ptr<ExternalVideoSourceWrapper>> (withoutSource), DecodingError);
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Ext Source Err "), std::string::npos);

    // A stock file without a size reads; one without its link does not.
    const auto stock = Json::parse (R"({ "id": 7, "width": 1920, "height": 1080, "url": "https://stock.example/7",
        "image": "https://stock.example/7.jpg", "duration": 12, "user": { "id": 1, "name": "A", "url": "https://stock.example/a" },
        "video_files": [ { "id": 70, "link": "https://stock.example/7.mp4", "quality": "hd", "file_type": "video/mp4" } ],
        "video_pictures": [] })");
    const auto video = fromJson<PexelsVideo> (stock);
    EXPECT_FALSE (video.videoFiles[0].width.has_value());
    // An absent size stays absent when written, rather than turning into null or 0.
    EXPECT_EQ (toJson (video)["video_files"][0].count ("width"), 0u);
    auto noLink = stock;
    noLink["video_files"][0].erase ("link");
    EXPECT_THROW (fromJson<PexelsVideo> (noLink), DecodingError);
    const ExternalVideoSourceWrapper stockEntry (video);
    EXPECT_EQ (stockEntry.urlImage().get(), "https://stock.example/7.jpg");
}

TEST (VideoLayerRecord, ChoosesTheStockFileNearest1280AndTheGifMovie)
{
    // Each file's id is its position in the list, so the result reads as an index, with -1 for no
    // file chosen.
    const auto pick = [] (std::vector<std::optional<std::int64_t>> widths) {
        PexelsVideo video;
        for (std::size_t i = 0; i < widths.size(); ++i)
            video.videoFiles.push_back ({ static_cast<std::int64_t> (i), widths[i], std::nullopt, "https://f/" + std::to_string (i), "hd", "video/mp4" });
        const auto file = VideoRenderer::pickVideoFile (video);
        return file.has_value() ? file->id : -1;
    };
    // The distances from 1280 are 640, 640, 0 and 0; of the two exact matches the earlier wins.
    EXPECT_EQ (pick ({ 640, 1920, 1280, 1280 }), 2);
    // Both are 320 away, so again the earlier one is taken, even though it is the smaller.
    EXPECT_EQ (pick ({ 960, 1600 }), 0);
    // A file of unknown width can still be chosen: 2600 is 1320 away, while a width counted as 0
    // would be 1280 away.
    EXPECT_EQ (pick ({ std::nullopt, 2600 }), 0);
    EXPECT_EQ (pick ({}), -1);

    const auto gifOf = [] (const char* mp4, const char* webp) { return fromJson<Gif> (gifRecord (mp4, webp)); };
    // The mp4 comes before the webp. With neither there is no url at all, although the record
    // still has plain GIF urls.
    EXPECT_EQ (VideoRenderer::gifMediaURL (gifOf ("https://m/a.mp4", "https://m/a.webp")), "https://m/a.mp4");
    EXPECT_EQ (VideoRenderer::gifMediaURL (gifOf (nullptr, "https://m/a.webp")), "https://m/a.webp");
    EXPECT_EQ (VideoRenderer::gifMediaURL (gifOf (nullptr, nullptr)), std::nullopt);
}

// Records what the playlist asks of its owner.
struct RecordingOwner final : VideoSelectValueDelegate
{
    void setupVideo (const ExternalVideoSource& source, bool preview) override
    {
        // Takes local sources only, as std::get throws for any other kind. The suffix makes the
        // expected strings below also state that no call was a preview.
        calls.push_back ("setup " + std::get<LocalVideo> (source).url + (preview ? " preview" : ""));
    }
    void clear() override { calls.push_back ("clear"); }
    std::vector<std::string> calls;
};

TEST (VideoPlaylist, TellsItsOwnerOfEverySelection)
{
    const auto owner = std::make_shared<RecordingOwner>();
    const auto list = VideoSelectValue::create();
    list->setDelegate (owner);
    for (const char* name : { "a", "b", "c" })
        list->addSource (LocalVideo { std::string ("file:///") + name });
    // Adding an entry selects it, so three additions give three setups and leave the last index
    // selected.
    EXPECT_EQ (list->selected().get(), 2);

    // Selecting the current index again still calls the owner, which is the second setup of c.
    list->setSelected (2);
    // There are three entries, so 5 is out of range and the owner is told to clear.
    list->setSelected (5);
    // The list goes from a, b, c to b, c, then to b, then to nothing. The first two removals each
    // set up b, and the last one clears.
    list->removeSource (0);
    list->removeSource (1);
    list->removeSource (0);
    EXPECT_EQ (owner->calls, (std::vector<std::string> { "setup file:///a", "setup file:///b", "setup file:///c",
                                                        "setup file:///c", "clear", "setup file:///b", "setup file:///b",
                                                        "clear" }));

    // The automatic step wraps after the last entry; on an empty list it does nothing.
    owner->calls.clear();
    list->addSource (LocalVideo { "file:///x" });
    list->addSource (LocalVideo { "file:///y" });
    // Adding y left index 1 selected, the last of two, so the step wraps to 0 and sets up x.
    list->autoPlayNext();
    MainQueue::shared().pump();
    EXPECT_EQ (list->selected().get(), 0);
    EXPECT_EQ (owner->calls.back(), "setup file:///x");

    // Read back: same entries and selection, nobody told.
    const auto read = fromJson<std::shared_ptr<VideoSelectValue>> (toJson (*list));
    // Entry ids survive the round trip while the list itself gets a new id, just as with a layer
    // and its entries.
    EXPECT_EQ (read->sources().get()[1]->id(), list->sources().get()[1]->id());
    EXPECT_EQ (read->selected().get(), 0);
    EXPECT_NE (read->id(), list->id());
}

} // namespace
} // namespace qv
