// The running instance with a project whose track plays a movie: the package opens, the layer
// loads its movie when its chain resumes, the main renderer's frames show the movie, and the
// project saved and opened again plays the same movie, its entry's thumbnail and its clip's
// length filled in. Each other source kind shows and shows
// again after saving; a camera opens by its stored name, and a missing one keeps its name. Image
// and video previews show over the output, and a movie picked for a layer's clip list joins the
// list. With the GPU conversion chosen, H.264 and Hap Q movies show converted from their planes
// and compressed textures.

#include "AppInstanceSupport.h"

#include "platform/coding/Json.h"
#include "platform/files/FileURL.h"
#include "platform/image/PNGEncoder.h"
#include "plugin/appstate/AppState.h"
#include "project/Project.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/LayerSource.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUTestSupport.h"
#include "render/renderer/ISFRenderer.h"
#include "sources/video/CameraRenderer.h"
#include "sources/video/ImageRenderer.h"
#include "sources/video/VideoRenderer.h"
#include "sources/video/VideoSources.h"

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestCameras.h"
#include "support/TestMovies.h"
#include "support/VideoLayerRecords.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// The main renderer's last frame at its middle, read on the render thread.
test::Pixel middleOfLatestFrame (PluginInstance& instance)
{
    // The frame is fetched once and held by its shared pointer, so the size and the pixels read
    // below belong to the same texture even if the renderer has a newer one by then.
    return test::onRenderThread ([&] {
        const auto frame = std::dynamic_pointer_cast<GPUBuffer> (instance.globalState()->renderer()->latestTexture());
        // No frame yet, or a texture of another kind, gives -1 in every channel. No colour the
        // tests wait for is near that, so a wait goes on; a test for black has to ask for red >= 0
        // as well, because -1 would pass a plain "at most 2".
        if (frame == nullptr)
            return test::Pixel { -1, -1, -1, -1 };
        return test::pixelAt (test::readPixels (*frame), frame->width(), frame->width() / 2, frame->height() / 2);
    });
}

// The fixture for tests that write a package by hand, open it in the instance and then watch its
// frames and its first layer.
class VideoSourcesApp : public test::SmallInstanceTest<>
{
protected:
    // A package is a folder ending in .qvl with the project's JSON in a file named "project". The
    // name has to differ between packages of one test, or the second overwrites the first.
    fs::path packageOf (const Json& project, const std::string& name)
    {
        const auto package = home / (name + ".qvl");
        fs::create_directories (package);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to openPackage.
        std::ofstream (package / "project") << project.dump();
        return package;
    }

    // The member hides the free function of the same name, hence the explicit qv:: in the call.
    test::Pixel middleOfLatestFrame() { return qv::middleOfLatestFrame (*instance); }

    // Follows first track, first module, first item to its layer source. The result is null
    // without a project, track or item, so a wait can call this while a project is being replaced;
    // a track that exists must have a module.
    std::shared_ptr<VideoRenderer> firstVideoLayer()
    {
        const auto project = instance->project();
        if (project == nullptr || project->tracks().get().empty())
            return nullptr;
        const auto& items = project->tracks().get().front()->modules().get().front()->videoEffects().get();
        // The cast also gives null when the first item is another kind of source, such as a
        // camera.
        return items.empty() ? nullptr : std::dynamic_pointer_cast<VideoRenderer> (items.front()->renderer().get().sharedLayerSource());
    }

    // googletest builds a new fixture for each test, so no test finds the movies of another.
    testing::TemporaryFolder movies;
};

TEST_F (VideoSourcesApp, APackageWithAVideoTrackPlaysItsMovieAndPlaysItAgainAfterSaving)
{
    // The length checked further down, 2.0 seconds, belongs to this count of 60: another count
    // needs another expected length.
    const auto movie = test::colourMovie (movies, "orange", "0xFF8000", 60);
    const auto opened = instance->openPackage (packageOf (test::projectWithItems ({ test::videoLayerItem (movie) }), "Video"));
    ASSERT_TRUE (opened) << opened.error().message;

    const auto layer = firstVideoLayer();
    ASSERT_NE (layer, nullptr) << "the track's item is a video layer";
    // 0xFF8000 split into bytes: 0xFF is 255, 0x80 is 128, 0x00 is 0. The tolerance of 10 used
    // with it leaves room for what video coding does to a colour.
    const test::Pixel orange { 255, 128, 0, 255 };
    // Opening succeeds before the movie has to be visible, so the frames are polled. Once one is
    // orange the layer must have its player, which is why the next check asserts without waiting.
    ASSERT_TRUE (waitUntil ([&] { return test::near (middleOfLatestFrame(), orange, 10); }))
        << "the instance's frames never showed the movie";
    ASSERT_NE (layer->player(), nullptr);
    EXPECT_FALSE (layer->needsSetupExternal());
    EXPECT_EQ (layer->player()->url(), "file://" + fs::absolute (movie).string());
    // The playlist entry's thumbnail and the clip's length arrive on the message thread.
    const auto entry = layer->videoValue().sources().get().front();
    ASSERT_TRUE (waitUntil ([&] { return entry->nsImage().get().has_value(); })) << "the entry never had its thumbnail";
    EXPECT_EQ (entry->nsImage().get()->width, test::movieWidth);
    // The first byte is the red of the thumbnail's first pixel, 255 for this orange.
    EXPECT_NEAR (entry->nsImage().get()->rgba[0], 255, 6);
    // The wait ends at anything above 1.9 and the next line judges the value. A length of 2.5
    // would end the wait and then fail with its number shown, where a stricter wait would only
    // time out.
    ASSERT_TRUE (waitUntil ([&] { return layer->clip()->timeRange().maxDuration().seconds() > 1.9; }));
    EXPECT_NEAR (layer->clip()->timeRange().maxDuration().seconds(), 2.0, 0.05);

    // Saved and opened again: the same layer record, and the movie plays once more.
    const auto saved = instance->fileManager().saveProject (home / "Saved.qvl");
    ASSERT_TRUE (saved) << saved.error();
    Json written;
    // The save result holds the path of the written package, so the JSON is read from there and
    // not from the path asked for.
    std::ifstream (*saved / "project") >> written;
    const auto& record = written["tracks"][0]["modules"][0]["video_effects"][0]["renderer"]["externalVideo"]["_0"];
    EXPECT_EQ (record["video_value"]["sources"][0]["source"]["local"]["_0"], "file://" + fs::absolute (movie).string());
    EXPECT_EQ (record["is_paused"], false);

    // A copy, so it opens as another document than the one open now.
    const auto copy = home / "Copy.qvl";
    // The package is a folder; the recursive option takes its subfolders along, where a default
    // copy takes only the files directly inside.
    fs::copy (*saved, copy, fs::copy_options::recursive);
    const auto reopened = instance->openPackage (copy);
    ASSERT_TRUE (reopened) << reopened.error().message;
    // The old layer is still held here, so its address cannot be used again and a different
    // pointer proves that the copy's project is in place.
    ASSERT_TRUE (waitUntil ([&] { return firstVideoLayer() != nullptr && firstVideoLayer() != layer; }));
    const auto again = firstVideoLayer();
    // An orange frame could be left from the first project, whose movie has the same colour, so
    // the new layer must have a player too.
    ASSERT_TRUE (waitUntil ([&] { return again->player() != nullptr && test::near (middleOfLatestFrame(), orange, 10); }));
}

// With the GPU conversion chosen, the instance's frames show an H.264 movie from its Y'CbCr
// planes and a Hap Q movie from its compressed textures, in their colours.
struct GpuConversionCase
{
    const char* label;
    // A function instead of a ready codec: it is called in the test's body, when the movie is
    // made.
    test::MovieCodec (*codec)();
    // The form in which the player must report the shown picture; it tells which path the picture
    // took.
    PictureForm form;
};

// SmallInstanceTest takes its googletest base as the template argument. TestWithParam in that
// place is what gives the test GetParam().
class GpuConversionApp : public test::SmallInstanceTest<::testing::TestWithParam<GpuConversionCase>>
{
protected:
    testing::TemporaryFolder movies;
    testing::ScopedEnvironment environment;
};

TEST_P (GpuConversionApp, TheInstanceShowsTheMovieConvertedOnTheGPU)
{
    // Set before the package opens, so the choice is in place when the layer loads its movie.
    environment.set ("QV_VIDEO_CONVERSION", "gpu");
    const auto& each = GetParam();
    const auto movie = test::colourMovie (movies, "blue", "0x3366CC", 60, each.codec());
    const auto package = home / "Converted.qvl";
    fs::create_directories (package);
    std::ofstream (package / "project") << test::projectWithItems ({ test::videoLayerItem (movie) }).dump();
    const auto opened = instance->openPackage (package);
    ASSERT_TRUE (opened) << opened.error().message;

    const auto middle = [&] { return middleOfLatestFrame (*instance); };
    // Looked up again at every poll, because the player appears only some time after the package
    // opened. The project written above always has its one item, so nothing is checked for empty
    // lists.
    const auto player = [&] {
        const auto project = instance->project();
        const auto& items = project->tracks().get().front()->modules().get().front()->videoEffects().get();
        const auto layer = std::dynamic_pointer_cast<VideoRenderer> (items.front()->renderer().get().sharedLayerSource());
        return layer != nullptr ? layer->player() : nullptr;
    };
    // The colour alone would pass whichever way the picture was converted, and the form alone
    // would pass with wrong colours, so both must hold in the same poll. The form is asked for on
    // the render thread, and only once a player exists. 0x3366CC is 51, 102, 204.
    ASSERT_TRUE (waitUntil ([&] {
        const auto shown = player();
        return shown != nullptr && test::onRenderThread ([&] { return shown->shownForm(); }) == each.form
            && test::near (middle(), { 51, 102, 204, 255 }, 10);
    })) << "the instance never showed the movie converted on the GPU";
}

// The label becomes the end of the test's name, where googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Codecs, GpuConversionApp,
                          ::testing::Values (GpuConversionCase { "H264", test::h264Codec, PictureForm::yuvPlanes },
                                             GpuConversionCase { "HapQ", test::hapQCodec, PictureForm::hapTextures }),
                          [] (const auto& test) { return std::string (test.param.label); });

// One kind of source to try: a name for the test and a function that writes the media file and
// returns the item's JSON.
struct SourceKind
{
    const char* label;
    // The chain item of a source showing orange, made in the folder.
    Json (*item) (const testing::TemporaryFolder& folder);
};

// The folder the item functions write into; it must stay until the reopened project has shown its
// source, since the projects refer to the files by path.
class SourceKindsApp : public test::SmallInstanceTest<::testing::TestWithParam<SourceKind>>
{
protected:
    testing::TemporaryFolder media;
};

// One body serves every kind because each shows the same orange: open, wait for the colour, save,
// open a copy, wait for the colour again.
TEST_P (SourceKindsApp, EachSourceKindShowsInTheInstanceAndAgainAfterSaving)
{
    const auto package = home / "Source.qvl";
    fs::create_directories (package);
    // Calling item() here writes the media file, so it exists before the package is opened.
    std::ofstream (package / "project") << test::projectWithItems ({ GetParam().item (media) }).dump();
    const auto opened = instance->openPackage (package);
    ASSERT_TRUE (opened) << opened.error().message;

    const test::Pixel orange { 255, 128, 0, 255 };
    const auto middle = [&] { return middleOfLatestFrame (*instance); };
    ASSERT_TRUE (waitUntil ([&] { return test::near (middle(), orange, 10); })) << "the source never showed";

    const auto saved = instance->fileManager().saveProject (home / "Saved.qvl");
    ASSERT_TRUE (saved) << saved.error();
    const auto copy = home / "Copy.qvl";
    fs::copy (*saved, copy, fs::copy_options::recursive);
    // Both projects show orange, so the colour cannot tell when the copy has taken over. The old
    // first track is kept to see it replaced, and only then is the colour worth waiting for.
    const auto before = instance->project()->tracks().get().front();
    ASSERT_TRUE (instance->openPackage (copy));
    ASSERT_TRUE (waitUntil ([&] { return instance->project()->tracks().get().front() != before; }));
    ASSERT_TRUE (waitUntil ([&] { return test::near (middle(), orange, 10); })) << "the reopened source never showed";
}

// A further kind needs only an entry here, as long as its item fills the middle of the output with
// 255, 128, 0.
INSTANTIATE_TEST_SUITE_P (
    Kinds, SourceKindsApp,
    ::testing::Values (
        SourceKind { "Movie",
                     [] (const testing::TemporaryFolder& folder) {
                         return test::videoLayerItem (test::colourMovie (folder, "orange", "0xFF8000", 30));
                     } },
        SourceKind { "Image",
                     [] (const testing::TemporaryFolder& folder) {
                         std::vector<std::uint8_t> orangePixels;
                         // Four bytes for each of 16 * 9 = 144 pixels, 576 bytes in all, in the
                         // order red, green, blue, alpha.
                         for (int i = 0; i < 16 * 9; ++i)
                             orangePixels.insert (orangePixels.end(), { 255, 128, 0, 255 });
                         // EXPECT and not ASSERT: a failing ASSERT returns without a value, which
                         // does not compile in a function returning Json.
                         EXPECT_TRUE (writePNGFile (folder / "orange.png", { orangePixels, 16, 9, 0 }));
                         Json record = Json::object();
                         record["url"] = fileURL (folder / "orange.png");
                         return test::sourceItem ("image", record);
                     } },
        SourceKind { "GIF",
                     [] (const testing::TemporaryFolder& folder) {
                         const auto gif = test::colourMovie (folder, "orange", "0xFF8000", 4, { "GIF", "gif", { "-f", "gif" } });
                         Json record = Json::object();
                         // The gif key is present but null, which leaves file_url as the place to
                         // get the picture from.
                         record["gif"] = nullptr;
                         record["file_url"] = fileURL (gif);
                         return test::sourceItem ("gif", record);
                     } }),
    [] (const auto& test) { return std::string (test.param.label); });

// Runs the layer twice, first with its camera in the list and then with an empty list, and reads
// the saved JSON after each.
TEST_F (VideoSourcesApp, ACameraLayerShowsItsCameraAndAMissingCameraKeepsItsNameThroughSaving)
{
    test::ScopedCameras cameras ({ test::colourCamera ("Stage Camera", "0xFF8000") });
    Json record = Json::object();
    // Only the chosen camera's name is stored; the record has no "name" key yet.
    record["selected_source"] = "Stage Camera";
    const auto opened = instance->openPackage (packageOf (test::projectWithItems ({ test::sourceItem ("camera", record) }), "Camera"));
    ASSERT_TRUE (opened) << opened.error().message;
    // Fetched anew on each call, because opening the copy replaces the layer.
    const auto camera = [&] {
        const auto& items = instance->project()->tracks().get().front()->modules().get().front()->videoEffects().get();
        return std::dynamic_pointer_cast<CameraRenderer> (items.front()->renderer().get().sharedLayerSource());
    };
    ASSERT_NE (camera(), nullptr) << "the track's item is a camera layer";
    ASSERT_TRUE (waitUntil ([&] { return test::near (middleOfLatestFrame(), { 255, 128, 0, 255 }, 10); }))
        << "the instance's frames never showed the camera";
    EXPECT_EQ (camera()->shownName().get(), "Stage Camera");

    const auto saved = instance->fileManager().saveProject (home / "Saved.qvl");
    ASSERT_TRUE (saved) << saved.error();
    Json written;
    std::ifstream (*saved / "project") >> written;
    const auto& stored = written["tracks"][0]["modules"][0]["video_effects"][0]["renderer"]["camera"]["_0"];
    EXPECT_EQ (stored["selected_source"], "Stage Camera");
    // This key was not in the opened record, so it was filled in while the layer had its camera.
    EXPECT_EQ (stored["name"], "Stage Camera");

    // Opened where that camera is not connected: nothing shows, the layer says "No Camera", and
    // saving again keeps the camera's name.
    installCaptureDeviceLister ([] { return std::vector<CaptureDevice> {}; });
    const auto copy = home / "Copy.qvl";
    fs::copy (*saved, copy, fs::copy_options::recursive);
    // Holding the old layer keeps its address in use, so the wait below cannot mistake a new layer
    // for it.
    const auto before = camera();
    ASSERT_TRUE (instance->openPackage (copy));
    ASSERT_TRUE (waitUntil ([&] { return camera() != nullptr && camera() != before; }));
    ASSERT_TRUE (waitUntil ([&] {
        // One frame is read per poll and all four comparisons use it. Red >= 0 rules out the -1
        // that stands for no frame at all: the instance must be drawing, and drawing black.
        const auto middle = middleOfLatestFrame();
        return middle.red >= 0 && middle.red <= 2 && middle.green <= 2 && middle.blue <= 2;
    }));
    EXPECT_FALSE (camera()->isCapturing());
    EXPECT_EQ (camera()->shownName().get(), "No Camera");
    const auto savedAgain = instance->fileManager().saveProject (home / "Again.qvl");
    ASSERT_TRUE (savedAgain) << savedAgain.error();
    // Reading into the same variable replaces the whole tree. The reference named stored points
    // into the old one and must not be used from here on.
    std::ifstream (*savedAgain / "project") >> written;
    EXPECT_EQ (written["tracks"][0]["modules"][0]["video_effects"][0]["renderer"]["camera"]["_0"]["selected_source"], "Stage Camera");
}

// The colours tell the stages apart: orange is the track's movie, blue the image preview, green
// the video preview and later the picked clip.
TEST_F (VideoSourcesApp, ImageAndVideoPreviewsShowOverTheOutputAndAPickedMovieJoinsTheLayersClipList)
{
    const auto first = test::colourMovie (movies, "orange", "0xFF8000", 60);
    const auto opened = instance->openPackage (packageOf (test::projectWithItems ({ test::videoLayerItem (first) }), "Clips"));
    ASSERT_TRUE (opened) << opened.error().message;
    const test::Pixel orange { 255, 128, 0, 255 };
    ASSERT_TRUE (waitUntil ([&] { return test::near (middleOfLatestFrame(), orange, 10); }));
    const auto& ui = *instance->appState();

    // An image previewed over the whole output shows where the track's movie did.
    std::vector<std::uint8_t> bluePixels;
    for (int i = 0; i < 16 * 9; ++i)
        bluePixels.insert (bluePixels.end(), { 0, 0, 255, 255 });
    ASSERT_TRUE (writePNGFile (movies / "blue.png", { bluePixels, 16, 9, 0 }));
    const auto image = std::make_shared<ImageRenderer> (fileURL (movies / "blue.png"));
    // The target says where the source would be added; while it is only previewed the track's
    // movie stays in the project and comes back at the end.
    instance->appState()->preview (PreviewedEffect::Source { image }, AddTarget { AddTarget::NewTrack {} });
    ASSERT_TRUE (waitUntil ([&] { return test::near (middleOfLatestFrame(), { 0, 0, 255, 255 }, 10); }))
        << "the image preview never showed";

    // A video previewed in its place plays; replaced by the next preview, its player stops.
    const auto green = test::colourMovie (movies, "green", "0x00FF00", 60);
    const auto video = VideoRenderer::create (LocalVideo { "file://" + fs::absolute (green).string() });
    instance->appState()->preview (PreviewedEffect::Source { video }, AddTarget { AddTarget::NewTrack {} });
    ASSERT_TRUE (waitUntil ([&] { return test::near (middleOfLatestFrame(), { 0, 255, 0, 255 }, 10); }))
        << "the video preview never showed";
    // The player must be there now, or finding none after the preview is cleared would prove
    // nothing.
    ASSERT_NE (video->player(), nullptr);
    instance->appState()->setPreviewedFX (nullptr);
    // The test still holds the renderer, so the player went because it was released and not
    // because the renderer was destroyed. There is no wait: it must be gone when setPreviewedFX
    // returns.
    EXPECT_EQ (video->player(), nullptr) << "the replaced video preview let go of its player";
    // Back to orange first: the picked movie is green like the preview, and a leftover green frame
    // would satisfy the last wait.
    ASSERT_TRUE (waitUntil ([&] { return test::near (middleOfLatestFrame(), orange, 10); }));

    // A movie picked while the add pane targets the layer's clip list joins the list and plays;
    // the project gains no item and the pane closes.
    const auto& chain = instance->project()->tracks().get().front()->modules().get().front();
    const auto layer = firstVideoLayer();
    const auto target = VideoSelectValue::addTarget (layer->videoValue().shared_from_this(), chain);
    // The pane has to be open before the movie is added, or the check that it closed would pass
    // without anything happening.
    instance->appState()->setRightPane (AppState::RightPane::add (target));
    addVideoSource (*instance->project(), target, LocalVideo { "file://" + fs::absolute (green).string() }, "green");
    EXPECT_FALSE (ui.rightPane().get().has_value());
    // Still the one item the project was opened with: the movie went into the layer's list, not
    // into the chain.
    EXPECT_EQ (chain->videoEffects().get().size(), 1u);
    ASSERT_EQ (layer->videoValue().sources().get().size(), 2u);
    // Counted from 0, so 1 is the second entry, the movie just added.
    EXPECT_EQ (layer->videoValue().selected().get(), 1);
    ASSERT_TRUE (waitUntil ([&] { return test::near (middleOfLatestFrame(), { 0, 255, 0, 255 }, 10); }))
        << "the picked movie never played in the layer";
}

// The file is never written. Opening the package must still succeed, with the failure kept in the
// layer's own player.
TEST_F (VideoSourcesApp, AMovieThatCannotBeOpenedLeavesTheRestOfTheProjectRendering)
{
    const auto opened = instance->openPackage (packageOf (test::projectWithItems ({ test::videoLayerItem (movies / "gone.mp4") }), "Gone"));
    ASSERT_TRUE (opened) << opened.error().message;
    const auto layer = firstVideoLayer();
    ASSERT_NE (layer, nullptr);
    // Even a movie that fails gets a player, which carries the error; both arrive after opening,
    // so they are awaited together.
    ASSERT_TRUE (waitUntil ([&] { return layer->player() != nullptr && layer->player()->loadError().has_value(); }));
    EXPECT_NE (layer->player()->loadError()->find ("gone.mp4"), std::string::npos);
    // The frames go on, with nothing where the layer would be.
    ASSERT_TRUE (waitUntil ([&] {
        // The same test for black as with the missing camera: red >= 0 shows that a frame was
        // really rendered.
        const auto middle = middleOfLatestFrame();
        return middle.red >= 0 && middle.red <= 2 && middle.green <= 2 && middle.blue <= 2;
    }));
}

} // namespace
} // namespace qv
