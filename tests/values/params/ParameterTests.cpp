/*
 * Checks how shader input descriptions turn into parameters and how parameters survive being
 * written to JSON and read back. The helpers build descriptions, the factory tests pass them to
 * Parameter::fromISFAttrib or Parameter::parameters, and payload() opens the value variant so the
 * typed value can be examined. Colour components arrive through the main queue, so tests that read
 * a colour or write it to JSON pump that queue first. Decoded copies are compared by their parts
 * and their JSON, because parameters with the same content are not equal.
 */
#include "values/Parameter.h"

#include "support/DecodingConsole.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Fills in just the name, type and default, so that callers can also test an input that states no
// bounds. A nullopt name stands for an input without one.
ISFInputDescription input (std::optional<std::string> name, ISFInputType type, ISFValue defaultValue = {})
{
    ISFInputDescription description;
    description.name = std::move (name);
    description.type = type;
    description.defaultValue = defaultValue;
    return description;
}

ISFInputDescription floatInput (float min, float max, float value)
{
    auto description = input ("amount", ISFInputType::floatNumber, value);
    description.min = min;
    description.max = max;
    return description;
}

// Absent labels (nullopt) and an empty list are separate cases. Without values the default is
// itself a position among the labels; with values it is looked up in them.
ISFInputDescription longInput (std::optional<std::vector<std::string>> labels, std::int64_t value,
                               std::optional<std::vector<std::int64_t>> values = std::nullopt)
{
    auto description = input ("mode", ISFInputType::longInteger, value);
    description.labels = std::move (labels);
    description.values = std::move (values);
    return description;
}

template <class V>
const V& payload (const Parameter& parameter)
{
    // get_if gives null when the variant holds another alternative, and the second test catches an
    // empty pointer. Both throw, since a reference cannot express absence. The returned reference
    // points into the object the parameter shares, so it must not outlive that object's last
    // owner.
    const auto* held = std::get_if<std::shared_ptr<V>> (&parameter.value());
    if (held == nullptr || *held == nullptr)
        throw std::logic_error ("parameter holds another kind of value");
    return **held;
}

// What the shader receives for an unmodulated float parameter.
float pushedFloat (const Parameter& parameter)
{
    const auto& value = payload<FloatValue> (parameter);
    const auto range = value.isfScaling();
    return range.min + (range.max - range.min) * value.renderedValue();
}

class ParameterTest : public testing::Test
{
protected:
    // GoogleTest runs TearDown even when an ASSERT has left the test body early, so settle() is
    // reached on that path too.
    void TearDown() override { settle(); }
};

} // namespace

//==============================================================================
// The factory.

TEST_F (ParameterTest, FloatInputsWorkInZeroToOneAndCarryTheirRange)
{
    // The normalised value is (value - min) / (max - min): a default of 0 in -1 to 1 gives 1 / 2 =
    // 0.5. The chosen results are exact in binary, so they are compared without a tolerance.
    const struct
    {
        float min, max, value, normalised;
    } rows[] = {
        { 0.0f, 10.0f, 5.0f, 0.5f },
        { -1.0f, 1.0f, 0.0f, 0.5f },
        { 2.0f, 4.0f, 2.0f, 0.0f },
        // An empty range gives 0 instead of a value that is not a number.
        { 3.0f, 3.0f, 3.0f, 0.0f },
        { 3.0f, 3.0f, 7.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.min << ".." << row.max << " default " << row.value);
        const auto parameter = Parameter::fromISFAttrib (floatInput (row.min, row.max, row.value));
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->type(), ParameterType::float_);
        const auto& value = payload<FloatValue> (*parameter);
        EXPECT_EQ (value.renderedValue(), row.normalised);
        EXPECT_EQ (value.inputValue(), row.normalised);
        EXPECT_EQ (value.isfScaling(), (ISFParamScale { row.min, row.max }));
    }

    // Goes the full way round: 5 is normalised to 0.5, and scaling by the carried range must give
    // 0 + 10 x 0.5 = 5 again.
    EXPECT_EQ (pushedFloat (*Parameter::fromISFAttrib (floatInput (0.0f, 10.0f, 5.0f))), 5.0f);
}

TEST_F (ParameterTest, FloatInputWithoutBoundsSpansZeroToOne)
{
    const auto parameter = Parameter::fromISFAttrib (input ("gain", ISFInputType::floatNumber, 0.25f));
    EXPECT_EQ (payload<FloatValue> (*parameter).renderedValue(), 0.25f);
    EXPECT_EQ (payload<FloatValue> (*parameter).isfScaling(), (ISFParamScale { 0.0f, 1.0f }));
}

TEST_F (ParameterTest, LongInputsBecomeChoicesOfTheirLabels)
{
    const std::vector<std::string> three { "one", "two", "three" };
    // selected is a position in the labels, or nullopt where no parameter may come out. Without
    // values, 7 is clamped to the last position 2 and -3 to 0. With the values 5, 10 and 25, a
    // default of 10 sits at position 1, while 3 matches none and falls back to 0.
    const struct
    {
        const char* what;
        ISFInputDescription description;
        std::optional<std::int64_t> selected;
    } rows[] = {
        { "default clamped into the labels", longInput (three, 7), 2 },
        { "negative default", longInput (three, -3), 0 },
        { "default names one of the values", longInput (three, 10, std::vector<std::int64_t> { 5, 10, 25 }), 1 },
        { "default not among the values", longInput (three, 3, std::vector<std::int64_t> { 5, 10, 25 }), 0 },
        { "no labels", longInput (std::nullopt, 1), std::nullopt },
        { "empty labels", longInput (std::vector<std::string> {}, 0), std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto parameter = Parameter::fromISFAttrib (row.description);
        if (! row.selected.has_value())
        {
            EXPECT_EQ (parameter, nullptr);
            continue;
        }
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->type(), ParameterType::select);
        const auto& value = payload<SelectValue> (*parameter);
        EXPECT_EQ (value.selected().get(), *row.selected);
        EXPECT_EQ (value.options(), three);
        EXPECT_EQ (parameter->isfValues(), row.description.values);
    }
}

// Of the nine inputs four remain: event, point2D, audio and audioFFT inputs give nothing, and
// neither does the image called inputImage. InputImage with a capital is kept, so the name is
// matched case-sensitively. The nameless input is kept too, as "No name".
TEST_F (ParameterTest, InputsWithoutControlsAreSkippedInOrder)
{
    ISFColor orange { 1.0f, 0.5f, 0.0f, 0.3f };
    const std::vector<ISFInputDescription> inputs {
        floatInput (0.0f, 1.0f, 0.5f),
        input ("flash", ISFInputType::event),
        input ("tint", ISFInputType::color, orange),
        input ("inputImage", ISFInputType::image),
        input ("centre", ISFInputType::point2D),
        input ("wave", ISFInputType::audio),
        input ("spectrum", ISFInputType::audioFFT),
        input ("InputImage", ISFInputType::image),
        input (std::nullopt, ISFInputType::boolean, true),
    };

    const auto parameters = Parameter::parameters (inputs);
    ASSERT_EQ (parameters.size(), 4u);

    EXPECT_EQ (parameters[0]->name(), "amount");
    EXPECT_EQ (parameters[1]->name(), "tint");
    EXPECT_EQ (parameters[1]->type(), ParameterType::color);
    EXPECT_EQ (parameters[2]->name(), "InputImage");
    EXPECT_EQ (parameters[2]->type(), ParameterType::texture);
    EXPECT_EQ (payload<TextureValue> (*parameters[2]).selectedSource().get(),
               TextureValue::TextureSource (TextureValue::InputTexture {}));
    EXPECT_EQ (parameters[3]->name(), "No name");
    EXPECT_EQ (parameters[3]->type(), ParameterType::bool_);
    EXPECT_TRUE (payload<BoolValue> (*parameters[3]).isOn());
    EXPECT_EQ (payload<BoolValue> (*parameters[3]).floatValue(), 1.0f);

    // The colour's components arrive through the control path on the main thread's next turn.
    MainQueue::shared().pump();
    const auto& tint = payload<ColorValue> (*parameters[1]);
    // The alpha of 0.3 takes no part: the expected hue, saturation and value come from the three
    // colour channels alone.
    const auto expected = rgbToHSV ({ orange.red, orange.green, orange.blue });
    EXPECT_EQ (tint.h().inputValue(), expected.h);
    EXPECT_EQ (tint.s().inputValue(), expected.s);
    EXPECT_EQ (tint.v().inputValue(), expected.v);

    for (const auto& parameter : parameters)
        EXPECT_EQ (parameter->hidden(), false);
}

//==============================================================================
// Coding.

TEST_F (ParameterTest, RoundTripKeepsNameTypeAndValueButNotTheIdentity)
{
    const std::vector<std::shared_ptr<Parameter>> made {
        Parameter::boolParameter ("invert", true),
        Parameter::fromISFAttrib (floatInput (0.0f, 10.0f, 2.5f)),
        Parameter::fromISFAttrib (input ("tint", ISFInputType::color, ISFColor { 0.2f, 0.4f, 0.8f, 1.0f })),
        Parameter::fromISFAttrib (longInput (std::vector<std::string> { "a", "b" }, 1)),
        Parameter::fromISFAttrib (input ("other", ISFInputType::image)),
        std::make_shared<Parameter> ("note", ParameterType::text, std::make_shared<TextValue>()),
    };
    MainQueue::shared().pump();

    for (const auto& parameter : made)
    {
        SCOPED_TRACE (parameter->name());
        const auto json = toJson (*parameter);
        ASSERT_EQ (json.size(), 3u);
        EXPECT_EQ (json.begin().key(), "name");
        EXPECT_EQ (json["type"], static_cast<std::int64_t> (parameter->type()));

        const auto decoded = fromJson<std::shared_ptr<Parameter>> (json);
        EXPECT_EQ (decoded->name(), parameter->name());
        EXPECT_EQ (decoded->type(), parameter->type());
        // index() tells which alternative the variant holds. The content is compared through JSON,
        // since operator== rejects a decoded copy.
        EXPECT_EQ (decoded->value().index(), parameter->value().index());
        EXPECT_EQ (toJson (*decoded), json);
        EXPECT_FALSE (*decoded == *parameter);
        EXPECT_EQ (decoded->hidden(), false);
    }

    // A value is written as an object with one key naming its case, and the payload sits under _0
    // inside it.
    EXPECT_EQ (toJson (*made[0])["value"], Json::parse (R"({"bool": {"_0": {"is_on": true}}})"));
}

TEST_F (ParameterTest, SameFileGivesDistinctParameters)
{
    // The JSON carries no id, so each decode has to make a new one and the two results differ
    // although their content is the same.
    const auto json = toJson (*Parameter::boolParameter ("flag", false));
    const auto first = fromJson<std::shared_ptr<Parameter>> (json);
    const auto second = fromJson<std::shared_ptr<Parameter>> (json);
    EXPECT_FALSE (*first == *second);
    EXPECT_NE (first->id(), second->id());
}

TEST_F (ParameterTest, BrokenParametersFailWithTheirConsoleLine)
{
    // Each row spoils one thing: a type number that is not accepted, no name, no value, a value
    // without a case, a value with two cases, a case without its payload, and a number where a
    // bool belongs.
    const std::string rows[] = {
        R"({"name": "x", "type": 9, "value": {"bool": {"_0": {"is_on": true}}}})",
        R"({"type": 2, "value": {"bool": {"_0": {"is_on": true}}}})",
        R"({"name": "x", "type": 2})",
        R"({"name": "x", "type": 2, "value": {}})",
        R"({"name": "x", "type": 2, "value": {"bool": {"_0": {"is_on": true}}, "float": {"_0": {}}}})",
        R"({"name": "x", "type": 2, "value": {"bool": {}}})",
        R"({"name": "x", "type": 2, "value": {"bool": {"_0": {"is_on": 3}}}})",
    };

    for (const auto& text : rows)
    {
        SCOPED_TRACE (text);
        // GoogleTest allows one stderr capture at a time, so both the success path and the handler
        // end it before the next row starts another. ADD_FAILURE carries on to that point, whereas
        // FAIL would return with the capture still open.
        testing::internal::CaptureStderr();
        try
        {
            decodeJsonText<std::shared_ptr<Parameter>> (text);
            ADD_FAILURE() << "decoded a broken parameter";
            testing::internal::GetCapturedStderr();
        }
        catch (const DecodingError& error)
        {
            const auto console = testing::internal::GetCapturedStderr();
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for Param");
            ASSERT_NE (error.underlying(), nullptr);
            EXPECT_TRUE (printedOnceAsInnermost (console, error)) << console;
        }
    }
}

TEST_F (ParameterTest, ValueCaseCountIsCheckedWithTheSharedMessage)
{
    try
    {
        // Decoded on its own, the value shows its own message; inside a parameter the same fault
        // is wrapped as "Wrong type for Param".
        decodeJsonText<ParameterValue> (R"({})");
        FAIL() << "decoded an empty value";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.description(), "Invalid number of keys found, expected one.");
    }

    EXPECT_THROW (decodeJsonText<std::shared_ptr<Parameter>> ("[]"), DecodingError);
}

TEST_F (ParameterTest, HashFollowsTheValueNotTheIdentity)
{
    const auto flag = Parameter::boolParameter ("flag", false);
    const auto before = flag->hashValue();
    // Changes the payload in place through the shared pointer, so the hash has to be computed from
    // the current content and not fixed at construction.
    std::get<std::shared_ptr<BoolValue>> (flag->value())->setIsOn (true);
    EXPECT_NE (flag->hashValue(), before);

    // Both parameters share one TextValue and differ in name and identity, yet hash alike: neither
    // takes part in the hash. Equal hashes therefore do not mean equal parameters.
    const auto note = std::make_shared<TextValue>();
    const auto first = std::make_shared<Parameter> ("a", ParameterType::text, note);
    const auto second = std::make_shared<Parameter> ("b", ParameterType::text, note);
    EXPECT_EQ (first->hashValue(), second->hashValue());
    EXPECT_FALSE (*first == *second);
}

} // namespace qv::test
