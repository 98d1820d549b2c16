// The text source frame by frame on the headless GL context: when an item asks for its picture,
// when it uploads it and what the source hands the chain meanwhile, with a stand-in painter.

#include "sources/generated/TextRenderer.h"
#include "sources/generated/TextSelectValue.h"
#include "sources/generated/TextValueWrapper.h"

#include "GeneratedTestSupport.h"
#include "MixTestSupport.h"
#include "platform/dispatch/MainQueue.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Installs a counting painter for each test and plays both threads in turn: a frame is rendered on
// the render thread, and the drawing it asks for runs only when the test pumps the main queue.
class TextSourceFrames : public ::testing::Test
{
protected:
    // Waits for the frame to finish, so the arguments may be captured by reference and the
    // painter's counters can be read straight afterwards.
    std::shared_ptr<FrameBuffer> itemFrame (TextValueWrapper& item, const std::string& font, int width, int height)
    {
        return onRenderThread ([&] { return item.render (font, width, height, project); });
    }

    std::shared_ptr<CountingPainter> painter = std::make_shared<CountingPainter>();
    // Declared after the painter it is made from. It is therefore destroyed first and uninstalls
    // the painter before the fixture lets go of it.
    InstalledPainter installed { painter };
    TestProject project;
};

} // namespace

TEST_F (TextSourceFrames, AnItemGivesNoBufferUntilItsPictureIsDrawnThenTheSameBufferEveryFrame)
{
    const auto item = std::make_shared<TextValueWrapper> ("Hello");
    // The first frame only asks for the picture. It returns nothing and marks the item as pending.
    EXPECT_EQ (itemFrame (*item, "Helvetica", 64, 32), nullptr);
    EXPECT_TRUE (item->isPendingRender());
    EXPECT_EQ (itemFrame (*item, "Helvetica", 64, 32), nullptr) << "none while the drawing is under way";
    EXPECT_EQ (painter->textCalls, 0) << "the render thread does not draw";

    // Two frames went by but one job is queued, because a pending item does not ask again.
    EXPECT_EQ (MainQueue::shared().pump(), 1);
    EXPECT_EQ (painter->textCalls, 1);
    EXPECT_EQ (painter->lastText, "Hello");
    EXPECT_FALSE (item->isPendingRender());

    // The drawn picture becomes a buffer in this frame, on the render thread; the pump before it
    // only drew.
    const auto first = std::dynamic_pointer_cast<GPUBuffer> (itemFrame (*item, "Helvetica", 64, 32));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->width(), 64);
    EXPECT_EQ (first->height(), 32);
    // The same pointer means that the buffer is kept and the picture is not uploaded again.
    EXPECT_EQ (itemFrame (*item, "Helvetica", 64, 32), first);
    EXPECT_EQ (itemFrame (*item, "Helvetica", 64, 32), first);
    EXPECT_EQ (MainQueue::shared().pump(), 0) << "nothing changed: no new drawing";
}

TEST_F (TextSourceFrames, AChangeOfFontSizeOrTextCausesExactlyOneNewDrawing)
{
    const struct
    {
        const char* what;
        std::string font;
        int width;
        std::string text;
    } changes[] = {
        { "font", "DejaVu Sans", 64, "Hello" },
        { "size", "Helvetica", 48, "Hello" },
        { "text", "Helvetica", 64, "Other" },
    };
    for (const auto& change : changes)
    {
        const auto item = std::make_shared<TextValueWrapper> ("Hello");
        // Ask, draw, upload: these three steps bring a new item to a settled buffer, from which
        // one change is then made.
        itemFrame (*item, "Helvetica", 64, 32);
        MainQueue::shared().pump();
        const auto before = itemFrame (*item, "Helvetica", 64, 32);
        ASSERT_NE (before, nullptr) << change.what;
        // The painter is shared by all passes, so its count keeps growing and only the difference
        // is checked.
        const int calls = painter->textCalls;

        if (change.text != "Hello")
        {
            item->setText (change.text);
            // The new text reaches the render side through the render queue. Without the drain,
            // the next frame could still see the old text and ask for nothing.
            drainRenderQueue();
        }
        EXPECT_EQ (itemFrame (*item, change.font, change.width, 32), before)
            << change.what << ": the frame that asks still gets the old buffer";
        // The old buffer is given out once more by the frame that asks and then dropped, so the
        // frames until the new picture arrives have nothing.
        EXPECT_EQ (itemFrame (*item, change.font, change.width, 32), nullptr) << change.what;
        MainQueue::shared().pump();
        // Two frames saw the change, yet only one drawing was made.
        EXPECT_EQ (painter->textCalls, calls + 1) << change.what;
        EXPECT_EQ (painter->lastText, change.text) << change.what;
        EXPECT_EQ (painter->lastFont, change.font) << change.what;

        const auto after = std::dynamic_pointer_cast<GPUBuffer> (itemFrame (*item, change.font, change.width, 32));
        ASSERT_NE (after, nullptr) << change.what;
        EXPECT_NE (after, before) << change.what;
        EXPECT_EQ (after->width(), change.width) << change.what;
        EXPECT_EQ (itemFrame (*item, change.font, change.width, 32), after) << change.what;
        EXPECT_EQ (MainQueue::shared().pump(), 0) << change.what;
    }
}

TEST_F (TextSourceFrames, AFailedDrawingIsAskedForAgainSomeFramesLater)
{
    painter->failuresLeft = 1;
    const auto item = std::make_shared<TextValueWrapper> ("Retry");
    itemFrame (*item, "Helvetica", 32, 32);
    ::testing::internal::CaptureStderr();
    MainQueue::shared().pump();
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Could not render text Retry"), std::string::npos);
    // Were it still pending, the item would never ask again, as a pending item queues no further
    // drawing.
    EXPECT_FALSE (item->isPendingRender()) << "a failed drawing does not stay pending";

    // The item sits out retryAfterFrames frames after a failure, so that a painter that keeps
    // failing is not called on every frame. The frame after these asks again.
    for (int frame = 0; frame < TextValueWrapper::retryAfterFrames; ++frame)
        EXPECT_EQ (itemFrame (*item, "Helvetica", 32, 32), nullptr);
    EXPECT_EQ (MainQueue::shared().pump(), 0) << "no drawing asked for while it waits";

    itemFrame (*item, "Helvetica", 32, 32);
    MainQueue::shared().pump();
    EXPECT_EQ (painter->textCalls, 2);
    // The second drawing succeeded, since failuresLeft was used up by the first, and this frame
    // uploads it.
    EXPECT_NE (itemFrame (*item, "Helvetica", 32, 32), nullptr);
}

TEST_F (TextSourceFrames, TheSourceHandsOnItsInputWhenItHasNothingToShow)
{
    const auto track = std::make_shared<Track>();
    const auto source = TextRenderer::create();
    const auto size = pixelSize (32, 32);
    const auto input = onRenderThread ([] { return solidBuffer (32, 32, { 0.0f, 0.0f, 1.0f, 1.0f }); });
    const auto frame = [&] (const TrackModulation* onTrack) {
        return onRenderThread ([&] { return source->render (input, onTrack, project, size); });
    };

    settle();
    EXPECT_EQ (frame (nullptr), input) << "without a track";
    MainQueue::shared().pump();
    EXPECT_EQ (painter->textCalls, 0) << "without a track nothing is drawn";
    // With a track, this frame hands the input on but also asks for the picture, which the pump
    // below draws.
    EXPECT_EQ (frame (track.get()), input) << "before the first picture";
    MainQueue::shared().pump();
    const auto placed = frame (track.get());
    ASSERT_NE (placed, nullptr);
    EXPECT_NE (placed, input) << "the picture through the layer transform";
    EXPECT_EQ (painter->lastText, "Quorvela");
    EXPECT_EQ (painter->lastFont, "Helvetica");

    source->textValue().remove (0);
    // The old picture was already showing, so this proves that an empty list hides it at once,
    // without a new drawing.
    EXPECT_EQ (frame (track.get()), input) << "with an empty list";
    settle();
}

TEST_F (TextSourceFrames, AChainItemLaysTheTextOverItsInput)
{
    const auto track = std::make_shared<Track>();
    const auto item = std::make_shared<VideoEffect> (ISFRenderWrapper::text (TextRenderer::create()));
    // The name carries the label of the text source, here that of the item a new source starts
    // with.
    EXPECT_EQ (item->renderer().get().name(), "Text - Quorvela");
    const auto size = pixelSize (16, 16);
    const auto black = onRenderThread ([] { return solidBuffer (16, 16, { 0.0f, 0.0f, 0.0f, 1.0f }); });

    std::shared_ptr<FrameBuffer> output;
    // The first frame asks for the picture, the pump after it draws it, and a later frame uploads
    // and places it. Only the last output is looked at.
    for (int frame = 0; frame < 3; ++frame)
    {
        output = onRenderThread ([&] {
            // Runs in the same job as the render and before it, so the frame uses the values just
            // updated.
            item->updateDryWets (track.get(), &project);
            return item->renderSource (black, black, track.get(), project, size);
        });
        MainQueue::shared().pump();
    }
    // Both inputs are black, so white at the centre, index 8 * 16 + 8 = 136, can come only from
    // the text.
    const auto pixels = onRenderThread ([&] { return readBack (dynamic_cast<const GPUBuffer&> (*output)); });
    // The stand-in's picture is white all over, placed over the whole frame.
    EXPECT_TRUE (near (pixels[8 * 16 + 8], { 1.0f, 1.0f, 1.0f, 1.0f })) << describe (pixels[8 * 16 + 8]);
    settle();
}

} // namespace qv::test
