#pragma once

#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace qv {

// How much nicer than the rest of the program the threads that write recordings run: under load
// the scheduler then serves the render thread and the GL driver's threads first, so encoding
// falls behind (its queue drops frames, counted) before the render loop loses a tick.
inline constexpr int backgroundNiceness = 10;

// Lowers the calling thread's scheduling priority by backgroundNiceness. Linux gives each thread
// its own nice value and hands it on to the threads it starts. A refusal leaves the priority as it
// is: it only orders work, nothing depends on it.
void lowerCallingThreadPriority() noexcept;

// Runs the work on a thread of its own at the lowered priority and gives its result, so that the
// threads the work starts (an encoder's pool) inherit that priority.
template <class Work>
auto runAtBackgroundPriority (Work&& work) -> std::invoke_result_t<Work&>
{
    using Result = std::invoke_result_t<Work&>;
    std::optional<Result> result;
    std::exception_ptr failure;
    std::thread thread ([&] {
        lowerCallingThreadPriority();
        try
        {
            result.emplace (work());
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure != nullptr)
        std::rethrow_exception (failure);
    return std::move (*result);
}

} // namespace qv
