#include "render/passes/ISFFeedback.h"

#include "MixTestSupport.h"
#include "support/JsonKeys.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

constexpr int frameWidth = 4;
constexpr int frameHeight = 2;

RenderSize frameSize()
{
    return pixelSize (frameWidth, frameHeight);
}

class FeedbackStage : public testing::Test
{
protected:
    FeedbackStage()
    {
        setAmount (*stage, 0.5f);
    }

    static void setAmount (ISFFeedback& feedback, float amount)
    {
        onRenderThread ([&] { feedback.dryWet().applyInputValue (amount); return 0; });
    }

    std::shared_ptr<FrameBuffer> solid (Pixel colour)
    {
        return onRenderThread ([&] { return std::shared_ptr<FrameBuffer> (solidBuffer (frameWidth, frameHeight, colour)); });
    }

    // One frame of a chain with feedback on and no effects: it starts from the stage's buffer
    // when there is one, else from its input, and ends with the stage.
    std::shared_ptr<FrameBuffer> chainFrame (ISFFeedback& feedback, const std::shared_ptr<FrameBuffer>& chainInput)
    {
        return onRenderThread ([&] {
            auto start = feedback.buffer();
            return feedback.render (start != nullptr ? start : chainInput, chainInput, nullptr, project, frameSize());
        });
    }

    static Pixel firstPixel (const std::shared_ptr<FrameBuffer>& frame)
    {
        const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
        if (buffer == nullptr)
        {
            ADD_FAILURE() << "no frame";
            return {};
        }
        EXPECT_EQ (buffer->width(), frameWidth);
        EXPECT_EQ (buffer->height(), frameHeight);
        return onRenderThread ([&] { return readBack (*buffer).front(); });
    }

    TestProject project;
    std::shared_ptr<ISFFeedback> stage = std::make_shared<ISFFeedback>();
};

Pixel grey (float level) { return { level, level, level, 1.0f }; }

} // namespace

TEST_F (FeedbackStage, TrailsFadeByTheAmountFrameAfterFrame)
{
    const auto bright = solid (grey (0.8f));
    const auto black = solid (grey (0.0f));

    // The first frame makes the scene, which renders at the shader's default amount of 1 and
    // without the chain input: the chain's result passes as it is.
    EXPECT_TRUE (near (firstPixel (chainFrame (*stage, bright)), grey (0.8f)));

    // From then on the last frame, darkened by the amount, shows through the chain input.
    const std::vector<float> expected { 102.0f / 255.0f, 51.0f / 255.0f, 25.0f / 255.0f, 12.0f / 255.0f };
    for (const float level : expected)
        EXPECT_TRUE (near (firstPixel (chainFrame (*stage, black)), grey (level))) << level;

    // A bright chain input stays in front of the trail.
    EXPECT_TRUE (near (firstPixel (chainFrame (*stage, bright)), grey (0.8f)));
}

TEST_F (FeedbackStage, DimTrailsStillFadeToBlackAtEightBits)
{
    setAmount (*stage, 0.95f);
    chainFrame (*stage, solid (grey (4.0f / 255.0f)));
    const auto black = solid (grey (0.0f));
    // 4 x 0.95 rounds back to 4 at eight bits; each frame must still step down.
    for (const float level : { 3.0f, 2.0f, 1.0f, 0.0f })
        EXPECT_TRUE (near (firstPixel (chainFrame (*stage, black)), grey (level / 255.0f), 0.2f / 255.0f)) << level;
}

TEST_F (FeedbackStage, TheBufferIsHandedOutOnceBetweenRenders)
{
    const auto input = solid (grey (0.5f));
    // Before the scene exists there is none, though the request counts.
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), nullptr);
    EXPECT_TRUE (stage->hasUsedBuffer());

    const auto rendered = chainFrame (*stage, input);
    EXPECT_FALSE (onRenderThread ([&] { return stage->hasUsedBuffer(); }));
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), rendered);
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), nullptr);
}

TEST_F (FeedbackStage, NoAmountOrNoChainInputHandsTheInputOn)
{
    const auto input = solid (grey (0.3f));
    const auto chainInput = solid (grey (0.6f));
    chainFrame (*stage, chainInput);

    // Without a chain input nothing happens at all.
    onRenderThread ([&] { return stage->buffer(); });
    EXPECT_EQ (onRenderThread ([&] { return stage->render (input, nullptr, nullptr, project, frameSize()); }), input);
    EXPECT_TRUE (onRenderThread ([&] { return stage->hasUsedBuffer(); }));

    // At amount 0 the input passes and the buffer stays used, so the next frame gets none either.
    setAmount (*stage, 0.0f);
    EXPECT_EQ (onRenderThread ([&] { return stage->render (input, chainInput, nullptr, project, frameSize()); }), input);
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), nullptr);
}

TEST_F (FeedbackStage, ALinkedStageAnswersOneRequest)
{
    const auto other = std::make_shared<ISFFeedback>();
    setAmount (*other, 0.5f);
    const auto otherFrame = chainFrame (*other, solid (grey (0.9f)));
    const auto ownFrame = chainFrame (*stage, solid (grey (0.1f)));

    onRenderThread ([&] { stage->setUseFrameFrom (other); return 0; });
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), otherFrame);
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), ownFrame);

    // A linked stage that is gone answers nothing, once.
    const auto nextFrame = chainFrame (*stage, solid (grey (0.1f)));
    auto gone = std::make_shared<ISFFeedback>();
    onRenderThread ([&] { stage->setUseFrameFrom (gone); return 0; });
    gone.reset();
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), nullptr);
    EXPECT_EQ (onRenderThread ([&] { return stage->buffer(); }), nextFrame);
}

TEST_F (FeedbackStage, StagesAreTheirOwn)
{
    ISFFeedback first;
    ISFFeedback second;
    EXPECT_EQ (first.id(), first.isfWrapper()->id());
    EXPECT_EQ (first.isfWrapper()->name(), "Feedback");
    EXPECT_EQ (first.dryWet().inputValue(), 0.0f);

    EXPECT_NE (first, second);

    // Read twice from one record, two stages are alike in everything they save, the amount's
    // identity included, and still two: equality goes by the wrapper, which each reading makes anew.
    const auto record = toJson (first);
    const auto once = fromJson<std::shared_ptr<ISFFeedback>> (record);
    const auto again = fromJson<std::shared_ptr<ISFFeedback>> (record);
    ASSERT_EQ (toJson (*once), toJson (*again));
    EXPECT_NE (once->id(), again->id());
    EXPECT_NE (*once, *again);
}

TEST_F (FeedbackStage, ItsRecordIsTheWrapperAndTheAmount)
{
    setAmount (*stage, 0.4f);
    const auto record = toJson (*stage);
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "isf_wrapper", "dry_wet" }));
    EXPECT_EQ (record["isf_wrapper"], toJson (*stage->isfWrapper()));

    const auto read = fromJson<std::shared_ptr<ISFFeedback>> (record);
    EXPECT_NE (*read, *stage);
    EXPECT_EQ (read->id(), read->isfWrapper()->id());
    EXPECT_EQ (read->dryWet().inputValue(), 0.4f);
    EXPECT_EQ (toJson (*read), record);

    // Without an amount the stage reads as a new one's, 0.
    auto withoutAmount = record;
    withoutAmount.erase ("dry_wet");
    EXPECT_EQ (fromJson<std::shared_ptr<ISFFeedback>> (withoutAmount)->dryWet().inputValue(), 0.0f);
}

TEST_F (FeedbackStage, ARecordWithoutItsWrapperFailsToRead)
{
    auto record = toJson (*stage);
    record.erase ("isf_wrapper");
    ::testing::internal::CaptureStderr();
    try
    {
        fromJson<std::shared_ptr<ISFFeedback>> (record);
        ADD_FAILURE() << "read without its wrapper";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ (error.description(), "Wrong type for ISFFeedback");
    }
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("isf_wrapper"), std::string::npos);
}

} // namespace qv::test
