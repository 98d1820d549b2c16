/*
 * Pins down a result type that holds either a value or an error, first through compile-time checks
 * on its conversions and then through tests of access, moving and mutation. Errors enter only by
 * way of failure(), which keeps the two sides distinct even when their types are equal. Reading
 * the side that is not held throws std::bad_variant_access.
 */
#include "platform/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace qv::test {
namespace {

using Text = Result<std::string, std::string>;

// A value converts implicitly only where the value type itself would; a result never turns into
// the value of another (a Result<bool> would otherwise be true for any result that holds a value).
static_assert (std::is_convertible_v<const char*, Text>);
// The size constructor of std::vector is explicit, so a count may build the result only when asked
// for directly; the next check refuses the implicit route.
static_assert (std::is_constructible_v<Result<std::vector<int>, int>, std::size_t>);
static_assert (! std::is_convertible_v<std::size_t, Result<std::vector<int>, int>>);
static_assert (! std::is_constructible_v<Result<bool, std::string>, Result<int, std::string>>);
// A bare string is not taken for an error; it has to be wrapped with failure().
static_assert (! std::is_convertible_v<std::string, Result<void, std::string>>);
// Also proves that construction and access work in constant expressions.
static_assert (Result<int, int> (3).value() == 3 && Result<int, int> (failure (4)).error() == 4);

TEST (Result, ValueAndErrorOfTheSameTypeStayApart)
{
    const Text value ("text");
    ASSERT_TRUE (value.has_value());
    EXPECT_TRUE (static_cast<bool> (value));
    EXPECT_EQ (value.value(), "text");
    EXPECT_EQ (*value, "text");
    EXPECT_THROW ((void) value.error(), std::bad_variant_access);

    const Text error = failure (std::string ("text"));
    ASSERT_FALSE (error.has_value());
    EXPECT_FALSE (static_cast<bool> (error));
    EXPECT_EQ (error.error(), "text");
    EXPECT_THROW ((void) error.value(), std::bad_variant_access);
    // The star operator checks as value() does, unlike the one of std::optional, which is
    // undefined when empty.
    EXPECT_THROW ((void) *error, std::bad_variant_access);
}

TEST (Result, AFalseValueIsStillAValue)
{
    const Result<bool, std::string> no = false;
    // The conversion to bool asks whether a value is held; the star below it reads the bool
    // itself.
    EXPECT_TRUE (static_cast<bool> (no));
    EXPECT_FALSE (*no);

    // The literal is a const char array, so the failure has to convert to the std::string error
    // type.
    const Result<bool, std::string> failed = failure ("no answer");
    EXPECT_FALSE (static_cast<bool> (failed));
    EXPECT_EQ (failed.error(), "no answer");
}

TEST (Result, MoveOnlyValuesAndErrorsMoveOut)
{
    using Owned = Result<std::unique_ptr<int>, std::unique_ptr<std::string>>;

    Owned value = std::make_unique<int> (7);
    // Calling value() on an rvalue hands over the pointer. On an lvalue this would need a copy,
    // which unique_ptr does not have, and would not compile.
    const auto taken = std::move (value).value();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (*taken, 7);

    Owned error = failure (std::make_unique<std::string> ("gone"));
    const auto reason = std::move (error).error();
    ASSERT_NE (reason, nullptr);
    EXPECT_EQ (*reason, "gone");
}

TEST (Result, ArrowAndStarChangeTheValueInPlace)
{
    struct Clip
    {
        std::string name;
        std::vector<int> frames;
    };
    Result<Clip, std::string> clip = Clip { "intro", {} };
    // The arrow, the star and value() must all refer to the stored object. If one returned a copy,
    // its change would be missing from the name or the frames checked below.
    clip->frames.push_back (1);
    (*clip).name += " cut";
    clip.value().frames.push_back (2);

    EXPECT_EQ (clip->name, "intro cut");
    EXPECT_EQ (clip->frames, (std::vector<int> { 1, 2 }));
}

TEST (Result, VoidSucceedsUntilMadeFromAFailure)
{
    const Result<void, std::string> done;
    EXPECT_TRUE (done.has_value());
    EXPECT_TRUE (static_cast<bool> (done));
    EXPECT_THROW ((void) done.error(), std::bad_variant_access);

    Result<void, std::string> failed = failure ("disk full");
    EXPECT_FALSE (failed.has_value());
    EXPECT_FALSE (static_cast<bool> (failed));
    EXPECT_EQ (failed.error(), "disk full");

    // Assigns a default-constructed result, which is a success, and so drops the stored error.
    failed = {};
    EXPECT_TRUE (failed.has_value());
}

} // namespace
} // namespace qv::test
