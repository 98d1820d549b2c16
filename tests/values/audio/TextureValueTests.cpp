/*
 * Checks a texture source that is either the input handed to it or the last frame stored for a
 * track. A new selection shows at once to its setter and is then copied on the render queue, where
 * resolving happens and the shared store is used. The fixture empties that store around each test
 * and wraps storing and resolving in blocking calls on the queue. The rest covers the delegate,
 * release while a copy is queued, identity and JSON.
 */
#include "values/QuorvelaTextureManager.h"
#include "values/TextureValue.h"

#include "support/KeptAllocation.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::test {
namespace {

// Adds nothing to its base: the tests tell frames apart by pointer alone.
struct TestFrame : FrameBuffer
{
};

// Counts the selection changes it is told of.
struct CountingDelegate : TextureValueDelegate
{
    void textureSourceDidChange() override { ++changes; }
    int changes = 0;
};

// Each test starts and ends with an empty shared texture store.
class TextureValueTest : public testing::Test
{
protected:
    // The store outlives the test, so it is cleared again in TearDown to drop the frames this test
    // put there.
    void SetUp() override { onRenderQueue ([] { QuorvelaTextureManager::shared().clear(); }); }
    void TearDown() override { onRenderQueue ([] { QuorvelaTextureManager::shared().clear(); }); }

    static void store (const Uuid& track, std::shared_ptr<FrameBuffer> frame)
    {
        onRenderQueue ([&] { QuorvelaTextureManager::shared().setLastFrame (track, frame); });
    }

    static std::shared_ptr<FrameBuffer> resolve (const TextureValue& value, const std::shared_ptr<FrameBuffer>& input)
    {
        return onRenderQueue ([&] { return value.resolveTexture (input); });
    }

    std::shared_ptr<FrameBuffer> input = std::make_shared<TestFrame>();
    std::shared_ptr<FrameBuffer> trackFrame = std::make_shared<TestFrame>();
    Uuid track = Uuid::random();
};

TEST_F (TextureValueTest, NewValueResolvesToItsInput)
{
    const auto value = std::make_shared<TextureValue>();
    EXPECT_EQ (resolve (*value, input), input);
    EXPECT_EQ (resolve (*value, nullptr), nullptr);
}

TEST_F (TextureValueTest, RenderSideFollowsTheSelectionOneHopBehind)
{
    store (track, trackFrame);
    const auto value = std::make_shared<TextureValue>();
    {
        // While the gate holds the queue, the test calls resolveTexture on its own thread; the
        // resolve helper would wait on the held queue and not return.
        RenderQueueGate gate;
        value->setSelectedSource (track);
        EXPECT_EQ (value->selectedSource().get(), TextureValue::TextureSource (track));
        // The render queue is held, so the copy has not run: the previous selection still answers.
        EXPECT_EQ (value->resolveTexture (input), input);
        gate.open();
    }
    EXPECT_EQ (resolve (*value, input), trackFrame);

    value->setSelectedSource (TextureValue::InputTexture {});
    EXPECT_EQ (resolve (*value, input), input);
}

TEST_F (TextureValueTest, TrackSourceResolvesToWhatTheStoreHolds)
{
    const Uuid otherTrack = Uuid::random();
    struct Row
    {
        const char* name;
        bool storeOther;
        bool storeTrack;
        bool trackFrameIsEmpty;
        bool resolvesToTrackFrame;
    };
    // A track without a stored frame resolves to null, not to the input. An entry for the track
    // may exist and still hold null, which counts the same as no entry. The rows share one store,
    // so it is emptied before each.
    const Row rows[] = {
        { "empty store", false, false, false, false },
        { "store without the track", true, false, false, false },
        { "empty entry for the track", true, true, true, false },
        { "frame for the track", true, true, false, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        onRenderQueue ([] { QuorvelaTextureManager::shared().clear(); });
        if (row.storeOther)
            store (otherTrack, std::make_shared<TestFrame>());
        if (row.storeTrack)
            store (track, row.trackFrameIsEmpty ? nullptr : trackFrame);

        const auto value = std::make_shared<TextureValue> (track);
        EXPECT_EQ (resolve (*value, input), row.resolvesToTrackFrame ? trackFrame : nullptr);
    }
}

TEST_F (TextureValueTest, StoreForgetsRemovedAndClearedTracks)
{
    const Uuid otherTrack = Uuid::random();
    store (track, trackFrame);
    store (otherTrack, input);

    onRenderQueue ([&] { QuorvelaTextureManager::shared().remove (track); });
    EXPECT_EQ (onRenderQueue ([&] { return QuorvelaTextureManager::shared().lastFrame (track); }), nullptr);
    EXPECT_EQ (onRenderQueue ([&] { return QuorvelaTextureManager::shared().lastFrame (otherTrack); }), input);

    store (otherTrack, trackFrame);
    EXPECT_EQ (onRenderQueue ([&] { return QuorvelaTextureManager::shared().lastFrame (otherTrack); }), trackFrame);

    onRenderQueue ([] { QuorvelaTextureManager::shared().clear(); });
    EXPECT_EQ (onRenderQueue ([&] { return QuorvelaTextureManager::shared().lastFrame (otherTrack); }), nullptr);
}

TEST_F (TextureValueTest, EveryAssignmentTellsTheDelegateWhileItLives)
{
    const auto value = std::make_shared<TextureValue>();
    auto delegate = std::make_shared<CountingDelegate>();
    value->setDelegate (delegate);

    value->setSelectedSource (track);
    // The same track again counts as a change too: assignments are reported without comparing them
    // to the old selection.
    value->setSelectedSource (track);
    EXPECT_EQ (delegate->changes, 2);

    delegate.reset();
    // With the delegate released, the assignment must still work and reach the render side.
    value->setSelectedSource (TextureValue::InputTexture {});
    EXPECT_EQ (resolve (*value, input), input);
}

TEST_F (TextureValueTest, CopyQueuedForAReleasedValueIsSkipped)
{
    // Keeps hold of the value's memory after the value is destroyed, so a late write into it shows
    // up. It is declared outside the gate's scope because it is examined after the queue has moved
    // on.
    KeptAllocation memory;
    {
        RenderQueueGate gate;
        auto value = memory.make<TextureValue>();
        value->setSelectedSource (track);

        std::weak_ptr<TextureValue> watch = value;
        value.reset();
        EXPECT_TRUE (watch.expired()) << "the queued copy keeps the value alive";
    }
    // The gate's scope has ended, so the queue can run again. Waiting here gives the queued copy
    // its turn before the memory is examined.
    drainRenderQueue();

    // Gone before the copy ran: the copy wrote nothing into it.
    EXPECT_TRUE (memory.released());
    EXPECT_TRUE (memory.untouchedSinceRelease()) << "the copy wrote into the released value";
}

TEST_F (TextureValueTest, ValuesAreEqualOnlyToThemselves)
{
    const auto* text = R"({"selected_source": {"inputTexture": {}}})";
    testing::internal::CaptureStderr();
    const auto first = decodeJsonText<std::shared_ptr<TextureValue>> (text);
    const auto second = decodeJsonText<std::shared_ptr<TextureValue>> (text);
    testing::internal::GetCapturedStderr();

    // Equality and the hash go by object, so two values decoded from one text differ even with the
    // same selection.
    EXPECT_FALSE (*first == *second);
    EXPECT_TRUE (*first == *first);
    EXPECT_NE (first->hashValue(), second->hashValue());
}

//==============================================================================
TEST_F (TextureValueTest, EncodesTheSelectionAsATaggedCase)
{
    const auto value = std::make_shared<TextureValue>();
    EXPECT_EQ (toJson (*value).dump(), R"({"selected_source":{"inputTexture":{}}})");

    value->setSelectedSource (*Uuid::parse ("6F1C2D3E-0000-4ABC-8DEF-0123456789AB"));
    // The case name is the key, and the track's identity sits under _0 in an inner object. A case
    // with no payload still has an empty object, as above.
    EXPECT_EQ (toJson (*value).dump(), R"({"selected_source":{"track":{"_0":"6F1C2D3E-0000-4ABC-8DEF-0123456789AB"}}})");
}

TEST_F (TextureValueTest, DecodedSelectionReachesTheRenderSide)
{
    store (track, trackFrame);
    struct Row
    {
        std::string text;
        std::string console;
        bool resolvesToTrackFrame;
    };
    // An unknown key beside the selection, or an unknown case beside a known one, is ignored. The
    // track's random identity is spliced into both the text and the expected line, so resolving
    // can find the frame stored for it.
    const Row rows[] = {
        { R"({"selected_source": {"inputTexture": {}}})", "SAVED SOURCE inputTexture\n", false },
        { R"({"selected_source": {"track": {"_0": ")" + track.toString() + R"("}}, "id": "ignored"})",
          "SAVED SOURCE track(" + track.toString() + ")\n", true },
        { R"({"selected_source": {"inputTexture": {}, "camera": {}}})", "SAVED SOURCE inputTexture\n", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        testing::internal::CaptureStderr();
        const auto value = decodeJsonText<std::shared_ptr<TextureValue>> (row.text);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), row.console);
        EXPECT_EQ (resolve (*value, input), row.resolvesToTrackFrame ? trackFrame : input);
    }
}

TEST_F (TextureValueTest, MalformedSelectionFailsAsTheTextureValuesMismatch)
{
    struct Row
    {
        const char* text;
        const char* innerDescription;
    };
    // Known cases are counted: two give the same message as none, while the camera case in the
    // test before does not count. A null innerDescription means the inner error must exist but its
    // wording is left open.
    const Row rows[] = {
        { R"({"selected_source": {"track": {"_0": "6F1C2D3E-0000-4ABC-8DEF-0123456789AB"}, "inputTexture": {}}})",
          "Invalid number of keys found, expected one." },
        { R"({"selected_source": {}})", "Invalid number of keys found, expected one." },
        { R"({})", nullptr },
        { R"({"selected_source": {"track": {}}})", nullptr },
        { R"({"selected_source": {"track": {"_0": "track one"}}})", nullptr },
        { R"({"selected_source": "inputTexture"})", nullptr },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        testing::internal::CaptureStderr();
        try
        {
            decodeJsonText<std::shared_ptr<TextureValue>> (row.text);
            // The capture has to end on this path too, or the next row's capture would abort.
            testing::internal::GetCapturedStderr();
            ADD_FAILURE() << "decoded";
        }
        catch (const DecodingError& error)
        {
            const auto console = testing::internal::GetCapturedStderr();
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for TextureValue");
            ASSERT_NE (error.underlying(), nullptr);
            if (row.innerDescription != nullptr)
            {
                EXPECT_EQ (error.underlying()->description(), row.innerDescription);
            }
            EXPECT_EQ (console, "se " + error.underlying()->describe() + "\n");
        }
    }

    testing::internal::CaptureStderr();
    // A text that is no object fails without the printed line the other failures leave.
    EXPECT_THROW (decodeJsonText<std::shared_ptr<TextureValue>> ("[]"), DecodingError);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace qv::test
