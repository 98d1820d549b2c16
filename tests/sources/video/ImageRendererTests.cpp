// The still-image layer on PNG files made by the test: named after its file, uploaded once per
// load and placed by its layer transform, read and written with its keys, and the files it
// refuses within the image decoder's budget.

#include "sources/video/ImageRenderer.h"
#include "sources/video/VideoSources.h"

#include "platform/coding/DecodingError.h"
#include "platform/files/FileURL.h"
#include "platform/image/PNGEncoder.h"
#include "project/Project.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUTestSupport.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv {
namespace {

// Checks the still-image layer from file to rendered pixels and back to its JSON record. The
// picture() helper writes a small two-colour PNG into the temporary home and returns its URL; a
// layer built from that URL has loaded or failed by the time its constructor returns, so nothing
// here waits or polls. The renderLayer() helper then draws it on the render thread and returns one
// pixel from each half, which is enough to tell upright from flipped. The upload count is read on
// the render thread too.
class ImageLayer : public ::testing::Test
{
protected:
    // A picture of one colour, top half, and another, bottom half.
    std::string picture (const std::string& name, test::Pixel top, test::Pixel bottom)
    {
        // Rows are written from the top down, four bytes a pixel: y 0 to 3 take the top colour and
        // y 4 to 7 the bottom one, 256 bytes in all.
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const auto& p = y < 4 ? top : bottom;
                pixels.insert (pixels.end(), { static_cast<std::uint8_t> (p.red), static_cast<std::uint8_t> (p.green),
                                               static_cast<std::uint8_t> (p.blue), static_cast<std::uint8_t> (p.alpha) });
            }
        const auto file = home.folder.path / name;
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the URL.
        EXPECT_TRUE (writePNGFile (file, { pixels, 8, 8, 0 }));
        return fileURL (file);
    }

    // The layer's frame at 8 × 8: the top and bottom rows' colours, or none.
    std::optional<std::pair<test::Pixel, test::Pixel>> renderLayer (ImageRenderer& layer)
    {
        RenderSize size;
        size.width = 8;
        size.height = 8;
        return test::onRenderThread ([&]() -> std::optional<std::pair<test::Pixel, test::Pixel>> {
            const auto frame = std::dynamic_pointer_cast<GPUBuffer> (layer.render (nullptr, *project, size));
            if (frame == nullptr)
                return std::nullopt;
            // The read-back runs from the bottom row up, the reverse of the order picture()
            // writes. Row 7 is therefore the top of the picture and row 0 its bottom; swapping
            // them would make an upside-down image pass.
            const auto pixels = test::readPixels (*frame);
            // Bottom row first.
            return std::pair { test::pixelAt (pixels, 8, 4, 7), test::pixelAt (pixels, 8, 4, 0) };
        });
    }

    testing::TemporaryHome home;
    std::shared_ptr<Project> project = Project::make();
    const test::Pixel red { 255, 0, 0, 255 }, blue { 0, 0, 255, 255 }, green { 0, 255, 0, 255 };
};

TEST_F (ImageLayer, ShowsItsPictureUprightUploadingOncePerLoad)
{
    ImageRenderer layer (picture ("photo.png", red, blue));
    // The name is the file's name without its extension.
    EXPECT_EQ (layer.name(), "photo");
    const auto first = renderLayer (layer);
    ASSERT_TRUE (first.has_value());
    EXPECT_TRUE (test::near (first->first, red, 2));
    EXPECT_TRUE (test::near (first->second, blue, 2));
    // The result is dropped on purpose: this second render is there to show that an unchanged
    // picture is not uploaded again, so the count stays at 1.
    renderLayer (layer);
    EXPECT_EQ (test::onRenderThread ([&] { return layer.uploads(); }), 1);

    layer.setURL (picture ("other.png", green, green));
    EXPECT_EQ (layer.name(), "other");
    EXPECT_TRUE (test::near (renderLayer (layer)->first, green, 2));
    // The count runs on over the layer's life: one upload for photo.png and one for other.png.
    EXPECT_EQ (test::onRenderThread ([&] { return layer.uploads(); }), 2);

    // No url changes nothing.
    layer.setURL (std::nullopt);
    EXPECT_EQ (layer.name(), "other");
    EXPECT_TRUE (test::near (renderLayer (layer)->first, green, 2));
    EXPECT_EQ (test::onRenderThread ([&] { return layer.uploads(); }), 2);
}

TEST_F (ImageLayer, RefusesFilesThatAreNoPictureOrTooLargeAndShowsNothing)
{
    // The extension says PNG but the content is plain text, so the refusal has to come from the
    // bytes and not from the name.
    const auto text = home.folder.path / "notes.png";
    std::ofstream (text) << "not a picture";
    const auto huge = home.folder.path / "huge.png";
    std::filesystem::copy_file (test::sourcePath ("tests/platform/image/hostile/png-claims-8192-square.png"), huge);
    // Each case pairs a URL with a fragment of the error it should give: wrong content, too large
    // a picture, a missing file and a URL that is not local. Matching a fragment leaves the rest
    // of the wording free to change.
    for (const auto& [url, reason] : { std::pair { fileURL (text), "neither a PNG nor a JPEG" },
                                       std::pair { fileURL (huge), "8192" },
                                       std::pair { fileURL (home.folder.path / "missing.jpg"), "Cannot read" },
                                       std::pair { std::string ("https://example.com/a.png"), "not a local file" } })
    {
        ImageRenderer layer (url);
        EXPECT_FALSE (layer.hasImage()) << url;
        ASSERT_TRUE (layer.loadError().has_value()) << url;
        EXPECT_NE (layer.loadError()->find (reason), std::string::npos) << *layer.loadError();
        // A failed load leaves the layer usable: rendering it gives no frame and does not throw.
        EXPECT_FALSE (renderLayer (layer).has_value());
    }
}

TEST_F (ImageLayer, ReadsAndWritesItsKeys)
{
    installVideoSources();
    const auto url = picture ("photo.png", red, blue);
    // Wraps the record as a chain item stores it, under "image" and "_0", so reading takes the
    // same way as in a project. The cast gives null if the item holds another kind of layer.
    const auto read = [] (const Json& record) {
        Json wrapped;
        wrapped["image"]["_0"] = record;
        return std::dynamic_pointer_cast<ImageRenderer> (fromJson<ISFRenderWrapper> (wrapped).sharedLayerSource());
    };

    Json record = Json::object();
    record["url"] = url;
    record["name"] = "Holiday";
    const auto named = read (record);
    ASSERT_NE (named, nullptr);
    // The stored name wins over the one the file would give, which would be "photo".
    EXPECT_EQ (named->name(), "Holiday");
    EXPECT_TRUE (named->hasImage());
    const auto written = named->encode();
    EXPECT_EQ (written["url"], url);
    EXPECT_EQ (written["name"], "Holiday");
    EXPECT_TRUE (written.contains ("layer_transform"));

    // Without a stored name, or with one that is no text, the layer has none.
    record.erase ("name");
    // Unlike a layer built from a URL, one read from a record does not fall back to the file's
    // name.
    EXPECT_FALSE (read (record)->displayName().get().has_value());
    record["name"] = 4;
    EXPECT_FALSE (read (record)->displayName().get().has_value());

    // The two keys differ in strictness: a name of the wrong type is dropped, while a url of the
    // wrong type makes the whole read fail.
    record["url"] = 4;
    EXPECT_THROW (
        {
            try
            {
                read (record);
            }
            catch (const DecodingError& error)
            {
                EXPECT_EQ (error.description(), "Wrong type ImageRenderer");
                // Thrown again so that EXPECT_THROW still sees it after the text has been checked.
                throw;
            }
        },
        DecodingError);
}

} // namespace
} // namespace qv
