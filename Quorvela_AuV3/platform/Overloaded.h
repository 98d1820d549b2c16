#pragma once

namespace qv {

// One visitor made of several lambdas, one per case of a std::variant.
template <class... Cases>
struct Overloaded : Cases...
{
    using Cases::operator()...;
};

} // namespace qv
