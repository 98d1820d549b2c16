/*
 * Checks how coding errors name the place in a document where they arose, and how they read as one
 * line. On decoding the path grows downwards, each child adding a key or an index. On encoding the
 * error starts with the innermost key and gains the enclosing ones as it travels out. Both are
 * printed by the same path format.
 */
#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST (DecodingError, PathPrintsKeysAndIndicesAsAReaderFindsThem)
{
    struct Row
    {
        std::vector<CodingKey> keys;
        const char* expected;
    };
    // A name after another element gets a dot, an index gets brackets and no dot, and an empty
    // path still prints something visible.
    const Row rows[] = {
        { {}, "<root>" },
        { { std::string ("tracks"), std::size_t (2), std::string ("fader") }, "tracks[2].fader" },
        { { std::size_t (0), std::string ("name") }, "[0].name" },
        { { std::string ("grid"), std::size_t (0), std::size_t (1) }, "grid[0][1]" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (formatCodingPath (row.keys), row.expected);
}

TEST (DecodingError, PathChildChainCopiesOutRootFirst)
{
    const CodingPath root;
    const auto tracks = root.child ("tracks");
    const auto second = tracks.child (std::size_t (2));
    const auto fader = second.child ("fader");

    EXPECT_EQ (fader.toString(), "tracks[2].fader");
    EXPECT_EQ (root.keys().size(), 0u);
    EXPECT_EQ (tracks.toString(), "tracks"); // a child leaves its parent unchanged
}

TEST (DecodingError, DescribeTellsTheWholeChain)
{
    const auto inner = std::make_shared<const DecodingError> (
        DecodingError::keyNotFound (CodingPath().child ("fader"), "min"));
    // The outer error shares ownership of the inner one, so the chain stays valid however long the
    // outer error is kept.
    const DecodingError outer (DecodingError::Kind::typeMismatch, { std::string ("fader") }, "Wrong type for MinMax", inner);

    EXPECT_STREQ (outer.what(), "Wrong type for MinMax");
    ASSERT_NE (outer.underlying(), nullptr);
    EXPECT_EQ (outer.underlying()->kind(), DecodingError::Kind::keyNotFound);
    // what() holds just the outer description; describe() adds kind and path and then follows the
    // underlying error.
    EXPECT_EQ (outer.describe(), "typeMismatch at fader: Wrong type for MinMax"
                                 " <- underlying: keyNotFound at fader: No value associated with key \"min\".");
}

TEST (EncodingError, GainsEachEnclosingKeyOnTheWayOut)
{
    const EncodingError inner ("Unable to encode Float.nan directly in JSON.", { std::string ("max") });
    // within puts its key in front: "max" becomes "[1].max" and then "steps[1].max", so the calls
    // must run from the inside out.
    const auto outer = inner.within (std::size_t (1)).within (std::string ("steps"));

    EXPECT_EQ (formatCodingPath (outer.codingPath()), "steps[1].max");
    EXPECT_EQ (outer.describe(), "invalidValue at steps[1].max: Unable to encode Float.nan directly in JSON.");
}

} // namespace
} // namespace qv
