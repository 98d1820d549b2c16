/*
 * Builds parameters from a shader's input descriptions, hashes them and codes them as JSON. Each
 * description is turned into a value object of the fitting kind, or into null when the input gets
 * no control, and the list builder drops the nulls. Float inputs are brought to 0..1 and keep
 * their real range as a scaling, while long inputs become a selection by index. Decoding replaces
 * the contents of an existing parameter under a new id.
 */
#include "values/Parameter.h"

#include "platform/Hashing.h"
#include "platform/coding/JsonSchema.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr std::string_view unnamedInput = "No name";
constexpr std::string_view mainImageInput = "inputImage";

// A float input without MIN or MAX spans 0..1.
constexpr float defaultMinimum = 0.0f;
constexpr float defaultMaximum = 1.0f;

// The default of a float input within its range, as the 0..1 value every float control works in.
// An empty range or a non-finite bound gives 0 rather than a value that is not a number.
float normalisedDefault (float value, float min, float max) noexcept
{
    // A default of 5 in 0..10 gives 0.5. When min equals max the division yields infinity or NaN,
    // which the next line turns into 0. A default outside the range is not clamped here: 15 in
    // 0..10 gives 1.5.
    const float normalised = (value - min) / (max - min);
    return std::isfinite (normalised) ? normalised : 0.0f;
}

// The selection a long input starts on. With VALUES the default names one of them, so the
// selection is its index there (the first entry when it is not listed); without, it is the index.
std::int64_t initialSelection (const ISFInputDescription& input)
{
    // With VALUES 10, 20, 30 a default of 20 selects index 1, and an unlisted 25 selects index 0.
    // Without VALUES a default of 2 is index 2 as it stands.
    const auto defaultLong = isfValueAsLong (input.defaultValue);
    if (! input.values.has_value())
        return defaultLong;
    const auto& values = *input.values;
    const auto found = std::find (values.begin(), values.end(), defaultLong);
    return found == values.end() ? 0 : static_cast<std::int64_t> (found - values.begin());
}

// The value object holds the 0..1 position and the scaling holds the shader's own bounds. MIN 0,
// MAX 10 and default 5 make a value of 0.5 with scaling 0 to 10.
std::shared_ptr<Parameter> floatParameter (std::string name, const ISFInputDescription& input)
{
    const float min = input.min.value_or (defaultMinimum);
    const float max = input.max.value_or (defaultMaximum);
    auto value = FloatValue::make (normalisedDefault (isfValueAsFloat (input.defaultValue), min, max));
    value->setIsfScaling ({ min, max });
    return std::make_shared<Parameter> (std::move (name), ParameterType::float_, std::move (value));
}

std::shared_ptr<Parameter> selectParameter (std::string name, const ISFInputDescription& input)
{
    // A selection needs at least one label to choose from; the null result makes the list builder
    // skip this input.
    if (! input.labels.has_value() || input.labels->empty())
        return nullptr;
    auto value = std::make_shared<SelectValue> (*input.labels, initialSelection (input));
    auto parameter = std::make_shared<Parameter> (std::move (name), ParameterType::select, std::move (value));
    // Kept unchanged, even when absent, because the selection is only an index and these are the
    // numbers it stands for.
    parameter->setIsfValues (input.values);
    return parameter;
}

} // namespace

// The payload starts as a real Boolean object because hashing dereferences whichever pointer the
// variant holds; a default-constructed variant would hold a null one.
Parameter::Parameter()
    : payload (std::make_shared<BoolValue>())
{
}

Parameter::Parameter (std::string name, ParameterType type, ParameterValue value)
    : inputName (std::move (name)), kind (type), payload (std::move (value))
{
}

std::shared_ptr<Parameter> Parameter::fromISFAttrib (const ISFInputDescription& input)
{
    // The fallback applies only when the name is absent; an empty name is kept. The main image
    // check below compares this resolved name.
    std::string name = input.name.value_or (std::string (unnamedInput));

    switch (input.type)
    {
        case ISFInputType::boolean:
            return boolParameter (std::move (name), isfValueAsBool (input.defaultValue));

        case ISFInputType::longInteger:
            return selectParameter (std::move (name), input);

        case ISFInputType::floatNumber:
            return floatParameter (std::move (name), input);

        case ISFInputType::color:
        {
            const auto colour = isfValueAsColor (input.defaultValue);
            return std::make_shared<Parameter> (std::move (name), ParameterType::color,
                                                ColorValue::make (colour.red, colour.green, colour.blue));
        }

        case ISFInputType::image:
            // The chain's own image feeds the main input; it gets no control.
            if (name == mainImageInput)
                return nullptr;
            return std::make_shared<Parameter> (std::move (name), ParameterType::texture,
                                                std::make_shared<TextureValue> (TextureValue::InputTexture {}));

        case ISFInputType::event:
        case ISFInputType::point2D:
        case ISFInputType::audio:
        case ISFInputType::audioFFT:
            return nullptr;
    }
    // Reached only if the type holds a number outside the enumerators, since every case above
    // returns.
    return nullptr;
}

std::vector<std::shared_ptr<Parameter>> Parameter::parameters (std::span<const ISFInputDescription> inputs)
{
    std::vector<std::shared_ptr<Parameter>> made;
    // Inputs without a control leave no gap, so the result can be shorter than the inputs and a
    // position in it need not match the input's position.
    for (const auto& input : inputs)
        if (auto parameter = fromISFAttrib (input))
            made.push_back (std::move (parameter));
    return made;
}

std::shared_ptr<Parameter> Parameter::boolParameter (std::string name, bool isOn)
{
    return std::make_shared<Parameter> (std::move (name), ParameterType::bool_, std::make_shared<BoolValue> (isOn));
}

std::size_t Parameter::hashValue() const noexcept
{
    // The qualification is needed: inside the class the plain name finds the member, which takes
    // no argument. The hash follows the value's current state, so it can change while the id, and
    // with it equality, stays the same.
    return qv::hashValue (payload);
}

std::size_t hashValue (const ParameterValue& value) noexcept
{
    // One overload for each alternative of the variant; a new alternative fails to compile in the
    // visit until it has its own here. Each overload dereferences its pointer, so the payload must
    // not be null.
    struct Payload
    {
        std::size_t operator() (const std::shared_ptr<BoolValue>& b) const noexcept { return b->hashValue(); }
        std::size_t operator() (const std::shared_ptr<FloatValue>& f) const noexcept { return f->hashValue(); }
        std::size_t operator() (const std::shared_ptr<ColorValue>& c) const noexcept { return c->hashValue(); }
        std::size_t operator() (const std::shared_ptr<TextValue>& t) const noexcept
        {
            return combineHashOf (0, t->value().get());
        }
        std::size_t operator() (const std::shared_ptr<SelectValue>& s) const noexcept { return s->hashValue(); }
        std::size_t operator() (const std::shared_ptr<TextureValue>& t) const noexcept
        {
            return combineHashOf (0, t->id());
        }
    };
    return std::visit (Payload {}, value);
}

//==============================================================================
Json JsonCoder<Parameter>::encode (const Parameter& parameter)
{
    Json object = Json::object();
    object["name"] = parameter.inputName;
    object["type"] = JsonCoder<ParameterType>::encode (parameter.kind);
    try
    {
        object["value"] = JsonCoder<ParameterValue>::encode (parameter.payload);
    }
    catch (const EncodingError& error)
    {
        // Adds the key to the error on its way out, so that the caller can tell which member
        // failed to encode.
        throw error.within (std::string ("value"));
    }
    return object;
}

void JsonCoder<Parameter>::decodeInto (Parameter& parameter, const Json& json, const CodingPath& path)
{
    // A value that is no object reaches the caller unwrapped.
    requireObject (json, path);

    decodeGuarded<JsonCoder<Parameter>> (path, [&] {
        // All three members are read into locals before the parameter is touched, so a failure in
        // any of them leaves it as it was. The assignments then go together with a fresh id; the
        // VALUES list is not part of the JSON and stays as it is.
        auto name = decodeMember<std::string> (json, "name", path);
        const auto type = decodeMember<ParameterType> (json, "type", path);
        auto value = decodeMember<ParameterValue> (json, "value", path);
        parameter.identity = Uuid::random();
        parameter.inputName = std::move (name);
        parameter.kind = type;
        parameter.payload = std::move (value);
        parameter.isHidden = false;
    });
}

} // namespace qv
