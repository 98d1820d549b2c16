/*
 * Checks the JSON record of a chain: what is written, what is read back, which older or damaged
 * records are accepted and how the rest fail. Tests start from one small valid record and add,
 * replace or remove a key, so each result can be traced to that key. Optional parts fall back
 * quietly, while a fault in the name, the items, the id or a layer fails the whole chain. A failed
 * read must leave the chain it was reading into as it was.
 */
#include "ChainTestSupport.h"

#include "platform/coding/JsonSchema.h"
#include "support/JsonEdits.h"
#include "support/JsonKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace qv {
namespace {

using test::keysOf;
using test::with;
using test::without;

// Letters are upper case because the tests compare these with toString() as text.
const std::string firstId = "11111111-2222-4333-8444-555555555555";
const std::string secondId = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
const std::string chainId = "0F0F0F0F-1E1E-4D2D-8C3C-4B4B4B4B4B4B";

// An enabled item with an empty renderer, told apart from others by its id alone.
Json itemRecord (const std::string& id)
{
    return { { "is_enabled", true }, { "renderer", { { "empty", Json::object() } } }, { "id", id } };
}

// Leaves out the feedback flag and the list after the feedback, so reading it unchanged also shows
// their defaults: off and empty.
Json chainRecord()
{
    return { { "video_effects", Json::array ({ itemRecord (secondId) }) }, { "name", "Stored" }, { "id", chainId } };
}

// The ids as text and in list order, so a legacy layer put in the wrong place makes the comparison
// fail.
std::vector<std::string> itemIds (const Chain& chain)
{
    std::vector<std::string> ids;
    for (const auto& item : chain.videoEffects().get())
        ids.push_back (item->id().toString());
    return ids;
}

//==============================================================================
TEST (ChainRecord, WritesItsFiveKeysInOrder)
{
    const auto chain = test::chainOf ({ test::samplerItem() });
    chain->setPostFeedback ({ test::samplerItem() });
    const auto record = toJson (*chain);
    // Both sides are vectors, so the order of the keys is checked along with their names.
    EXPECT_EQ (keysOf (record),
               (std::vector<std::string> { "is_feedback", "video_effects", "post_feedback", "name", "id" }));
    // No name was set, so the one taken from the first item is what gets written.
    EXPECT_EQ (record["name"], "Track Input Texture");
    EXPECT_EQ (record["id"], chain->id().toString());
    EXPECT_EQ (record["post_feedback"].size(), 1u);
}

TEST (ChainRecord, ReadsBackWhatItWrote)
{
    const auto chain = test::chainOf ({ test::samplerItem(), test::keptItem (RendererKind::gif) });
    chain->setPostFeedback ({ test::samplerItem() });
    chain->setFeedback (true);
    // Whether a chain runs is not part of its record: it is started here and must read back as
    // stopped.
    chain->resume();

    const auto read = fromJson<std::shared_ptr<Chain>> (toJson (*chain));
    // Renderers get new identities when read, so the items compare by their ids here.
    EXPECT_EQ (read->id(), chain->id());
    EXPECT_EQ (read->name().get(), chain->name().get());
    EXPECT_EQ (itemIds (*read), itemIds (*chain));
    EXPECT_TRUE (read->isFeedback().get());
    EXPECT_FALSE (read->isRunning());
    ASSERT_EQ (read->postFeedback().get().size(), 1u);
    EXPECT_EQ (read->postFeedback().get()[0]->id(), chain->postFeedback().get()[0]->id());
}

//==============================================================================
struct ReadCase
{
    const char* label;
    Json record;
    // The expected ids in order, with a legacy layer's item ahead of the stored ones.
    std::vector<std::string> items;
    bool feedback;
    std::size_t postItems;
};

TEST (ChainRecord, ReadsLegacyLayersAndFallsBackWhereTheRecordAllows)
{
    // A layer source names its kind as the key, and the item's record sits below that under "_0".
    const Json effectSource = { { "effect", { { "_0", itemRecord (firstId) } } } };
    // A legacy layer goes in front: the stored secondId with a layer of firstId reads as firstId,
    // secondId. A layer source wins over a plain layer even when its own kind is dropped, which
    // leaves secondId alone. A feedback flag or post-feedback list that cannot be read counts as
    // absent, so "yes" gives false and 7 gives no items.
    const ReadCase cases[] {
        { "plain", chainRecord(), { secondId }, false, 0 },
        { "layer before the items", with (chainRecord(), "layer", itemRecord (firstId)), { firstId, secondId }, false, 0 },
        { "item of a layer source first", with (chainRecord(), "layer_source", effectSource), { firstId, secondId },
          false, 0 },
        { "layer source of another kind is dropped", with (chainRecord(), "layer_source", { { "empty", Json::object() } }),
          { secondId }, false, 0 },
        { "layer ignored beside a layer source",
          with (with (chainRecord(), "layer_source", { { "empty", Json::object() } }), "layer", itemRecord (firstId)),
          { secondId }, false, 0 },
        { "feedback read", with (chainRecord(), "is_feedback", true), { secondId }, true, 0 },
        { "feedback of a wrong type", with (chainRecord(), "is_feedback", "yes"), { secondId }, false, 0 },
        { "post feedback read", with (chainRecord(), "post_feedback", Json::array ({ itemRecord (firstId) })),
          { secondId }, false, 1 },
        { "post feedback of a wrong type", with (chainRecord(), "post_feedback", 7), { secondId }, false, 0 },
        { "post feedback with a bad item", with (chainRecord(), "post_feedback", Json::array ({ 1 })), { secondId },
          false, 0 },
        { "unknown keys", with (chainRecord(), "colour", "red"), { secondId }, false, 0 },
    };
    for (const auto& each : cases)
    {
        // Catches whatever a fallback prints, so it does not clutter the test output; the text is
        // not checked here.
        testing::internal::CaptureStderr();
        const auto chain = fromJson<std::shared_ptr<Chain>> (each.record);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ (itemIds (*chain), each.items) << each.label;
        EXPECT_EQ (chain->isFeedback().get(), each.feedback) << each.label;
        EXPECT_EQ (chain->postFeedback().get().size(), each.postItems) << each.label;
        // Name and id must survive in each case, whatever was done to the other keys.
        EXPECT_EQ (chain->name().get(), "Stored") << each.label;
        EXPECT_EQ (chain->id().toString(), chainId) << each.label;
    }
}

TEST (ChainRecord, WithoutAnIdGetsAFreshOne)
{
    // The same record is read twice, so differing ids show that the id is made at reading time and
    // is no fixed default.
    const auto a = fromJson<std::shared_ptr<Chain>> (without (chainRecord(), "id"));
    const auto b = fromJson<std::shared_ptr<Chain>> (without (chainRecord(), "id"));
    EXPECT_NE (a->id(), b->id());
    EXPECT_FALSE (a->id().isNil());
}

TEST (ChainRecord, ALegacyLayerAloneBecomesTheOnlyItem)
{
    // The items key is present though empty, because a record without it is refused. The chain
    // ends up with one item, the layer.
    const Json record = { { "name", "Old" }, { "video_effects", Json::array() }, { "layer", itemRecord (firstId) } };
    const auto chain = fromJson<std::shared_ptr<Chain>> (record);
    EXPECT_EQ (itemIds (*chain), std::vector<std::string> { firstId });
    EXPECT_EQ (chain->name().get(), "Old");
}

//==============================================================================
TEST (ChainRecord, ABrokenRecordPrintsItsErrorAndFailsAsAChain)
{
    // Each record has one fault. The last layer source has two keys, where the accepted ones above
    // have a single one.
    const std::pair<const char*, Json> cases[] {
        { "no name", without (chainRecord(), "name") },
        { "name of a wrong type", with (chainRecord(), "name", 4) },
        { "no items", without (chainRecord(), "video_effects") },
        { "items of a wrong type", with (chainRecord(), "video_effects", "none") },
        { "a bad item", with (chainRecord(), "video_effects", Json::array ({ Json::object() })) },
        { "an id that is no UUID", with (chainRecord(), "id", "chain-1") },
        { "a bad layer", with (chainRecord(), "layer", Json::object()) },
        { "a bad layer source", with (chainRecord(), "layer_source", { { "isf", 1 }, { "empty", Json::object() } }) },
    };
    for (const auto& [label, record] : cases)
    {
        Chain chain;
        // A chain gets an id when built, so keeping this one shows that the failed read did not
        // assign the record's id.
        const auto before = chain.id();
        testing::internal::CaptureStderr();
        try
        {
            // Reads into an existing chain, which can still be inspected after the exception.
            JsonCoder<Chain>::decodeInto (chain, record, CodingPath());
            ADD_FAILURE() << label << " was read";
        }
        catch (const DecodingError& error)
        {
            // The outer error is the same for each fault, so the real cause has to be looked up
            // through underlying().
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch) << label;
            EXPECT_EQ (error.description(), "Wrong type for Chain") << label;
            EXPECT_NE (error.underlying(), nullptr) << label;
        }
        // One line: the chain's, or the item's whose read failed inside it.
        const auto printed = testing::internal::GetCapturedStderr();
        // Two lines would mean that the item and the chain both reported the same failure.
        EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 1) << label << ": " << printed;
        const bool itemFailed = printed.starts_with ("Video FX Error ");
        EXPECT_EQ (itemFailed || printed.starts_with ("Chain Load Error "), true) << label << ": " << printed;
        // Nothing of the partly read record reaches the chain.
        EXPECT_EQ (chain.id(), before) << label;
        // The default name and the empty list show that values read before the fault were held
        // back and not assigned one by one.
        EXPECT_EQ (chain.name().get(), "Chain") << label;
        EXPECT_TRUE (chain.videoEffects().get().empty()) << label;
    }
}

TEST (ChainRecord, AValueThatIsNoObjectFailsAsItIsWithoutALine)
{
    // Here the value has no keys to read at all, unlike the broken objects above.
    for (const Json& value : { Json (3), Json ("chain"), Json::array(), Json (nullptr) })
    {
        testing::internal::CaptureStderr();
        try
        {
            fromJson<std::shared_ptr<Chain>> (value);
            ADD_FAILURE() << value.dump() << " was read";
        }
        catch (const DecodingError& error)
        {
            // The original error passes through unwrapped, so its description is not the chain's
            // own.
            EXPECT_NE (error.description(), "Wrong type for Chain") << value.dump();
        }
        // Nothing may be printed, so a caller that tries a value to see whether it is a chain
        // causes no noise.
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "") << value.dump();
    }
}

} // namespace
} // namespace qv
