/*
 * Checks how local media files become list entries: a path is turned into a source with a kind,
 * picked files are appended to the manager's list, thumbnails are made per kind, and the list goes
 * to and from JSON. The fixture's helpers write small real files into a temporary folder that
 * lives as long as the test. Thumbnails arrive later through the shared main queue, so a test sees
 * one only after pumping that queue.
 */
#include "library/LocalSourceManager.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/FileURL.h"
#include "platform/image/PNGEncoder.h"

#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LocalFiles : public ::testing::Test
{
protected:
    ~LocalFiles() override
    {
        // The test's reference goes first, then the pump runs what was still posted. Members are
        // destroyed after this body, so the folder is still there while those calls run.
        manager.reset();
        MainQueue::shared().pump();
    }

    // The content is one letter and no real media, so a kind found for such a file can only come
    // from its name.
    fs::path touch (const std::string& name)
    {
        const auto file = folder / name;
        // The stream is a temporary that closes at the end of the statement, so the byte is on
        // disk before the path is returned.
        std::ofstream (file) << "x";
        return file;
    }

    fs::path bluePNG (const std::string& name)
    {
        std::vector<std::uint8_t> pixels;
        // Twelve pixels of four RGBA bytes make 48 bytes, opaque blue throughout.
        for (int i = 0; i < 4 * 3; ++i)
            pixels.insert (pixels.end(), { 0, 0, 255, 255 });
        const auto file = folder / name;
        EXPECT_TRUE (writePNGFile (file, { pixels, 4, 3, 0 }));
        return file;
    }

    fs::path redGIF()
    {
        const auto file = folder / "red.gif";
        // The trim keeps frames 0 to 2, so at 10 frames a second the GIF runs for 0.3 seconds.
        runFFmpeg ({ "-f", "lavfi", "-i", "color=c=red:s=6x5:r=10,trim=end_frame=3", file.string() }, folder);
        return file;
    }

    // The first request starts the work and gives nothing unless the picture is ready; after the
    // change signal a second request fetches the result. A file that can't be read also ends in a
    // signal, and then the second request is empty.
    std::optional<LocalThumbnail> thumbnailOf (const LocalSource& source)
    {
        // Read before the request, so that a change arriving right after it still differs from
        // this value.
        const auto before = manager->thumbnailChanged().get();
        if (auto made = manager->thumbnail (source))
            return made;
        // An EXPECT, because ASSERT needs a function returning void. After a time-out the test is
        // marked failed and still makes the second request.
        EXPECT_TRUE (MainQueue::shared().pumpUntil ([&] { return manager->thumbnailChanged().get() != before; }, 60s));
        return manager->thumbnail (source);
    }

    testing::TemporaryFolder folder;
    std::shared_ptr<LocalSourceManager> manager = LocalSourceManager::create();
};

TEST_F (LocalFiles, FilesAreKnownByTheirType)
{
    struct Case
    {
        const char* name;
        // Empty when the file has to be refused.
        std::optional<LocalSource::Kind> kind;
    };
    for (const auto& [name, kind] : std::vector<Case> {
             { "loop.gif", LocalSource::Kind::gif },
             { "Loop.GIF", LocalSource::Kind::gif },
             { "still.png", LocalSource::Kind::image },
             { "photo.jpeg", LocalSource::Kind::image },
             { "clip.final.mov", LocalSource::Kind::video },
             { "clip.mp4", LocalSource::Kind::video },
             { "notes.txt", std::nullopt },
             { "no-extension", std::nullopt } })
    {
        const auto source = LocalSource::fromFile (touch (name));
        // Stops on a mismatch, so inside the branch below the expected kind is known to hold a
        // value.
        ASSERT_EQ (source.has_value(), kind.has_value()) << name;
        if (source)
        {
            EXPECT_EQ (source->kind, *kind) << name;
            EXPECT_EQ (source->url, fileURL (folder / name));
        }
    }
    EXPECT_FALSE (LocalSource::fromFile (folder / "missing.mov")) << "a file that is not there is left out";

    // Only the last extension is cut from the title, while the file name keeps it.
    const auto clip = LocalSource::fromFile (touch ("clip.final.mov"));
    EXPECT_EQ (clip->title(), "clip.final");
    EXPECT_EQ (clip->fileName(), "clip.final.mov");
}

TEST_F (LocalFiles, BrowsingAppendsThePickedFilesOfAKnownTypeInOrder)
{
    EXPECT_FALSE (manager->canSearch());
    EXPECT_FALSE (manager->canLoadMore());
    EXPECT_FALSE (manager->isRemote());
    EXPECT_TRUE (manager->bigItems());
    EXPECT_EQ (manager->ctaButtonText(), std::optional<std::string> ("Browse File(s)"));

    std::vector<std::string> offered;
    std::function<void (std::vector<fs::path>)> answer;
    // The callback is kept instead of called, which lets the test answer later, as a dialog would,
    // or not at all.
    manager->setFilePicker ([&] (std::vector<std::string> extensions, std::function<void (std::vector<fs::path>)> chosen) {
        offered = std::move (extensions);
        answer = std::move (chosen);
    });

    // Cancelled: the picker never answers.
    manager->performCallToAction();
    EXPECT_TRUE (manager->items().get().empty());
    for (const char* extension : { "gif", "png", "jpg", "mov", "mp4" })
        EXPECT_NE (std::find (offered.begin(), offered.end(), extension), offered.end()) << extension;

    // Each call to action hands over a new callback, so the answer has to follow its own call.
    manager->performCallToAction();
    // Picked as b, readme, a: the text file is dropped and the others keep the picked order, not
    // the alphabetical one.
    answer ({ touch ("b.mov"), touch ("readme.txt"), touch ("a.gif") });
    manager->performCallToAction();
    answer ({ folder / "b.mov" });
    std::vector<std::string> titles;
    for (const auto& item : manager->items().get())
        titles.push_back (item.title());
    EXPECT_EQ (titles, (std::vector<std::string> { "b", "a", "b" })) << "a file chosen again is listed again";
}

TEST_F (LocalFiles, ThumbnailsAreMadeOffTheMessageThread)
{
    const auto image = *LocalSource::fromFile (bluePNG ("blue.png"));
    const auto picture = thumbnailOf (image);
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->width, 4);
    EXPECT_EQ (picture->height, 3);
    // PNG loses nothing, so the first pixel is compared exactly; the GIF and movie pixels below go
    // through colour conversion and get a threshold of 200 instead.
    EXPECT_EQ (std::vector<std::uint8_t> (picture->rgba.begin(), picture->rgba.begin() + 4), (std::vector<std::uint8_t> { 0, 0, 255, 255 }));

    const auto gif = LocalSource::fromFile (redGIF());
    ASSERT_TRUE (gif.has_value());
    ASSERT_EQ (gif->kind, LocalSource::Kind::gif);
    const auto gifPicture = thumbnailOf (*gif);
    ASSERT_TRUE (gifPicture.has_value());
    EXPECT_EQ (gifPicture->width, 6);
    EXPECT_GT (gifPicture->rgba[0], 200);

    const auto movie = *LocalSource::fromFile (colourMovie (folder, "green", "0x00FF00", 10));
    const auto frame = thumbnailOf (movie);
    ASSERT_TRUE (frame.has_value());
    EXPECT_EQ (frame->width, movieWidth);
    EXPECT_EQ (frame->height, movieHeight);
    EXPECT_GT (frame->rgba[1], 200) << "the movie's green frame";

    // A damaged file gives no picture, once.
    std::ofstream (folder / "broken.png") << "not a picture";
    EXPECT_FALSE (thumbnailOf (*LocalSource::fromFile (folder / "broken.png")).has_value());
}

TEST_F (LocalFiles, TheListIsReadFromItsRecordWithOtherMembersPassedOver)
{
    // The member name gives the kind and "_0" the address. "folders" and "search_text" are passed
    // over, and encoding the manager again gives "items" alone.
    const auto record = parseJson (R"({"items": [{"video": {"_0": "file:///media/a.mov"}}, {"gif": {"_0": "file:///media/b.gif"}}],
                                       "folders": ["/media"], "search_text": "x"})");
    JsonCoder<LocalSourceManager>::decodeInto (*manager, record, CodingPath());
    ASSERT_EQ (manager->items().get().size(), 2u);
    EXPECT_EQ (manager->items().get()[1], (LocalSource { LocalSource::Kind::gif, "file:///media/b.gif" }));
    EXPECT_EQ (toJson (*manager), parseJson (R"({"items": [{"video": {"_0": "file:///media/a.mov"}}, {"gif": {"_0": "file:///media/b.gif"}}]})"));

    const auto fresh = LocalSourceManager::create();
    // A record without "items" is no error and leaves the list empty.
    JsonCoder<LocalSourceManager>::decodeInto (*fresh, parseJson (R"({"folders": []})"), CodingPath());
    EXPECT_TRUE (fresh->items().get().empty());

    // Four ways to be wrong: items that are no array, an unknown kind, a kind without its address,
    // and a record that is no object.
    for (const char* bad : { R"({"items": 3})", R"({"items": [{"sound": {"_0": "file:///a.wav"}}]})", R"({"items": [{"video": {}}]})", "[]" })
    {
        try
        {
            JsonCoder<LocalSourceManager>::decodeInto (*fresh, parseJson (bad), CodingPath());
            ADD_FAILURE() << bad << " was read";
        }
        catch (const DecodingError& error)
        {
            // The message names the manager even when the fault lies deeper, in one item. An
            // exception of another type would leave the loop and fail the test.
            EXPECT_NE (error.describe().find ("Wrong type for LocalSourceManager"), std::string::npos) << error.describe();
        }
    }
}

} // namespace
} // namespace qv::test
