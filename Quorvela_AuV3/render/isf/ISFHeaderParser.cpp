/*
 * Splits a shader file at its leading comment, parses the JSON inside and turns it into a checked
 * ISFHeader. parseISFShader locates the comment and builds a Context, which maps positions in the
 * JSON back to lines of the file; HeaderReader then reads the members in an order in which later
 * steps depend on earlier ones. Anything invalid throws a Failure through Context::fail, and
 * parseISFShader catches it and returns it as an ordinary error. Names of inputs, buffers and
 * images go through one shared set, so no two of them can collide.
 */
#include "render/isf/ISFHeader.h"

#include "platform/coding/DecodingError.h"
#include "render/isf/ISFHeaderParsing.h"
#include "render/isf/ISFNames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>
#include <set>

namespace qv {

namespace isfheader {

namespace {

// Counts the newlines before the offset, so a position on the first line gives 1. An offset past
// the end is clamped to the end.
int lineAt (std::string_view text, std::size_t offset) noexcept
{
    offset = std::min (offset, text.size());
    return 1 + static_cast<int> (std::count (text.begin(), text.begin() + static_cast<std::ptrdiff_t> (offset), '\n'));
}

// Folds only the ASCII letters, independent of the locale; other bytes must match exactly.
bool equalIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [&] (char x, char y) { return lower (x) == lower (y); });
}

} // namespace

// Keeps views into the file text, not copies, so that text must outlive the context.
Context::Context (std::string_view fileText, std::size_t jsonOffset, std::size_t jsonLength)
    : json (fileText.substr (jsonOffset, jsonLength)), firstLine (lineAt (fileText, jsonOffset)), file (fileText), offset (jsonOffset)
{
}

// Finds the first place where the text stands in quotes, so looking for "size" does not stop
// inside "maxsize". The hit may be a key or a value, whichever comes first. Empty text, or text
// that the JSON writes with escapes and so cannot be found literally, gives 0, meaning no line.
int Context::lineOfString (std::string_view text) const
{
    if (text.empty())
        return 0;
    const std::string quoted = "\"" + std::string (text) + "\"";
    const auto found = json.find (quoted);
    if (found == std::string_view::npos)
        return 0;
    return lineAt (file, offset + found);
}

// Never returns. The readers depend on that: after a failed check they go on to use the value
// without an else branch.
void Context::fail (std::string message, std::string_view pointAt) const
{
    throw Failure { ISFError { std::move (message), lineOfString (pointAt) } };
}

// Exact-case lookup for the top-level keys and the members of imported images. The pointer leads
// into the object and is valid only while that object lives unchanged.
const Json* member (const Json& object, std::string_view key)
{
    for (const auto& [name, value] : object.items())
        if (name == key)
            return &value;
    return nullptr;
}

// Used for the members of passes and persistent buffers, where "Width" counts as WIDTH. If several
// spellings are present, the first in iteration order is taken.
const Json* memberIgnoringCase (const Json& object, std::string_view key)
{
    for (const auto& [name, value] : object.items())
        if (equalIgnoringCase (name, key))
            return &value;
    return nullptr;
}

namespace {

// Reads the top-level dict: versions, texts, inputs, targets and passes, imported images.
class HeaderReader
{
public:
    // Holds references only; the JSON root and the context must outlive the reader.
    HeaderReader (const Json& rootJson, const Context& parseContext) : root (rootJson), context (parseContext) {}

    // Inputs come first because size expressions may name them, and passes come before the
    // persistent buffers, which fill gaps in targets that already exist. The header is moved out
    // at the end, so a reader serves for one call.
    ISFHeader read()
    {
        if (! root.is_object())
            context.fail ("The ISF header is not a JSON object.");
        readVersions();
        header.description = textMember ("DESCRIPTION");
        header.credit = textMember ("CREDIT");
        readCategories();
        readInputs();
        readPasses();
        readPersistentBuffers();
        readImported();
        return std::move (header);
    }

private:
    // A missing member and a JSON null both give an empty text; any other type is an error. The
    // limit counts bytes, not visible characters.
    std::string textMember (std::string_view key)
    {
        const auto* value = member (root, key);
        if (value == nullptr || value->is_null())
            return {};
        if (! value->is_string())
            context.fail (std::string (key) + " is not a string.", key);
        const auto& text = value->get_ref<const std::string&>();
        if (text.size() > ISFHeaderLimits::maxTextLength)
            context.fail (std::string (key) + " is longer than " + std::to_string (ISFHeaderLimits::maxTextLength) + " characters.", key);
        return text;
    }

    void readVersions()
    {
        const auto* version = member (root, "ISFVSN");
        if (version == nullptr || version->is_null())
            header.majorVersion = 1;
        else if (version->is_number())
        {
            const double number = version->get<double>();
            // Written as a negated range so that a NaN fails as well. The upper bound keeps the
            // conversion to int within range; 2.1 passes and gives major version 2.
            if (! (number >= 1.0 && number < 1000.0))
                context.fail ("ISFVSN is not a version number.", "ISFVSN");
            header.majorVersion = static_cast<int> (number);
            header.isfVersion = version->dump();
        }
        else if (version->is_string())
        {
            const auto& text = version->get_ref<const std::string&>();
            int major = 0;
            // Reads only the leading digits, so "2.1" gives 2 and stops at the point. The pattern
            // below judges the rest and turns down "2.x".
            const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), major);
            static const std::regex dottedNumbers (R"(\d{1,3}(\.\d{1,9})*)");
            // The length test stands before the regex match, so the match never runs on a long
            // text. A major of 0, as in "0.9", is refused.
            if (error != std::errc() || major < 1 || text.size() > 64 || ! std::regex_match (text, dottedNumbers))
                context.fail ("ISFVSN \"" + text.substr (0, 64) + "\" is not a version number.", "ISFVSN");
            header.majorVersion = major;
            header.isfVersion = text;
        }
        else
            context.fail ("ISFVSN is neither a string nor a number.", "ISFVSN");

        if (const auto* fileVersion = member (root, "VSN"); fileVersion != nullptr && ! fileVersion->is_null())
        {
            // A numeric VSN is kept as its JSON text; unlike ISFVSN, its content is not
            // interpreted.
            if (fileVersion->is_number())
                header.fileVersion = fileVersion->dump();
            else
                header.fileVersion = textMember ("VSN");
        }
    }

    void readCategories()
    {
        const auto* categories = member (root, "CATEGORIES");
        if (categories == nullptr || categories->is_null())
            return;
        if (! categories->is_array())
            context.fail ("CATEGORIES is not an array of strings.", "CATEGORIES");
        // The count is checked before anything is copied.
        if (categories->size() > ISFHeaderLimits::maxCategories)
            context.fail ("CATEGORIES has more than " + std::to_string (ISFHeaderLimits::maxCategories) + " entries.", "CATEGORIES");
        for (const auto& each : *categories)
        {
            if (! each.is_string() || each.get_ref<const std::string&>().size() > ISFHeaderLimits::maxTextLength)
                context.fail ("CATEGORIES is not an array of strings.", "CATEGORIES");
            header.categories.push_back (each.get<std::string>());
        }
    }

    // Inputs, targets and imported images share the shaders' sampler and uniform names.
    void claimName (const std::string& name, const std::string& what)
    {
        // insert reports false when the name is already present. A buffer that several passes
        // write is claimed once, by the first of them; claiming it again would reject a legal
        // header.
        if (! usedNames.insert (name).second)
            context.fail (what + " uses the name \"" + name + "\", which the header already gives to another input, buffer or image.", name);
    }

    // Tests the form first, so the second message can quote a name already known to be short and
    // made of plain characters.
    void checkName (const std::string& name, const std::string& what)
    {
        if (! isGLSLIdentifier (name))
            context.fail (what + " is not an identifier (letters, digits and '_', not starting with a digit, at most "
                          + std::to_string (maxIdentifierLength) + " characters).", name);
        if (isReservedName (name))
            context.fail (what + " \"" + name + "\" is a name that the shader language or the runtime reserves.", name);
    }

    void readInputs()
    {
        const auto* inputs = member (root, "INPUTS");
        if (inputs == nullptr || inputs->is_null())
            return;
        if (! inputs->is_array())
            context.fail ("INPUTS is not an array.", "INPUTS");
        if (inputs->size() > ISFHeaderLimits::maxInputs)
            context.fail ("INPUTS has more than " + std::to_string (ISFHeaderLimits::maxInputs) + " entries.", "INPUTS");

        for (std::size_t i = 0; i < inputs->size(); ++i)
        {
            // The name is dereferenced right after this call, so parseInput must either set it or
            // throw.
            auto input = parseInput ((*inputs)[i], i, context);
            claimName (*input.name, describeInput ((*inputs)[i], i));
            header.inputs.push_back (std::move (input));
        }
    }

    // $WIDTH, $HEIGHT and every input with a scalar value.
    bool isSizeVariable (std::string_view name) const
    {
        // Both names are accepted before the inputs are searched, so they are valid even in a
        // header without inputs.
        if (name == "WIDTH" || name == "HEIGHT")
            return true;
        const auto* input = header.findInput (name);
        if (input == nullptr)
            return false;
        // Inputs of any other type cannot stand for a single number, so an expression that reads
        // one fails as using an unknown variable.
        return input->type == ISFInputType::floatNumber || input->type == ISFInputType::longInteger
            || input->type == ISFInputType::boolean || input->type == ISFInputType::event;
    }

    // WIDTH or HEIGHT of a pass or persistent buffer: an expression string or a number.
    std::optional<ISFExpression> sizeMember (const Json& object, std::string_view key, const std::string& owner, std::string_view pointAt)
    {
        // An absent or null member returns nothing instead of a default, because callers need to
        // know whether the size was given at all.
        const auto* value = memberIgnoringCase (object, key);
        if (value == nullptr || value->is_null())
            return std::nullopt;
        if (value->is_number())
        {
            const double number = value->get<double>();
            if (! std::isfinite (number))
                context.fail (owner + " has a " + std::string (key) + " that is not a finite number.", pointAt);
            // A plain number becomes a constant expression, so both forms are evaluated the same
            // way later.
            return ISFExpression::constant (number);
        }
        if (! value->is_string())
            context.fail (owner + " has a " + std::string (key) + " that is neither an expression nor a number.", pointAt);
        // Checks each variable while parsing, which works because header.inputs is complete by
        // now. The callback captures this and is needed only during the call.
        auto parsed = ISFExpression::parse (value->get_ref<const std::string&>(),
                                            [this] (std::string_view name) { return isSizeVariable (name); });
        if (! parsed)
            context.fail (owner + " has a " + std::string (key) + " that cannot be used: " + parsed.error().message, pointAt);
        return std::move (parsed).value();
    }

    // Keeps "not given" apart from "given as false". A pass with FLOAT false overrides a
    // persistent buffer's FLOAT true, while a pass without FLOAT lets the buffer decide.
    std::optional<bool> flagMember (const Json& object, std::string_view key, const std::string& owner, std::string_view pointAt)
    {
        const auto* value = memberIgnoringCase (object, key);
        if (value == nullptr || value->is_null())
            return std::nullopt;
        const auto flag = truthValue (*value);
        if (! flag)
            context.fail (owner + " has a " + std::string (key) + " that is neither a Boolean nor a number.", pointAt);
        return flag;
    }

    // Called only with "$WIDTH" and "$HEIGHT". The callback accepts every name, so these parse and
    // the value can be taken without a test.
    static ISFExpression defaultSize (std::string_view variable)
    {
        auto parsed = ISFExpression::parse (variable, [] (std::string_view) { return true; });
        return std::move (parsed).value();
    }

    // Returns an index and not a pointer, because the targets vector still grows and passes store
    // the index.
    std::optional<std::size_t> findTarget (std::string_view name) const
    {
        for (std::size_t i = 0; i < header.targets.size(); ++i)
            if (header.targets[i].name == name)
                return i;
        return std::nullopt;
    }

    void readPasses()
    {
        const auto* passes = member (root, "PASSES");
        if (passes != nullptr && ! passes->is_null())
        {
            if (! passes->is_array())
                context.fail ("PASSES is not an array.", "PASSES");
            if (passes->size() > ISFHeaderLimits::maxPasses)
                context.fail ("PASSES has more than " + std::to_string (ISFHeaderLimits::maxPasses) + " entries.", "PASSES");
            for (std::size_t i = 0; i < passes->size(); ++i)
                readPass ((*passes)[i], i);
        }
        // Covers a missing PASSES, a null and an empty array alike. The added pass has no target
        // and so draws to the output.
        if (header.passes.empty())
            header.passes.push_back ({});
    }

    void readPass (const Json& pass, std::size_t index)
    {
        // Passes are numbered from 0 in messages.
        std::string owner = "Pass " + std::to_string (index);
        if (! pass.is_object())
            context.fail (owner + " is not a JSON object.", "PASSES");

        std::string name;
        if (const auto* target = memberIgnoringCase (pass, "TARGET"); target != nullptr && ! target->is_null())
        {
            if (! target->is_string())
                context.fail (owner + " has a TARGET that is not a string.", "PASSES");
            // An empty TARGET is treated like a missing one: the pass renders to the output.
            name = target->get<std::string>();
        }
        // Errors point at the target's name where there is one, and otherwise at PASSES. This may
        // be a view into name, which must therefore stay unchanged for the rest of the method.
        const std::string_view pointAt = name.empty() ? std::string_view ("PASSES") : std::string_view (name);

        // All four settings are read before the branches below, so a malformed size is reported
        // even on an output pass, which then makes no use of it.
        const auto persistent = flagMember (pass, "PERSISTENT", owner, pointAt);
        const auto isFloat = flagMember (pass, "FLOAT", owner, pointAt);
        auto width = sizeMember (pass, "WIDTH", owner, pointAt);
        auto height = sizeMember (pass, "HEIGHT", owner, pointAt);

        ISFPassDescription description;
        if (name.empty())
        {
            // A pass without a target renders to the output at the size asked of the scene.
            description.floatOutput = isFloat.value_or (false);
            header.passes.push_back (description);
            return;
        }

        checkName (name, owner + " TARGET");
        if (const auto existing = findTarget (name))
        {
            // A buffer that several passes write keeps the size of the first; any of them can
            // make it persistent or float.
            auto& target = header.targets[*existing];
            // Flags are only ever switched on here: if pass 0 leaves PERSISTENT out and pass 2
            // sets it, the buffer is persistent for both. The later pass's sizes were checked but
            // are dropped.
            target.persistent = target.persistent || persistent.value_or (false);
            target.floatTarget = target.floatTarget || isFloat.value_or (false);
            description.target = existing;
        }
        else
        {
            claimName (name, owner + " TARGET");
            ISFTargetDescription target;
            target.name = name;
            target.persistent = persistent.value_or (false);
            target.floatTarget = isFloat.value_or (false);
            target.width = width ? std::move (*width) : defaultSize ("$WIDTH");
            target.height = height ? std::move (*height) : defaultSize ("$HEIGHT");
            header.targets.push_back (std::move (target));
            // Pushed together with the target so the two vectors keep matching indices. It records
            // what was given rather than the values, since a default "$WIDTH" looks the same as
            // one written in the header.
            explicitSize.push_back ({ width.has_value(), height.has_value(), isFloat.has_value() });
            description.target = header.targets.size() - 1;
        }
        header.passes.push_back (description);
    }

    // The older form of persistence: names listed apart from the passes, with optional FLOAT,
    // WIDTH and HEIGHT that fill in what the targeting pass leaves out.
    void readPersistentBuffers()
    {
        const auto* buffers = member (root, "PERSISTENT_BUFFERS");
        if (buffers == nullptr || buffers->is_null())
            return;
        if (! buffers->is_array() && ! buffers->is_object())
            context.fail ("PERSISTENT_BUFFERS is neither an array of names nor a dictionary.", "PERSISTENT_BUFFERS");
        // Works for both forms, since size counts array elements or dictionary entries.
        if (buffers->size() > ISFHeaderLimits::maxPasses)
            context.fail ("PERSISTENT_BUFFERS has more than " + std::to_string (ISFHeaderLimits::maxPasses) + " entries.", "PERSISTENT_BUFFERS");

        if (buffers->is_array())
        {
            for (const auto& each : *buffers)
            {
                if (! each.is_string())
                    context.fail ("PERSISTENT_BUFFERS is neither an array of names nor a dictionary.", "PERSISTENT_BUFFERS");
                addPersistentBuffer (each.get<std::string>(), nullptr);
            }
            return;
        }
        for (const auto& [name, settings] : buffers->items())
        {
            if (! settings.is_object() && ! settings.is_null())
                context.fail ("Persistent buffer \"" + name + "\" is not described by a dictionary.", name);
            // A null description is accepted and means the same as a bare name in the array form.
            addPersistentBuffer (name, settings.is_object() ? &settings : nullptr);
        }
    }

    // Either completes a target that a pass already made or creates a new one. The settings
    // pointer may be null, which leaves all three options unset.
    void addPersistentBuffer (const std::string& name, const Json* settings)
    {
        const std::string owner = "Persistent buffer \"" + name + "\"";
        checkName (name, "Persistent buffer");

        std::optional<bool> isFloat;
        std::optional<ISFExpression> width, height;
        if (settings != nullptr)
        {
            isFloat = flagMember (*settings, "FLOAT", owner, name);
            width = sizeMember (*settings, "WIDTH", owner, name);
            height = sizeMember (*settings, "HEIGHT", owner, name);
        }

        if (const auto existing = findTarget (name))
        {
            // What the pass sets wins; the buffer's own settings fill the rest.
            auto& target = header.targets[*existing];
            auto& given = explicitSize[*existing];
            // Being listed here is enough; a PERSISTENT false on the pass does not undo it.
            target.persistent = true;
            // Each setting is decided on its own. If the pass gives only WIDTH and the buffer
            // gives WIDTH 64 and HEIGHT 32, the target keeps the pass's width and takes 32 as its
            // height.
            if (! given.floatSet && isFloat)
                target.floatTarget = *isFloat;
            if (! given.widthSet && width)
                target.width = std::move (*width);
            if (! given.heightSet && height)
                target.height = std::move (*height);
            return;
        }

        // Listed but written by no pass: it exists, cleared, for any pass that reads it.
        claimName (name, owner);
        ISFTargetDescription target;
        target.name = name;
        target.persistent = true;
        target.floatTarget = isFloat.value_or (false);
        target.width = width ? std::move (*width) : defaultSize ("$WIDTH");
        target.height = height ? std::move (*height) : defaultSize ("$HEIGHT");
        header.targets.push_back (std::move (target));
        // Marks everything as given, so if the array lists the same name again, the second entry
        // finds this target and changes nothing.
        explicitSize.push_back ({ true, true, true });
    }

    void readImported()
    {
        const auto* imported = member (root, "IMPORTED");
        if (imported == nullptr || imported->is_null())
            return;
        // Both forms are reduced to a name and an image value for addImported, which does the
        // checking they share.
        if (! imported->is_object() && ! imported->is_array())
            context.fail ("IMPORTED is neither a dictionary of images nor an array of them.", "IMPORTED");
        if (imported->size() > ISFHeaderLimits::maxImported)
            context.fail ("IMPORTED has more than " + std::to_string (ISFHeaderLimits::maxImported) + " images.", "IMPORTED");

        if (imported->is_object())
        {
            for (const auto& [name, image] : imported->items())
                addImported (name, image);
            return;
        }
        // The array form names each image inside its own dict.
        for (const auto& image : *imported)
        {
            // member is asked only when the element is an object; any other element ends up with a
            // null name and the same error.
            const Json* name = image.is_object() ? member (image, "NAME") : nullptr;
            if (name == nullptr || ! name->is_string())
                context.fail ("An IMPORTED image has no NAME.", "IMPORTED");
            addImported (name->get<std::string>(), image);
        }
    }

    void addImported (const std::string& name, const Json& image)
    {
        // The name has not been checked yet and could be very long, so the message quotes only its
        // beginning.
        const std::string owner = "Imported image \"" + name.substr (0, maxIdentifierLength) + "\"";
        checkName (name, "Imported image");
        if (! image.is_object())
            context.fail (owner + " is not described by a dictionary.", name);
        if (const auto* type = member (image, "TYPE"); type != nullptr && ! type->is_null())
            context.fail (owner + " has a TYPE; only plain 2-D images can be imported.", name);

        const auto* path = member (image, "PATH");
        if (path == nullptr || ! path->is_string() || path->get_ref<const std::string&>().empty())
            context.fail (owner + " has no PATH.", name);
        const auto& text = path->get_ref<const std::string&>();
        if (text.size() > ISFHeaderLimits::maxPathLength)
            context.fail (owner + " has a PATH longer than " + std::to_string (ISFHeaderLimits::maxPathLength) + " characters.", name);
        // text is known to be non-empty here, which front() needs. An embedded NUL is refused
        // because C file functions would end the path at it.
        if (text.front() == '/' || text.find ('\0') != std::string::npos)
            context.fail (owner + " has a PATH that is not relative to the shader's folder.", name);

        // Claimed only after all other checks. The name must be new, so an image cannot share one
        // with an input or a buffer.
        claimName (name, owner);
        header.imported.push_back ({ name, text });
    }

    // The order of the fields matters: readPass and addPersistentBuffer fill them by position.
    struct ExplicitSettings
    {
        bool widthSet = false;
        bool heightSet = false;
        bool floatSet = false;
    };

    const Json& root;
    const Context& context;
    ISFHeader header;
    // Names of inputs, targets and images claimed so far.
    std::set<std::string> usedNames;
    // Parallel to header.targets: which settings the first pass writing it gave itself.
    std::vector<ExplicitSettings> explicitSize;
};

// nlohmann reports "at line L, column C" within the text it parsed.
int jsonLineOf (const std::string& message)
{
    // Static, so the pattern is compiled once and not for each error.
    static const std::regex position (R"(at line (\d+), column \d+)");
    std::smatch match;
    if (! std::regex_search (message, match, position))
        return 0;
    int line = 0;
    const auto text = match[1].str();
    // If the digits overflow an int, from_chars leaves line at 0, which the caller reads as no
    // line.
    std::from_chars (text.data(), text.data() + text.size(), line);
    return line;
}

} // namespace

} // namespace isfheader

// Inputs without a name are passed over. The pointer leads into the inputs vector and becomes
// invalid when that vector changes.
const ISFInputDescription* ISFHeader::findInput (std::string_view name) const noexcept
{
    for (const auto& input : inputs)
        if (input.name && *input.name == name)
            return &input;
    return nullptr;
}

ISFResult<ISFShaderSource> parseISFShader (std::string_view fileText)
{
    using namespace isfheader;

    // Bounds the work before the text is scanned at all.
    if (fileText.size() > ISFHeaderLimits::maxFileBytes)
        return failure (ISFError { "The shader file is larger than " + std::to_string (ISFHeaderLimits::maxFileBytes / 1024) + " KiB.", 0 });

    std::size_t start = 0;
    // These three bytes are the UTF-8 byte order mark; left in place, they would hide the opening
    // of the comment.
    if (fileText.starts_with ("\xEF\xBB\xBF"))
        start = 3;
    while (start < fileText.size() && (fileText[start] == ' ' || fileText[start] == '\t' || fileText[start] == '\n' || fileText[start] == '\r'))
        ++start;
    // start never exceeds the size, so substr cannot throw; on a file of blanks it yields an empty
    // view and the comparison fails.
    if (fileText.substr (start, 2) != "/*")
        return failure (ISFError { "The shader has no ISF header: it must begin with a /* */ comment holding a JSON object.",
                                   isfheader::lineAt (fileText, start) });

    const std::size_t jsonStart = start + 2;
    const auto close = fileText.find ("*/", jsonStart);
    if (close == std::string_view::npos)
        return failure (ISFError { "The ISF header comment is never closed with */.", isfheader::lineAt (fileText, start) });
    if (close - jsonStart > ISFHeaderLimits::maxHeaderBytes)
        return failure (ISFError { "The ISF header is larger than " + std::to_string (ISFHeaderLimits::maxHeaderBytes / 1024) + " KiB.",
                                   isfheader::lineAt (fileText, start) });

    const Context context (fileText, jsonStart, close - jsonStart);
    try
    {
        Json root;
        try
        {
            // The depth limit stops deeply nested JSON during parsing, before any reader sees it.
            root = parseJson (fileText.substr (jsonStart, close - jsonStart), { ISFHeaderLimits::maxHeaderBytes, ISFHeaderLimits::maxJsonDepth });
        }
        catch (const DecodingError& error)
        {
            std::string_view detail = error.description();
            // Drops the generic opening, which would only repeat what the message below already
            // says.
            if (constexpr std::string_view prefix = "The given data was not valid JSON. "; detail.starts_with (prefix))
                detail.remove_prefix (prefix.size());
            const int jsonLine = jsonLineOf (std::string (detail));
            // The parser counts lines from the start of the JSON, so a line it reports is
            // converted to one of the file; without one the error carries 0.
            return failure (ISFError { "The ISF header is not valid JSON: " + std::string (detail), jsonLine > 0 ? context.lineOfJsonLine (jsonLine) : 0 });
        }

        ISFShaderSource source;
        // A header problem leaves here as a Failure, so the code below runs only for a valid
        // header.
        source.header = HeaderReader (root, context).read();
        source.code = std::string (fileText.substr (close + 2));
        source.codeLine = isfheader::lineAt (fileText, close + 2);
        return source;
    }
    catch (const isfheader::Failure& thrown)
    {
        // Ends the use of exceptions for header errors; callers see only the returned result.
        return failure (thrown.error);
    }
}

} // namespace qv
