/*
 * Turns JSON text into a Json tree and writes such a tree back as text. parseJson checks the byte
 * limit, then feeds a DocumentBuilder with nlohmann's parser events; the builder keeps a stack of
 * open containers and puts each value into the innermost one. A handler that returns false stops
 * the parse, and the text it stored becomes the detail of the DecodingError. Of the two writers,
 * prettyJson replaces what JSON cannot hold, while compactJson throws.
 */
#include "platform/coding/Json.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"

#include <cmath>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qv {

namespace {

constexpr std::string_view invalidJsonDescription = "The given data was not valid JSON.";

// Objects with more members than this get a key index while they are built, so documents with
// very large objects parse in linear time (ordered_json looks keys up by scanning).
constexpr std::size_t indexedObjectSize = 16;

// Builds the document from parser events, enforcing the depth limit as it goes and never
// scanning an object to place a member. Lives for one parse on the parsing thread.
class DocumentBuilder
{
public:
    explicit DocumentBuilder (std::size_t maxDepthToAccept) : maxDepth (maxDepthToAccept) {}

    bool null()                                      { return add (Json (nullptr)); }
    bool boolean (bool value)                        { return add (Json (value)); }
    bool number_integer (Json::number_integer_t v)   { return add (Json (v)); }
    bool number_unsigned (Json::number_unsigned_t v) { return add (Json (v)); }
    bool string (Json::string_t& value)              { return add (Json (std::move (value))); }
    bool binary (Json::binary_t&)                    { return fail ("Binary data is not JSON."); }

    // The parser itself rejects numbers that overflow to infinity.
    bool number_float (Json::number_float_t v, const Json::string_t&) { return add (Json (v)); }

    bool start_object (std::size_t) { return open (Json::object()); }
    bool start_array (std::size_t)  { return open (Json::array()); }
    bool end_object()               { openContainers.pop_back(); return true; }
    bool end_array()                { openContainers.pop_back(); return true; }

    bool key (Json::string_t& name)
    {
        // The name waits in its own object's stack entry until place() uses it, so keys of a
        // nested object cannot overwrite it.
        openContainers.back().pendingKey = std::move (name);
        return true;
    }

    bool parse_error (std::size_t, const std::string&, const Json::exception& error)
    {
        // Drops nlohmann's "[json.exception.parse_error.101] " prefix; the rest says where and why.
        std::string_view detail = error.what();
        if (const auto end = detail.find ("] "); detail.starts_with ('[') && end != std::string_view::npos)
            detail.remove_prefix (end + 2);
        return fail (std::string (detail));
    }

    Json takeDocument() { return std::move (document); }
    const std::string& failure() const noexcept { return failureText; }

private:
    using Members = Json::object_t::Container;

    struct OpenContainer
    {
        // Points into the tree under document and owns nothing.
        Json* value;
        std::string pendingKey;
        // Stays null while the object is small. It maps names to positions, not addresses, because
        // the member vector moves its elements when it grows.
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> keyIndex;
    };

    bool fail (std::string text)
    {
        // Returning false makes the parser stop, so this text is the one parseJson reports.
        failureText = std::move (text);
        return false;
    }

    bool open (Json&& container)
    {
        // Checked before the new container is pushed: with a limit of 2, "[[" is accepted and a
        // third "[" fails because two are already open. A limit of 0 leaves room for scalars only.
        if (openContainers.size() >= maxDepth)
            return fail ("Nesting is deeper than the limit of " + std::to_string (maxDepth) + " levels.");

        // A container's address stays fixed while it is open: its parent gains no other member
        // until it closes.
        auto& placed = place (std::move (container));
        openContainers.push_back ({ &placed, {}, nullptr });
        return true;
    }

    bool add (Json&& value)
    {
        place (std::move (value));
        return true;
    }

    // Moves the value to its final spot and returns a reference to it there, which open() needs
    // for the stack entry. The spot is the document root, the end of an array, or the member named
    // by pendingKey.
    Json& place (Json&& value)
    {
        if (openContainers.empty())
        {
            document = std::move (value);
            return document;
        }

        auto& parent = openContainers.back();
        if (parent.value->is_array())
        {
            auto& elements = parent.value->get_ref<Json::array_t&>();
            elements.push_back (std::move (value));
            return elements.back();
        }

        // The member list as the vector it is, so members are reached by position.
        auto& members = static_cast<Members&> (parent.value->get_ref<Json::object_t&>());
        if (auto existing = findMember (parent, members))
        {
            // A repeated key overwrites in place: {"a":1,"b":2,"a":3} becomes a = 3, b = 2. The
            // member count does not change, so the index stays right.
            members[*existing].second = std::move (value);
            return members[*existing].second;
        }

        // Must run before pendingKey is moved from below; members.size() is still the position the
        // new member is about to take.
        if (parent.keyIndex != nullptr)
            parent.keyIndex->emplace (parent.pendingKey, members.size());
        members.emplace_back (std::move (parent.pendingKey), std::move (value));

        // The 17th member triggers this. It is already in the vector, so the loop indexes it with
        // the rest, and later members are added one at a time above.
        if (parent.keyIndex == nullptr && members.size() > indexedObjectSize)
        {
            parent.keyIndex = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                parent.keyIndex->emplace (members[i].first, i);
        }
        return members.back().second;
    }

    static std::optional<std::size_t> findMember (const OpenContainer& parent, const Members& members)
    {
        if (parent.keyIndex != nullptr)
        {
            if (const auto found = parent.keyIndex->find (parent.pendingKey); found != parent.keyIndex->end())
                return found->second;
            return std::nullopt;
        }
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].first == parent.pendingKey)
                return i;
        return std::nullopt;
    }

    std::size_t maxDepth;
    Json document;
    std::vector<OpenContainer> openContainers;
    std::string failureText;
};

[[noreturn]] void throwInvalidJson (const std::string& detail)
{
    throw DecodingError::dataCorrupted (CodingPath(), std::string (invalidJsonDescription) + " " + detail);
}

} // namespace

Json parseJson (std::string_view text, const JsonLimits& limits)
{
    // Tested before any parsing, so oversized input costs no tree; a text of exactly maxBytes
    // passes.
    if (text.size() > limits.maxBytes)
        throwInvalidJson ("The input of " + std::to_string (text.size()) + " bytes is larger than the limit of "
                          + std::to_string (limits.maxBytes) + " bytes.");

    DocumentBuilder builder (limits.maxDepth);
    // The parse is strict by default, so text left over after the document is an error too.
    if (! Json::sax_parse (text.begin(), text.end(), &builder))
        throwInvalidJson (builder.failure());

    return builder.takeDocument();
}

std::string prettyJson (const Json& value)
{
    return value.dump (2, ' ', false, Json::error_handler_t::replace);
}

namespace {

bool allNumbersFinite (const Json& value)
{
    // Only floats can be infinite or NaN; integers fall through to true, as do empty containers.
    if (value.is_number_float())
        return std::isfinite (value.get<double>());
    if (value.is_structured())
        for (const auto& child : value)
            if (! allNumbersFinite (child))
                return false;
    return true;
}

} // namespace

std::string compactJson (const Json& value)
{
    // Has to come before dump, which would write such a number as null without an error.
    if (! allNumbersFinite (value))
        throw EncodingError ("A number that is not finite cannot be written.");
    try
    {
        // An indent of -1 puts everything on one line. The strict handler throws on invalid UTF-8,
        // which is turned into an EncodingError below.
        return value.dump (-1, ' ', false, Json::error_handler_t::strict);
    }
    catch (const Json::exception& error)
    {
        throw EncodingError (error.what());
    }
}

} // namespace qv
