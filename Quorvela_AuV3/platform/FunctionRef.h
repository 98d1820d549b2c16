#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace qv {

template <class Signature>
class FunctionRef;

// A non-owning reference to something callable. Making and calling one never allocates,
// which the audio thread needs; the referenced callable must outlive the call.
template <class Result, class... Args>
class FunctionRef<Result (Args...)>
{
public:
    template <class Callable,
              class = std::enable_if_t<! std::is_same_v<std::decay_t<Callable>, FunctionRef>
                                       && std::is_invocable_r_v<Result, Callable&, Args...>>>
    FunctionRef (Callable&& callable) noexcept // NOLINT: implicit by design, like a function pointer
        : object (const_cast<void*> (static_cast<const void*> (std::addressof (callable)))),
          trampoline ([] (void* target, Args... args) -> Result
          {
              return std::invoke (*static_cast<std::add_pointer_t<Callable>> (target), std::forward<Args> (args)...);
          })
    {
    }

    Result operator() (Args... args) const { return trampoline (object, std::forward<Args> (args)...); }

private:
    void* object;
    Result (*trampoline) (void*, Args...);
};

} // namespace qv
