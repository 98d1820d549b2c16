#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>

namespace qv::testing {

// Runs the block on a new thread whose stack holds exactly the given bytes, and waits for it.
// A block that needs more stack overflows it and ends the test program, as it would end the
// program on a real thread of that size; an exception is passed back to the caller.
inline void runWithStackOf (std::size_t bytes, const std::function<void()>& block)
{
    struct Run
    {
        const std::function<void()>* block;
        std::exception_ptr failure;
    } run { &block, nullptr };

    pthread_attr_t attributes;
    ASSERT_EQ (pthread_attr_init (&attributes), 0);
    ASSERT_EQ (pthread_attr_setstacksize (&attributes, bytes), 0);
    pthread_t thread;
    const auto started = pthread_create (&thread, &attributes, [] (void* argument) -> void* {
        auto& each = *static_cast<Run*> (argument);
        try
        {
            (*each.block)();
        }
        catch (...)
        {
            each.failure = std::current_exception();
        }
        return nullptr;
    }, &run);
    pthread_attr_destroy (&attributes);
    ASSERT_EQ (started, 0);
    pthread_join (thread, nullptr);
    if (run.failure)
        std::rethrow_exception (run.failure);
}

} // namespace qv::testing
