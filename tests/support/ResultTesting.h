#pragma once

#include "platform/Result.h"

#include <gtest/gtest.h>

namespace qv::testing {

// Passes when the result holds a value; a failure shows the error it holds instead, as gtest
// prints that type (an error type with a PrintTo reads best).
template <class T, class E>
::testing::AssertionResult succeeded (const Result<T, E>& result)
{
    if (result.has_value())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString (result.error());
}

} // namespace qv::testing
