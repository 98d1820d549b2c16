/*
 * Covers creating, parsing, printing and decoding UUIDs. Parsing takes hex digits of either case
 * while printing gives upper case, so a decoded value may be written back differently from its
 * input text.
 */
#include "platform/coding/DecodeOutcome.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace qv {
namespace {

TEST (UuidDecoding, RandomIsVersionFourUniqueAndReadsBack)
{
    // Inserting a repeated value leaves the set unchanged, so a collision would show as a size
    // below 64.
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 64; ++i)
    {
        const auto uuid = Uuid::random();
        // The high half of byte 6 holds the version, and the top two bits of byte 8 hold the
        // variant, binary 10.
        EXPECT_EQ (uuid.data()[6] >> 4, 4);
        EXPECT_EQ (uuid.data()[8] >> 6, 0b10);
        EXPECT_EQ (Uuid::parse (uuid.toString()), uuid);
        seen.insert (uuid);
    }
    EXPECT_EQ (seen.size(), 64u);
}

TEST (UuidDecoding, ParsesEitherCaseAndPrintsUpperCase)
{
    const auto lower = Uuid::parse ("0f8e2a4c-1b3d-4e5f-a617-28394a5b6c7d");
    const auto upper = Uuid::parse ("0F8E2A4C-1B3D-4E5F-A617-28394A5B6C7D");
    const auto mixed = Uuid::parse ("0f8E2a4C-1b3D-4e5F-a617-28394A5b6C7d");
    ASSERT_TRUE (lower.has_value());
    EXPECT_EQ (lower, upper);
    EXPECT_EQ (lower, mixed);
    EXPECT_EQ (lower->toString(), "0F8E2A4C-1B3D-4E5F-A617-28394A5B6C7D");
    // Equal values must hash equally, or unordered containers would miss one that was parsed from
    // the other spelling.
    EXPECT_EQ (std::hash<Uuid> {} (*lower), std::hash<Uuid> {} (*upper));
    EXPECT_TRUE (Uuid().isNil());
    EXPECT_EQ (Uuid().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST (UuidDecoding, RejectsAnythingButTheCanonicalForm)
{
    // Several rows are 36 characters long, the right length, so a length check alone would let
    // them through: a hyphen moved to the end, braces in place of digits, underscores for hyphens,
    // a space among the digits.
    for (const char* text : { "", "0f8e2a4c-1b3d-4e5f-a617-28394a5b6c7", "0f8e2a4c-1b3d-4e5f-a617-28394a5b6c7d0",
                              "0f8e2a4c1b3d-4e5f-a617-28394a5b6c7d0", "0f8e2a4c-1b3d-4e5f-a61728394a5b6c7d-",
                              "0g8e2a4c-1b3d-4e5f-a617-28394a5b6c7d", "{f8e2a4c-1b3d-4e5f-a617-28394a5b6c7}",
                              "0f8e2a4c_1b3d_4e5f_a617_28394a5b6c7d", "0f8e2a4c-1b3d-4e5f-a617-28394a5b 6c7" })
        EXPECT_FALSE (Uuid::parse (text).has_value()) << text;
}

TEST (UuidDecoding, CodesAsItsStringForm)
{
    // On success the outcome is the value encoded again, hence the upper case; on failure it is
    // the error kind, the coding path and the description.
    EXPECT_EQ (test::decodeOutcome<Uuid> ("\"0f8e2a4c-1b3d-4e5f-a617-28394a5b6c7d\""),
               "\"0F8E2A4C-1B3D-4E5F-A617-28394A5B6C7D\"");
    EXPECT_EQ (test::decodeOutcome<Uuid> ("\"0f8e2a4c\""),
               "dataCorrupted at <root>: Attempted to decode UUID from invalid UUID string.");
    EXPECT_EQ (test::decodeOutcome<std::vector<Uuid>> ("[7]"),
               "typeMismatch at [0]: Expected to decode String but found a number instead.");
}

} // namespace
} // namespace qv
