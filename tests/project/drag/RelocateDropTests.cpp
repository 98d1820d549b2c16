// Reordering a simple list by dropping one element on another's row.
#include "project/DragRelocateDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// The delegate works on a copy of the list and passes the new order to a callback. Moving a over c
// in "abcd" stores "bcad", and d over b stores "adbc". An element that is not in the list is
// appended whatever the row, so z over b in "abc" gives "abcz".
TEST (RelocateDrop, MovesAppendsOrRefuses)
{
    const struct
    {
        const char* what;
        std::optional<char> dragged;
        char row;
        std::string data;
        // Empty means that the callback must not be called at all, which is different from storing
        // the old order again.
        std::optional<std::string> stored;
        // A refusal adds the three facts it was decided on; b in "abc" has row index 1, and a row
        // outside the list prints "none".
        std::string console;
    } cases[] = {
        { "towards the end: after the row", 'a', 'c', "abcd", "bcad", "DropEntered\n" },
        { "towards the start: before the row", 'd', 'b', "abcd", "adbc", "DropEntered\n" },
        { "from elsewhere: appended", 'z', 'b', "abc", "abcz", "DropEntered\n" },
        { "over its own row", 'b', 'b', "abc", std::nullopt,
          "DropEntered\nFailed drop\ndragged is none: false, dragged is the row: true, row index: 1\n" },
        { "with nothing dragged", std::nullopt, 'b', "abc", std::nullopt,
          "DropEntered\nFailed drop\ndragged is none: true, dragged is the row: false, row index: 1\n" },
        { "on a row not in the list", 'a', 'q', "abc", std::nullopt,
          "DropEntered\nFailed drop\ndragged is none: false, dragged is the row: false, row index: none\n" },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        std::optional<std::string> stored;
        DragRelocateDelegate<char> delegate { each.row, std::vector<char> (each.data.begin(), each.data.end()),
                                              [&stored] (std::vector<char> list) { stored = std::string (list.begin(), list.end()); },
                                              each.dragged };
        ::testing::internal::CaptureStderr();
        // The result must agree with the callback: true exactly when a new list was stored.
        EXPECT_EQ (delegate.dropEntered(), each.stored.has_value());
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), each.console);
        EXPECT_EQ (stored, each.stored);
    }
}

} // namespace
} // namespace qv::test
