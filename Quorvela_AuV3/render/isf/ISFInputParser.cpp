/*
 * Turns one input element of the header's JSON into an ISFInputDescription. parseInput runs a
 * single-use InputReader, which reads the name, type and label and then lets the type decide how
 * the default, identity and range are read. A broken rule leaves through Context::fail, which does
 * not return, so the code after a check can rely on it. The number conversions at the end report a
 * misfit as an empty optional, and the reader turns that into a message naming the key.
 */
#include "render/isf/ISFHeaderParsing.h"
#include "render/isf/ISFNames.h"

#include <cmath>
#include <limits>

namespace qv::isfheader {

namespace {

// Reads one input dict; every message names the input and points at its line.
class InputReader
{
public:
    InputReader (const Json& inputJson, std::size_t inputIndex, const Context& parseContext)
        : json (inputJson), index (inputIndex), context (parseContext)
    {
    }

    // The order matters: the title must exist before fail is used, the name comes next so that
    // later errors can point at it, and the type must be known before the switch.
    ISFInputDescription read()
    {
        // The title is still empty at this point, so this error goes to the context directly with
        // the index.
        if (! json.is_object())
            context.fail ("Input " + std::to_string (index) + " is not a JSON object.");
        title = describeInput (json, index);
        readName();
        readType();
        readLabel();

        switch (input.type)
        {
            // Events, like images, have no default or range to read; name, type and label are all
            // that is taken from them.
            case ISFInputType::event: break;
            case ISFInputType::boolean: readBoolean(); break;
            case ISFInputType::longInteger: readLong(); break;
            case ISFInputType::floatNumber: readFloat(); break;
            case ISFInputType::point2D: readVectors (2); break;
            case ISFInputType::color: readVectors (4); break;
            case ISFInputType::image: break;
            case ISFInputType::audio:
            case ISFInputType::audioFFT: readAudio(); break;
        }
        return input;
    }

private:
    // Until readName has stored a name, an empty view is passed and the error has no text to look
    // for in the header.
    [[noreturn]] void fail (const std::string& problem) const
    {
        context.fail (title + " " + problem, input.name ? std::string_view (*input.name) : std::string_view {});
    }

    void readName()
    {
        const auto* name = member (json, "NAME");
        if (name == nullptr)
            fail ("has no NAME.");
        if (! name->is_string())
            fail ("has a NAME that is not a string.");
        const auto& text = name->get_ref<const std::string&>();
        // Stored before the checks below, so that an error about a bad name can already point at
        // it.
        input.name = text;
        if (! isGLSLIdentifier (text))
            fail ("has a NAME that is not an identifier (letters, digits and '_', not starting with a digit, at most "
                  + std::to_string (maxIdentifierLength) + " characters).");
        if (isReservedName (text))
            fail ("has a NAME that the shader language or the runtime reserves.");
    }

    void readType()
    {
        const auto* type = member (json, "TYPE");
        if (type == nullptr)
            fail ("has no TYPE.");
        if (! type->is_string())
            fail ("has a TYPE that is not a string.");
        const auto found = isfInputType (type->get_ref<const std::string&>());
        // The quoted type is cut to 64 bytes to keep the message short whatever the header holds.
        if (! found)
            fail ("has the unknown TYPE \"" + type->get<std::string>().substr (0, 64) + "\".");
        input.type = *found;
    }

    void readLabel()
    {
        // A null LABEL counts as left out; the label then keeps its initial state.
        const auto* label = member (json, "LABEL");
        if (label == nullptr || label->is_null())
            return;
        if (! label->is_string())
            fail ("has a LABEL that is not a string.");
        const auto& text = label->get_ref<const std::string&>();
        if (text.size() > ISFHeaderLimits::maxTextLength)
            fail ("has a LABEL longer than " + std::to_string (ISFHeaderLimits::maxTextLength) + " characters.");
        input.label = text;
    }

    // A Boolean written as true/false or as a number.
    std::optional<bool> booleanMember (std::string_view key) const
    {
        // Missing and null both come back as an empty optional, so the caller picks the fallback,
        // while a value of the wrong kind fails. The float and integer versions below work the
        // same way.
        const auto* value = member (json, key);
        if (value == nullptr || value->is_null())
            return std::nullopt;
        const auto flag = truthValue (*value);
        if (! flag)
            fail ("has a " + std::string (key) + " that is neither a Boolean nor a number.");
        return flag;
    }

    std::optional<float> floatMember (std::string_view key) const
    {
        const auto* value = member (json, key);
        if (value == nullptr || value->is_null())
            return std::nullopt;
        const auto number = floatValue (*value);
        if (! number)
            fail ("has a " + std::string (key) + " that is not a number within the range of a float.");
        return number;
    }

    // A number written as 3.0 is accepted as 3, while 3.5 fails.
    std::optional<std::int64_t> integerMember (std::string_view key) const
    {
        const auto* value = member (json, key);
        if (value == nullptr || value->is_null())
            return std::nullopt;
        const auto whole = integerValue (*value);
        if (! whole)
            fail ("has a " + std::string (key) + " that is not a whole number.");
        return whole;
    }

    void readBoolean()
    {
        // MIN and MAX on a Boolean carry no meaning and are ignored.
        if (const auto flag = booleanMember ("DEFAULT"))
            input.defaultValue = *flag;
        else
            input.defaultValue = false;
        // Unlike DEFAULT, IDENTITY has no fallback: when left out, it stays as the description
        // starts.
        if (const auto flag = booleanMember ("IDENTITY"))
            input.identity = *flag;
    }

    // VALUES and LABELS are read first, because the range is turned into choices only when VALUES
    // is missing. DEFAULT comes after both, since it may fall back to the first choice.
    void readLong()
    {
        if (const auto* values = member (json, "VALUES"); values != nullptr && ! values->is_null())
        {
            if (! values->is_array())
                fail ("has VALUES that are not an array.");
            // The count is checked before any element is copied, which bounds the list built
            // below.
            if (values->size() > ISFHeaderLimits::maxChoices)
                fail ("has more than " + std::to_string (ISFHeaderLimits::maxChoices) + " VALUES.");
            std::vector<std::int64_t> list;
            for (const auto& each : *values)
            {
                const auto whole = integerValue (each);
                if (! whole)
                    fail ("has VALUES that are not all whole numbers.");
                list.push_back (*whole);
            }
            input.values = std::move (list);
        }

        if (const auto* labels = member (json, "LABELS"); labels != nullptr && ! labels->is_null())
        {
            if (! labels->is_array())
                fail ("has LABELS that are not an array.");
            if (labels->size() > ISFHeaderLimits::maxChoices)
                fail ("has more than " + std::to_string (ISFHeaderLimits::maxChoices) + " LABELS.");
            std::vector<std::string> list;
            for (const auto& each : *labels)
            {
                if (! each.is_string() || each.get_ref<const std::string&>().size() > ISFHeaderLimits::maxTextLength)
                    fail ("has LABELS that are not all strings of at most " + std::to_string (ISFHeaderLimits::maxTextLength)
                          + " characters.");
                list.push_back (each.get<std::string>());
            }
            input.labels = std::move (list);
        }

        // Applies to lists the header wrote itself; at this point no choices have been derived
        // yet.
        if (input.values && input.labels && input.values->size() != input.labels->size())
            fail ("has " + std::to_string (input.values->size()) + " VALUES but " + std::to_string (input.labels->size())
                  + " LABELS; they pair by index.");

        const auto minimum = integerMember ("MIN");
        const auto maximum = integerMember ("MAX");
        // The description gets the range as floats, while the choices and default below work from
        // the exact integers.
        if (minimum)
            input.min = static_cast<float> (*minimum);
        if (maximum)
            input.max = static_cast<float> (*maximum);

        // Without VALUES the choices are the whole numbers from MIN to MAX, or the label indices.
        if (! input.values)
        {
            // The count is the difference plus one, hence the strict comparison: MIN 2 and MAX 5
            // differ by 3 and give the four choices 2, 3, 4 and 5. A reversed or too long range
            // gives no list here and falls through to the labels.
            if (minimum && maximum && *maximum >= *minimum && *maximum - *minimum < static_cast<std::int64_t> (ISFHeaderLimits::maxChoices))
            {
                std::vector<std::int64_t> list;
                for (auto value = *minimum; value <= *maximum; ++value)
                    list.push_back (value);
                input.values = std::move (list);
            }
            else if (input.labels)
            {
                // Three labels give the choices 0, 1 and 2, so a label's position is also its
                // value.
                std::vector<std::int64_t> list;
                for (std::size_t i = 0; i < input.labels->size(); ++i)
                    list.push_back (static_cast<std::int64_t> (i));
                input.values = std::move (list);
            }
        }

        // The fallbacks run from DEFAULT to the first choice, then MIN, then 0. VALUES of 3 and 5
        // without a DEFAULT give 3. MIN 4 alone, with no MAX or labels, derives no choices and
        // gives 4.
        if (const auto value = integerMember ("DEFAULT"))
            input.defaultValue = *value;
        else if (input.values && ! input.values->empty())
            input.defaultValue = input.values->front();
        else
            input.defaultValue = minimum.value_or (0);

        if (const auto value = integerMember ("IDENTITY"))
            input.identity = *value;
    }

    void readFloat()
    {
        input.min = floatMember ("MIN").value_or (0.0f);
        input.max = floatMember ("MAX").value_or (1.0f);
        // Must follow the MIN line, whose result is the fallback: MIN 0.5 without a DEFAULT gives
        // 0.5, and with neither the default is 0.
        input.defaultValue = floatMember ("DEFAULT").value_or (*input.min);
        if (const auto value = floatMember ("IDENTITY"))
            input.identity = *value;
    }

    // A point (2 components) or a colour (3 or 4, alpha 1 when left out).
    ISFValue vectorMember (std::string_view key, std::size_t components) const
    {
        const auto* value = member (json, key);
        // The empty alternative tells the caller that the key was left out or null, as distinct
        // from a vector of zeros.
        if (value == nullptr || value->is_null())
            return std::monostate {};
        // A point needs exactly 2 elements and a colour 3 or 4. This also keeps the loop below
        // within the four slots of parts.
        const bool sizeFits = value->is_array()
                           && (value->size() == components || (components == 4 && value->size() == 3));
        const std::string expected = components == 2 ? "an array of 2 numbers" : "an array of 3 or 4 numbers";
        if (! sizeFits)
            fail ("has a " + std::string (key) + " that is not " + expected + ".");

        // The last slot starts at 1 so that a colour of three numbers is opaque: [1, 0.5, 0]
        // becomes 1, 0.5, 0, 1.
        float parts[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
        for (std::size_t i = 0; i < value->size(); ++i)
        {
            const auto number = floatValue ((*value)[i]);
            if (! number)
                fail ("has a " + std::string (key) + " that is not " + expected + ".");
            parts[i] = *number;
        }
        if (components == 2)
            return ISFPoint { parts[0], parts[1] };
        return ISFColor { parts[0], parts[1], parts[2], parts[3] };
    }

    void readVectors (std::size_t components)
    {
        input.defaultValue = vectorMember ("DEFAULT", components);
        // A missing default becomes a default-constructed point or colour, so the value has the
        // input's own kind. Identity, minimum and maximum stay empty when left out.
        if (std::holds_alternative<std::monostate> (input.defaultValue))
            input.defaultValue = components == 2 ? ISFValue (ISFPoint {}) : ISFValue (ISFColor {});
        input.identity = vectorMember ("IDENTITY", components);
        input.vectorMin = vectorMember ("MIN", components);
        input.vectorMax = vectorMember ("MAX", components);
    }

    void readAudio()
    {
        // For audio inputs MAX is a count of samples, so it must be whole and at least 1. Left
        // out, it leaves input.max untouched.
        const auto samples = integerMember ("MAX");
        if (! samples)
            return;
        if (*samples < 1 || *samples > ISFHeaderLimits::maxAudioSamples)
            fail ("has a MAX outside 1.." + std::to_string (ISFHeaderLimits::maxAudioSamples) + ".");
        input.max = static_cast<float> (*samples);
    }

    // The JSON element and the context are held by reference, so a reader must not outlive them;
    // parseInput uses it as a temporary within one call.
    const Json& json;
    std::size_t index;
    const Context& context;
    std::string title;
    ISFInputDescription input;
};

} // namespace

std::optional<bool> truthValue (const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Integers and floats are both compared as doubles, so 0 and 0.0 are false and 0.5 is true.
    if (value.is_number())
        return value.get<double>() != 0.0;
    return std::nullopt;
}

std::optional<float> floatValue (const Json& value)
{
    if (! value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    // The range is tested as a double before narrowing, because converting a value beyond a
    // float's range is undefined. 1e39 is refused here.
    if (! std::isfinite (number) || std::fabs (number) > static_cast<double> (std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float> (number);
}

std::optional<std::int64_t> integerValue (const Json& value)
{
    if (value.is_number_integer())
    {
        // The integer test above is also true for unsigned numbers. One past the largest signed
        // value, such as 9223372036854775808, would not survive the conversion and is refused.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t> (std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        // The bound lies just under 2 to the 63rd, about 9.22e18, so the cast cannot overflow. 4.0
        // gives 4, while 4.5 and 1e19 give none.
        if (std::isfinite (number) && std::trunc (number) == number && std::fabs (number) < 9.0e18)
            return static_cast<std::int64_t> (number);
    }
    return std::nullopt;
}

std::string describeInput (const Json& input, std::size_t index)
{
    // Also works for elements that are not objects or lack a usable NAME; those are described by
    // index. A long name is cut to the identifier limit.
    if (input.is_object())
        if (const auto* name = member (input, "NAME"); name != nullptr && name->is_string())
            return "Input \"" + name->get<std::string>().substr (0, maxIdentifierLength) + "\"";
    return "Input " + std::to_string (index);
}

// Each call builds a fresh reader, so nothing carries over from one input to the next.
ISFInputDescription parseInput (const Json& input, std::size_t index, const Context& context)
{
    return InputReader (input, index, context).read();
}

} // namespace qv::isfheader
