#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One piece of GLSL source as the translator sees it. Concatenating the texts of every token
// gives the source back, so a rewrite edits token texts and joins them again.
struct GLSLToken
{
    enum class Kind
    {
        identifier,
        number,
        punctuation,
        space,     // blanks and newlines
        comment,   // // … or /* … */
        directive  // a whole preprocessor line, continuation lines included, without its newline
    };

    Kind kind = Kind::space;
    std::string text;

    bool significant() const noexcept { return kind != Kind::space && kind != Kind::comment; }
    bool is (std::string_view other) const noexcept { return text == other; }
};

// Splits source into tokens. Preprocessor lines stay whole: the translator treats them apart.
// Never fails: characters it does not know become one-character punctuation.
std::vector<GLSLToken> tokenizeGLSL (std::string_view source);

// The tokens of one preprocessor line's body, after its '#' (identifiers there are rewritten
// like the rest of the source, for #define bodies that name inputs or legacy built-ins).
std::vector<GLSLToken> tokenizeDirective (std::string_view directive);

// The directive's name ("version", "define" …), or empty.
std::string_view directiveName (std::string_view directive) noexcept;

std::string joinTokens (const std::vector<GLSLToken>& tokens);

} // namespace qv
