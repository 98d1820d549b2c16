#pragma once

#include <string_view>

namespace qv {

// What an encode wrote in place of numbers that were not finite (JSON has no form for NaN or
// infinity, so the field's default is written instead). The replacements of one encode are
// printed as one console line when the outermost encode on the thread ends, so a record with many
// such values, encoded through many nested coders, reports once rather than once per value.
// Per thread: each thread's encodes report their own.
namespace NonFiniteReport {

// Open while a value is encoded (toJson opens one). Scopes nest; the outermost prints the line.
class Scope
{
public:
    Scope() noexcept;
    ~Scope();

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};

// Notes that the field (its key, or "a number" where the coder does not know it) was written as
// its default. Outside any scope the line is printed at once.
void note (std::string_view field);

} // namespace NonFiniteReport

} // namespace qv
