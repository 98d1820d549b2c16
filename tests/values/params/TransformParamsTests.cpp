/*
 * Checks the start values, JSON form and hash of a transform's controls. Two tests remove or
 * replace keys in the JSON of a new transform and decode it again, which shows the four floats to
 * be required and the two switches optional. Scale stands apart: it can be set like the other
 * floats but enters neither the JSON nor the hash.
 */
#include "values/TransformParams.h"

#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include "support/RenderQueue.h"

#include "support/JsonKeys.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

class TransformParamsTest : public testing::Test
{
protected:
    void TearDown() override { settle(); }
};

} // namespace

TEST_F (TransformParamsTest, NewTransformWritesSixKeysWithoutScale)
{
    const TransformParams transform;
    EXPECT_EQ (transform.x().inputValue(), 0.5f);
    EXPECT_EQ (transform.scale().inputValue(), 0.5f);
    EXPECT_TRUE (transform.lockedScale().isOn());
    EXPECT_TRUE (transform.blackEdges().isOn());

    EXPECT_EQ (keysOf (toJson (transform)),
               (std::vector<std::string> { "x", "y", "locked_scale", "width", "height", "black_edges" }));
}

TEST_F (TransformParamsTest, RoundTripKeepsEveryControl)
{
    const auto transform = std::make_shared<TransformParams>();
    // x and the black edges leave their start values of 0.5 and true, so a decoder that ignored
    // the JSON and returned a new transform would fail.
    transform->x().setValueFromControl (0.1f);
    transform->height().setValueFromControl (0.9f);
    transform->blackEdges().setIsOn (false);

    const auto decoded = fromJson<std::shared_ptr<TransformParams>> (toJson (*transform));
    EXPECT_EQ (decoded->x().inputValue(), 0.1f);
    EXPECT_EQ (decoded->height().inputValue(), 0.9f);
    EXPECT_FALSE (decoded->blackEdges().isOn());
    EXPECT_TRUE (decoded->lockedScale().isOn());
    EXPECT_EQ (toJson (*decoded)["x"], toJson (*transform)["x"]);
}

TEST_F (TransformParamsTest, MissingSwitchesReadAsLockedAndWithoutBlackEdges)
{
    Json json = toJson (TransformParams());
    json.erase ("locked_scale");
    json.erase ("black_edges");

    const auto decoded = fromJson<std::shared_ptr<TransformParams>> (json);
    // A missing locked_scale reads as true, as in a new transform, but a missing black_edges reads
    // as false although a new transform has it on. The constructor's start value and the decoder's
    // fallback must stay separate.
    EXPECT_TRUE (decoded->lockedScale().isOn());
    EXPECT_FALSE (decoded->blackEdges().isOn());
}

TEST_F (TransformParamsTest, MissingOrBrokenFloatFailsWithItsConsoleLine)
{
    const Json complete = toJson (TransformParams());
    for (const char* key : { "x", "y", "width", "height" })
    {
        for (const bool remove : { true, false })
        {
            SCOPED_TRACE (testing::Message() << key << (remove ? " missing" : " broken"));
            // Starts each of the eight cases from a fresh copy, so one key at a time is at fault.
            // The broken form is a bare number, which does not decode as a control.
            Json json = complete;
            if (remove)
                json.erase (key);
            else
                json[key] = 0.5;

            testing::internal::CaptureStderr();
            try
            {
                fromJson<std::shared_ptr<TransformParams>> (json);
                ADD_FAILURE() << "decoded a broken transform";
                testing::internal::GetCapturedStderr();
            }
            catch (const DecodingError& error)
            {
                const auto console = testing::internal::GetCapturedStderr();
                EXPECT_EQ (error.description(), "Wrong typ");
                ASSERT_NE (error.underlying(), nullptr);
                // Only the end of the console text is compared, so lines printed earlier in the
                // same decode do not matter.
                EXPECT_TRUE (console.ends_with ("Errror " + error.underlying()->describe() + "\n")) << console;
            }
        }
    }
}

TEST_F (TransformParamsTest, EqualityIgnoresScale)
{
    const auto transform = std::make_shared<TransformParams>();
    // One baseline serves both checks: the hash must still match it after scale moves and differ
    // from it after y moves.
    const auto before = transform->hashValue();
    transform->scale().setValueFromControl (0.8f);
    EXPECT_EQ (transform->hashValue(), before);
    transform->y().setValueFromControl (0.8f);
    EXPECT_NE (transform->hashValue(), before);
}

} // namespace qv::test
