/*
 * Checks a switch that keeps its state and float on the caller's side and a separate copy for
 * rendering. A set changes the first two before it returns, while the render copy follows in a
 * task on the render queue. The tests read that copy directly to see it lag, or through
 * renderSide, which queues its read behind earlier work. The last cases pin the JSON form and the
 * decoding errors.
 */
#include "values/BoolValue.h"

#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <future>

namespace qv::test {

namespace {

bool renderSide (const BoolValue& value)
{
    return onRenderQueue ([&] { return value.renderValue(); });
}

} // namespace

TEST (BoolValue, NewValueIsConsistentOnBothSides)
{
    for (const bool state : { false, true })
    {
        const auto value = std::make_shared<BoolValue> (state);
        EXPECT_EQ (value->isOn(), state);
        EXPECT_EQ (value->renderValue(), state);
        EXPECT_EQ (value->floatValue(), state ? 1.0f : 0.0f);
    }
}

TEST (BoolValue, SetMovesTheFloatAtOnceAndTheRenderCopyThroughTheQueue)
{
    const auto value = std::make_shared<BoolValue> (false);

    // Hold the render queue so the hop cannot have run when we look.
    std::promise<void> release;
    renderQueue().async ([gate = release.get_future().share()] { gate.wait(); });

    value->setIsOn (true);
    EXPECT_TRUE (value->isOn());
    EXPECT_EQ (value->floatValue(), 1.0f);
    EXPECT_FALSE (value->renderValue());

    // Has to come before renderSide, whose block waits behind the held task and would otherwise
    // never run.
    release.set_value();
    EXPECT_TRUE (renderSide (*value));
}

TEST (BoolValue, QuickSetsArriveInOrder)
{
    const auto value = std::make_shared<BoolValue> (false);
    value->setIsOn (true);
    value->setIsOn (false);
    EXPECT_FALSE (renderSide (*value));
    EXPECT_EQ (value->floatValue(), 0.0f);
}

TEST (BoolValue, HopForAReleasedValueDoesNothing)
{
    auto value = std::make_shared<BoolValue> (false);
    std::weak_ptr<BoolValue> watch = value;
    value->setIsOn (true);
    // Drops the only owner while the hop may still be queued; a hop that owned the value would
    // keep it alive.
    value.reset();
    drainRenderQueue();
    EXPECT_TRUE (watch.expired());
}

TEST (BoolValue, JsonHoldsOnlyTheState)
{
    EXPECT_EQ (toJson (BoolValue (false)).dump(), R"({"is_on":false})");
    EXPECT_EQ (toJson (BoolValue (true)).dump(), R"({"is_on":true})");

    const auto json = Json::parse (R"({"is_on": true})");
    const auto first = fromJson<std::shared_ptr<BoolValue>> (json);
    const auto second = fromJson<std::shared_ptr<BoolValue>> (json);
    EXPECT_TRUE (first->isOn());
    EXPECT_TRUE (first->renderValue());
    EXPECT_EQ (first->floatValue(), 1.0f);
    // The JSON carries no id, so each decode makes a new one.
    EXPECT_NE (first->id(), second->id());
}

TEST (BoolValue, DecodingFailuresPrintTheirLineAndAreWrapped)
{
    // A missing key, a number in place of a bool and a text that is no object all end in the same
    // wrapped error.
    for (const auto* text : { "{}", R"({"is_on": 1})", R"("on")" })
    {
        SCOPED_TRACE (text);
        testing::internal::CaptureStderr();
        try
        {
            decodeJsonText<std::shared_ptr<BoolValue>> (text);
            ADD_FAILURE() << "decoded a broken switch";
        }
        catch (const DecodingError& error)
        {
            const auto console = testing::internal::GetCapturedStderr();
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for BoolValue");
            ASSERT_NE (error.underlying(), nullptr);
            EXPECT_EQ (console, "se " + error.underlying()->describe() + "\n");
        }
    }
}

} // namespace qv::test
