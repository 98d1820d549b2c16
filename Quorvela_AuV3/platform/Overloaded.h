#pragma once

namespace qv {

// One visitor made of several lambdas, one per case of a std::variant.
template <class... Cases>
struct Overloaded : Cases...
{
    using Cases::operator()...;
};

// Written out for compilers that do not yet deduce an aggregate's arguments (clang before 17).
template <class... Cases>
Overloaded (Cases...) -> Overloaded<Cases...>;

} // namespace qv
