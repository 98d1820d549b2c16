/*
 * Cuts GLSL text into tokens that cover it without gaps or overlaps, so joinTokens rebuilds the
 * source exactly. Both public tokenizers run one scanner and differ only in whether a '#' that
 * opens a line takes the whole preprocessor line as a single token. At each position the scanner
 * tries the token forms in a fixed order, with comments ahead of punctuation, which would
 * otherwise claim their slash. directiveName reads the name straight from a directive's text
 * without tokenizing it.
 */
#include "render/isf/GLSLTokens.h"

namespace qv {

namespace {

bool isIdentifierStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isIdentifierPart (char c) noexcept
{
    return isIdentifierStart (c) || isDigit (c);
}

bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Tokenizes; when directives is false, '#' is punctuation (inside a directive's body).
std::vector<GLSLToken> tokenize (std::string_view source, bool directives)
{
    std::vector<GLSLToken> tokens;
    std::size_t i = 0;
    bool lineStart = true;
    // Takes the text from start up to the current i, so i must already stand past the token when
    // this is called.
    const auto add = [&] (GLSLToken::Kind kind, std::size_t start) {
        tokens.push_back ({ kind, std::string (source.substr (start, i - start)) });
    };

    while (i < source.size())
    {
        const std::size_t start = i;
        const char c = source[i];

        if (isBlank (c) || c == '\n')
        {
            while (i < source.size() && (isBlank (source[i]) || source[i] == '\n'))
            {
                if (source[i] == '\n')
                    lineStart = true;
                ++i;
            }
            add (GLSLToken::Kind::space, start);
            continue;
        }

        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/')
        {
            while (i < source.size() && source[i] != '\n')
                ++i;
            add (GLSLToken::Kind::comment, start);
            continue;
        }

        if (c == '/' && i + 1 < source.size() && source[i + 1] == '*')
        {
            const auto close = source.find ("*/", i + 2);
            // An unclosed comment takes the rest of the source instead of failing.
            i = close == std::string_view::npos ? source.size() : close + 2;
            add (GLSLToken::Kind::comment, start);
            continue;
        }

        if (directives && c == '#' && lineStart)
        {
            // Up to the first newline that no backslash continues.
            while (i < source.size())
            {
                // The newline stays outside the token; the space token that follows picks it up
                // and sets lineStart again.
                if (source[i] == '\n' && (i == 0 || source[i - 1] != '\\'))
                    break;
                ++i;
            }
            add (GLSLToken::Kind::directive, start);
            continue;
        }

        lineStart = false;
        if (isIdentifierStart (c))
        {
            while (i < source.size() && isIdentifierPart (source[i]))
                ++i;
            add (GLSLToken::Kind::identifier, start);
            continue;
        }

        if (isDigit (c) || (c == '.' && i + 1 < source.size() && isDigit (source[i + 1])))
        {
            // Digits, a point, an exponent with its sign, hex digits and suffixes.
            while (i < source.size())
            {
                const char d = source[i];
                // A sign belongs to the number only right after an exponent letter: "1e-3" is one
                // token, but "0x1e-3" gives "0x1e", "-" and "3", since e is a digit in hex. The
                // first character is a digit or a point, so source[i - 1] lies within the token.
                const bool exponentSign = (d == '+' || d == '-') && (source[i - 1] == 'e' || source[i - 1] == 'E')
                                       && ! (source.substr (start, 2) == "0x" || source.substr (start, 2) == "0X");
                if (isIdentifierPart (d) || d == '.' || exponentSign)
                    ++i;
                else
                    break;
            }
            add (GLSLToken::Kind::number, start);
            continue;
        }

        ++i;
        add (GLSLToken::Kind::punctuation, start);
    }
    return tokens;
}

} // namespace

std::vector<GLSLToken> tokenizeGLSL (std::string_view source)
{
    return tokenize (source, true);
}

std::vector<GLSLToken> tokenizeDirective (std::string_view directive)
{
    return tokenize (directive, false);
}

// Skips an optional '#' and the blanks after it: "#  define A" gives "define". The result is a
// view into the argument and must not outlive its storage.
std::string_view directiveName (std::string_view directive) noexcept
{
    std::size_t i = 0;
    if (i < directive.size() && directive[i] == '#')
        ++i;
    while (i < directive.size() && isBlank (directive[i]))
        ++i;
    const auto start = i;
    while (i < directive.size() && isIdentifierPart (directive[i]))
        ++i;
    return directive.substr (start, i - start);
}

std::string joinTokens (const std::vector<GLSLToken>& tokens)
{
    std::string text;
    for (const auto& token : tokens)
        text += token.text;
    return text;
}

} // namespace qv
