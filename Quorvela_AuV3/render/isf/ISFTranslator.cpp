/*
 * Turns a parsed shader into the vertex and fragment source of a core-profile program, and turns
 * the build log of such a program back into a message in the user's own line numbers. The user's
 * code goes through a token rewriter first, which also reports its extensions and the uniforms it
 * declares itself. The assembled text then puts the version, those extensions and the runtime's
 * declarations above the rewritten code. Both directions rely on one numbering rule: user code is
 * numbered below isfRuntimeFirstLine, and the runtime's own text from there on, so a line number
 * alone tells whose code failed.
 */
#include "render/isf/ISFTranslator.h"

#include "render/isf/GLSLBuiltInSignatures.h"
#include "render/isf/GLSLTokens.h"
#include "render/isf/ISFNames.h"

#include <algorithm>
#include <array>
#include <regex>
#include <set>

namespace qv {

namespace {

// Decides the stage-dependent rewrites and declarations: varying is an input of the fragment stage
// but an output of the vertex stage, and only the fragment stage has a colour output.
enum class Stage
{
    vertex,
    fragment
};

// Legacy texture functions and their core-profile names.
constexpr auto textureRenames = std::to_array<std::pair<std::string_view, std::string_view>> ({
    { "texture2D", "texture" },
    { "texture2DRect", "texture" },
    { "textureCube", "texture" },
    { "texture3D", "texture" },
    { "texture2DProj", "textureProj" },
    { "texture2DRectProj", "textureProj" },
    { "texture2DLod", "textureLod" },
});

// Words skipped when a parameter's type is looked for, so that "const in vec2 p" yields vec2 and
// not const.
constexpr auto parameterQualifiers = std::to_array<std::string_view> ({
    "const", "in", "out", "inout", "highp", "mediump", "lowp", "precise",
});

// Keeps the line count of text that is dropped, so the lines after it keep their numbers.
std::string newlinesOf (std::string_view text)
{
    // A directive continued over three lines contains two newlines and leaves two behind.
    return std::string (static_cast<std::size_t> (std::count (text.begin(), text.end(), '\n')), '\n');
}

// The user's code with every token-level rewrite applied, and what the rewrite found.
struct UserCode
{
    std::string text;
    // Whole directives in source order, already blanked out of text; assemble() writes them back
    // near the top.
    std::vector<std::string> extensions;
    // Names as they stand after renaming, so they compare directly with the names declarations()
    // is about to emit.
    std::set<std::string> declaredUniforms;
};

// Rewrites the code of one stage. An instance serves a single rewrite() call, because the result
// is moved out at its end, and it keeps only a reference to the set of names, which must outlive
// it.
class CodeRewriter
{
public:
    CodeRewriter (Stage shaderStage, const std::set<std::string>& renamedNames)
        : stage (shaderStage), renamed (renamedNames)
    {
    }

    UserCode rewrite (std::string_view code)
    {
        // A directive is a single token here, so the passes over identifiers below do not reach
        // inside it; rewriteDirective() handles its contents separately.
        auto tokens = tokenizeGLSL (code);
        for (auto& token : tokens)
            if (token.kind == GLSLToken::Kind::directive)
                rewriteDirective (token);

        // The order matters. Uniforms are collected after renaming so that "uniform float X;" is
        // recorded as isf_input_X when X is a renamed input, which stops declarations() from
        // declaring it twice. The search for redefined built-ins also sees the new names, such as
        // texture for texture2D.
        renameIdentifiers (tokens);
        findDeclaredUniforms (tokens);
        retireBuiltInRedefinitions (tokens);

        result.text = joinTokens (tokens);
        return std::move (result);
    }

private:
    void rewriteDirective (GLSLToken& token)
    {
        const auto name = directiveName (token.text);
        if (name == "version")
        {
            // assemble() writes its own #version as the first line, and GLSL allows only one, so
            // the user's is dropped.
            token.text = newlinesOf (token.text);
            return;
        }
        if (name == "extension")
        {
            // Extensions must come before any other code, so they move above the preamble.
            result.extensions.push_back (token.text);
            token.text = newlinesOf (token.text);
            return;
        }
        if (name == "define" || name == "if" || name == "elif" || name == "ifdef" || name == "ifndef" || name == "undef")
        {
            // Macro bodies and conditions can mention inputs and legacy names too. They get the
            // same renaming as plain code, otherwise an expanded macro would refer to a name that
            // is no longer declared.
            auto body = tokenizeDirective (token.text);
            renameIdentifiers (body);
            token.text = joinTokens (body);
        }
    }

    // Index of the next significant token after i, or tokens.size().
    static std::size_t nextSignificant (const std::vector<GLSLToken>& tokens, std::size_t i)
    {
        // Passing tokens.size() is allowed and returns it again, so callers can chain lookups and
        // test only the last result.
        for (++i; i < tokens.size(); ++i)
            if (tokens[i].significant())
                return i;
        return tokens.size();
    }

    // Applies at most one rename to each identifier, the first rule that matches. It changes only
    // token texts and never the number of tokens, so line numbers stay as they were.
    void renameIdentifiers (std::vector<GLSLToken>& tokens) const
    {
        for (std::size_t i = 0; i < tokens.size(); ++i)
        {
            auto& token = tokens[i];
            if (token.kind != GLSLToken::Kind::identifier)
                continue;

            if (stage == Stage::fragment && token.is ("gl_FragColor"))
            {
                // Core profile has no gl_FragColor; isf_FragColor is the output that
                // declarations() adds to the fragment stage.
                token.text = "isf_FragColor";
                continue;
            }
            if (token.is ("varying"))
            {
                token.text = stage == Stage::fragment ? "in" : "out";
                continue;
            }
            if (stage == Stage::vertex && token.is ("attribute"))
            {
                token.text = "in";
                continue;
            }
            if (const auto found = std::find_if (textureRenames.begin(), textureRenames.end(),
                                                 [&] (const auto& pair) { return token.is (pair.first); });
                found != textureRenames.end())
            {
                token.text = std::string (found->second);
                continue;
            }
            // An input named after a built-in function: the uses are renamed, the calls kept.
            if (renamed.contains (token.text))
            {
                const auto next = nextSignificant (tokens, i);
                // Only a following "(" marks a call. A name that ends the token list counts as a
                // use, which matters for a macro body such as "#define D X", where nothing follows
                // the name.
                if (next == tokens.size() || ! tokens[next].is ("("))
                    token.text = isfUniformName (token.text);
            }
        }
    }

    // Records what the user's code declares itself, for instance speed from "uniform highp float
    // speed;". declarations() leaves these names out, since declaring a uniform again could clash
    // with the user's own declaration.
    void findDeclaredUniforms (const std::vector<GLSLToken>& tokens)
    {
        for (std::size_t i = 0; i < tokens.size(); ++i)
        {
            if (tokens[i].kind != GLSLToken::Kind::identifier || ! tokens[i].is ("uniform"))
                continue;
            // uniform [precision] type name
            auto type = nextSignificant (tokens, i);
            while (type < tokens.size() && (tokens[type].is ("highp") || tokens[type].is ("mediump") || tokens[type].is ("lowp")))
                type = nextSignificant (tokens, type);
            const auto name = nextSignificant (tokens, type);
            if (name < tokens.size() && tokens[name].kind == GLSLToken::Kind::identifier)
                result.declaredUniforms.insert (tokens[name].text);
        }
    }

    // A global function whose name and parameter types are a built-in's is renamed out of the
    // way: the calls then reach the built-in, which computes the same thing.
    void retireBuiltInRedefinitions (std::vector<GLSLToken>& tokens) const
    {
        // Functions are defined only at depth 0, so calls inside bodies are left alone. The depth
        // never falls below zero, so a stray closing brace does not hide the functions after it.
        int depth = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i)
        {
            const auto& token = tokens[i];
            if (! token.significant() || token.kind == GLSLToken::Kind::directive)
                continue;
            if (token.is ("{"))
                ++depth;
            else if (token.is ("}"))
                depth = std::max (0, depth - 1);
            if (depth != 0 || token.kind != GLSLToken::Kind::identifier)
                continue;

            const auto open = nextSignificant (tokens, i);
            if (open == tokens.size() || ! tokens[open].is ("(") || ! isBuiltInFunctionName (token.text))
                continue;

            // Collects one type per parameter. For "float mod(float x, float y) {" each parameter
            // gathers its type and name, and the first word of each is kept, giving float, float.
            std::vector<std::string> parameterTypes;
            std::vector<std::string> parameter;
            std::size_t close = open;
            bool wellFormed = false;
            for (auto j = nextSignificant (tokens, open); j < tokens.size(); j = nextSignificant (tokens, j))
            {
                if (tokens[j].is (")") || tokens[j].is (","))
                {
                    // An empty parameter adds nothing, so "()" gives an empty type list.
                    if (! parameter.empty())
                        parameterTypes.push_back (parameter.front());
                    parameter.clear();
                    if (tokens[j].is (")"))
                    {
                        close = j;
                        wellFormed = true;
                        break;
                    }
                    continue;
                }
                if (tokens[j].kind != GLSLToken::Kind::identifier)
                {
                    // Not a parameter list (a call with expressions, an array size …).
                    if (! tokens[j].is ("[") && ! tokens[j].is ("]") && tokens[j].kind != GLSLToken::Kind::number)
                        break;
                    continue;
                }
                if (std::find (parameterQualifiers.begin(), parameterQualifiers.end(), tokens[j].text) == parameterQualifiers.end())
                    parameter.push_back (tokens[j].text);
            }
            if (! wellFormed)
                continue;
            // "f(void)" and "f()" declare the same empty list, so both are compared as having no
            // parameters.
            if (parameterTypes.size() == 1 && parameterTypes.front() == "void")
                parameterTypes.clear();

            const auto after = nextSignificant (tokens, close);
            // Prototypes are renamed along with definitions. If only one of the two changed, the
            // built-in would still be redeclared. An overload whose types match no built-in keeps
            // its name.
            const bool definesOrDeclares = after < tokens.size() && (tokens[after].is ("{") || tokens[after].is (";"));
            if (definesOrDeclares && redefinesBuiltIn (token.text, parameterTypes))
                tokens[i].text = "isf_replaced_" + token.text;
        }
    }

    Stage stage;
    const std::set<std::string>& renamed;
    UserCode result;
};

// Also decides how an input is declared: sampler2D, shared by the image and audio kinds, makes
// declarations() add a rectangle uniform beside it. Events and Booleans are both bool to the
// shader.
const char* glslType (ISFInputType type) noexcept
{
    switch (type)
    {
        case ISFInputType::event:
        case ISFInputType::boolean: return "bool";
        case ISFInputType::longInteger: return "int";
        case ISFInputType::floatNumber: return "float";
        case ISFInputType::point2D: return "vec2";
        case ISFInputType::color: return "vec4";
        case ISFInputType::image:
        case ISFInputType::audio:
        case ISFInputType::audioFFT: return "sampler2D";
    }
    return "float";
}

// The runtime's declarations shared by both stages: built-ins, inputs, samplers and their
// rectangles, the first-version aliases and the image functions.
std::string declarations (const ISFHeader& header, Stage stage, const std::set<std::string>& userDeclared)
{
    std::string text;
    // Skips a name the user's code already declares. A sampler and its rectangle are checked
    // separately, so a user who declares only the sampler still gets the rectangle.
    const auto declare = [&] (std::string_view type, const std::string& name) {
        if (! userDeclared.contains (name))
            text += "uniform " + std::string (type) + " " + name + ";\n";
    };
    const auto declareSampler = [&] (const std::string& name) {
        declare ("sampler2D", isfUniformName (name));
        // The rectangle is built from the original name even when the sampler itself is renamed: a
        // renamed input X gives isf_input_X and _X_imgRect.
        declare ("vec4", "_" + name + "_imgRect");
    };

    declare ("int", "PASSINDEX");
    declare ("vec2", "RENDERSIZE");
    declare ("float", "TIME");
    declare ("float", "TIMEDELTA");
    declare ("int", "FRAMEINDEX");
    declare ("vec4", "DATE");

    for (const auto& input : header.inputs)
    {
        // Compared as a string_view because two const char pointers would compare addresses, not
        // text. Every input must have a name by now, as it is dereferenced unchecked.
        if (glslType (input.type) == std::string_view ("sampler2D"))
            declareSampler (*input.name);
        else
            declare (glslType (input.type), isfUniformName (*input.name));
    }
    for (const auto& target : header.targets)
        declareSampler (target.name);
    for (const auto& image : header.imported)
        declareSampler (image.name);

    if (stage == Stage::fragment)
    {
        text += "in vec2 isf_FragNormCoord;\n";
        text += "out vec4 isf_FragColor;\n";
    }
    else
    {
        // The vertex positions must be supplied at attribute location 0. The init function maps
        // clip space from -1…1 to 0…1, so the corner (-1, 1) gets the coordinate (0, 1). The image
        // functions below read isf_FragNormCoord in both stages, which works in the vertex stage
        // because a shader may read back its own output.
        text += "layout(location = 0) in vec2 isf_position;\n";
        text += "out vec2 isf_FragNormCoord;\n";
        text += "void isf_vertShaderInit() {\n"
                "    gl_Position = vec4(isf_position, 0.0, 1.0);\n"
                "    isf_FragNormCoord = isf_position * 0.5 + 0.5;\n"
                "}\n";
    }
    text += "#define vv_FragNormCoord isf_FragNormCoord\n"
            "#define vv_vertShaderInit isf_vertShaderInit\n";

    // Every image is an exactly sized 2-D texture with row 0 at the bottom, so pixel
    // coordinates only need dividing by its size.
    text += "vec4 IMG_NORM_PIXEL(sampler2D image, vec2 coord) { return texture(image, coord); }\n"
            "vec4 IMG_PIXEL(sampler2D image, vec2 coord) { return texture(image, coord / vec2(textureSize(image, 0))); }\n"
            "vec4 IMG_THIS_PIXEL(sampler2D image) { return texture(image, isf_FragNormCoord); }\n"
            "vec4 IMG_THIS_NORM_PIXEL(sampler2D image) { return texture(image, isf_FragNormCoord); }\n"
            "vec4 IMG_NORM_THIS_PIXEL(sampler2D image) { return texture(image, isf_FragNormCoord); }\n"
            "vec2 IMG_SIZE(sampler2D image) { return vec2(textureSize(image, 0)); }\n";
    return text;
}

// Gathers the input, target and imported image names that cannot be used as they are. Both stages
// share the set, so a renamed uniform has the same name in each and links as one.
std::set<std::string> renamedNames (const ISFHeader& header)
{
    std::set<std::string> names;
    const auto consider = [&] (const std::string& name) {
        if (needsRenaming (name))
            names.insert (name);
    };
    for (const auto& input : header.inputs)
        consider (*input.name);
    for (const auto& target : header.targets)
        consider (target.name);
    for (const auto& image : header.imported)
        consider (image.name);
    return names;
}

// The order is fixed by GLSL: #version comes first, and extensions precede all other code. The two
// #line directives start the runtime's numbering and then switch to firstLine for the user's code,
// which is why the rewriter must preserve its line count.
std::string assemble (int glslVersion, const ISFHeader& header, Stage stage, const UserCode& code, int firstLine)
{
    std::string text = "#version " + std::to_string (glslVersion) + " core\n";
    text += "#line " + std::to_string (isfRuntimeFirstLine) + "\n";
    for (const auto& extension : code.extensions)
        text += extension + "\n";
    text += declarations (header, stage, code.declaredUniforms);
    text += "#line " + std::to_string (firstLine) + "\n";
    text += code.text;
    text += "\n";
    return text;
}

// Used when the shader has no vertex stage of its own. It passes through the same rewriter and
// relies on the init function from declarations().
constexpr std::string_view defaultVertexShader = "void main() {\n    isf_vertShaderInit();\n}\n";

} // namespace

// Picks the GLSL version for a context: 3.x gives 330, 4.1 gives 410, and 4.5 or anything later
// gives 450.
int isfGLSLVersion (int glMajor, int glMinor) noexcept
{
    if (glMajor < 4)
        return 330;
    if (glMajor > 4 || glMinor >= 5)
        return 450;
    return 400 + 10 * glMinor;
}

// Gives the name under which a header name is declared in the program. The rewriter and the
// declarations both use it, so whoever looks up an input's uniform must do the same.
std::string isfUniformName (std::string_view name)
{
    if (needsRenaming (name))
        return "isf_input_" + std::string (name);
    return std::string (name);
}

ISFProgramSource translateISF (const ISFShaderSource& shader, std::optional<std::string_view> vertexShader, int glslVersion)
{
    const auto renamed = renamedNames (shader.header);

    ISFProgramSource program;
    const auto fragment = CodeRewriter (Stage::fragment, renamed).rewrite (shader.code);
    // codeLine makes errors count from the line where the code starts in the user's source, not
    // from the first line of the extracted text.
    program.fragment = assemble (glslVersion, shader.header, Stage::fragment, fragment, shader.codeLine);

    program.customVertexShader = vertexShader.has_value();
    const auto vertex = CodeRewriter (Stage::vertex, renamed).rewrite (vertexShader.value_or (defaultVertexShader));
    // The default vertex stage is the runtime's own code, numbered as such.
    program.vertex = assemble (glslVersion, shader.header, Stage::vertex, vertex,
                               vertexShader ? 1 : 2 * isfRuntimeFirstLine);
    return program;
}

ISFError describeBuildError (const GLBuildError& error)
{
    // "1:12(5): error" (Mesa), "1(12) : error" (NVIDIA), "ERROR: 1:12:" (others).
    static const std::regex location (R"(^(\s*(?:ERROR:\s*|WARNING:\s*)?)(\d+)(?::(\d+)\((\d+)\)|\((\d+)\)|:(\d+):))");
    constexpr std::size_t maxLogLength = 4096;

    int firstLine = 0;
    int firstErrorLine = 0;
    std::string log;

    std::size_t start = 0;
    // Stops reading once the limit is reached. The last line added may overshoot it, which the
    // resize after the loop cuts off.
    while (start < error.log.size() && log.size() < maxLogLength)
    {
        auto end = error.log.find ('\n', start);
        if (end == std::string::npos)
            end = error.log.size();
        std::string line = error.log.substr (start, end - start);
        start = end + 1;
        if (line.find_first_not_of (" \t\r") == std::string::npos)
            continue;

        std::smatch match;
        if (std::regex_search (line, match, location))
        {
            const std::string number = match[3].matched ? match[3].str() : (match[5].matched ? match[5].str() : match[6].str());
            // Nine digits always fit an int, while more could make std::stoi throw. Such a number
            // is treated as a runtime line.
            const int lineNumber = number.size() < 10 ? std::stoi (number) : isfRuntimeFirstLine;
            // The pattern is anchored at the start, so the match length is exactly the prefix to
            // remove. The rest and the column are copied here because match refers into line,
            // which is overwritten next.
            const std::string rest = line.substr (static_cast<std::size_t> (match.length (0)));
            const std::string column = match[4].matched ? ":" + match[4].str() : "";
            if (lineNumber < isfRuntimeFirstLine)
            {
                line = match[1].str() + "line " + std::to_string (lineNumber) + column + rest;
                if (firstLine == 0)
                    firstLine = lineNumber;
                if (firstErrorLine == 0 && line.find ("error") != std::string::npos)
                    firstErrorLine = lineNumber;
            }
            else
                line = match[1].str() + "runtime declarations line " + std::to_string (lineNumber % isfRuntimeFirstLine + 1) + column + rest;
        }
        log += (log.empty() ? "" : "\n") + line;
    }
    if (log.size() > maxLogLength)
        log.resize (maxLogLength);

    std::string message;
    switch (error.stage)
    {
        case GLShaderStage::vertex: message = "The vertex shader does not compile"; break;
        case GLShaderStage::fragment: message = "The fragment shader does not compile"; break;
        case GLShaderStage::link: message = "The shader's stages do not link"; break;
    }
    // An empty log, or one with only blank lines, leaves just the sentence with its full stop.
    message += log.empty() ? "." : ":\n" + log;
    return { message, firstErrorLine != 0 ? firstErrorLine : firstLine };
}

} // namespace qv
