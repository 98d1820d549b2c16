/*
 * Checks the chain as an object: its name, identity, copying, equality, modulation flags, running
 * state and transfer text. Chains are built from sampler items and items of a chosen renderer
 * kind, then changed through their setters and compared by pointer, by id or by value. Two lists
 * run through most tests, the items and those after the feedback, and several operations treat
 * them differently: new ids, equality and clearing concern the first list, while modulation use
 * takes in both.
 */
#include "ChainTestSupport.h"

#include "render/mix/ISFMixer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "support/RenderQueue.h"
#include "values/ColorValue.h"
#include "values/FloatValue.h"
#include "values/Parameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qv {
namespace {

using test::chainOf;
using test::keptItem;
using test::samplerItem;

// The ids in list order, so comparing two results also compares the order. Items must not be null.
std::vector<Uuid> idsOf (const Chain::EffectList& items)
{
    std::vector<Uuid> ids;
    for (const auto& item : items)
        ids.push_back (item->id());
    return ids;
}

//==============================================================================
struct NamingCase
{
    const char* label;
    // A function rather than a list, so that a case's items are made when the case runs.
    std::function<Chain::EffectList()> items;
    std::string expected;
};

TEST (ChainModel, IsNamedAfterItsFirstItemOrAsAnEmptyBus)
{
    const NamingCase cases[] {
        { "no items", [] { return Chain::EffectList {}; }, "FX Bus" },
        { "GIF first", [] { return Chain::EffectList { keptItem (RendererKind::gif), samplerItem() }; }, "GIF" },
        { "sampler first", [] { return Chain::EffectList { samplerItem(), keptItem (RendererKind::gif) }; },
          "Track Input Texture" },
        { "named video", [] { return Chain::EffectList { keptItem (RendererKind::externalVideo, { { "name", "Clip" } }) }; },
          "Clip" },
    };
    for (const auto& each : cases)
        EXPECT_EQ (chainOf (each.items())->name().get(), each.expected) << each.label;

    // A chain built without a list is called "Chain", while one given an empty list is called "FX
    // Bus".
    EXPECT_EQ (Chain().name().get(), "Chain");
    EXPECT_TRUE (Chain().videoEffects().get().empty());
}

TEST (ChainModel, StartsStoppedWithoutFeedbackAndWithItsOwnId)
{
    // Both chains share this item, so the differing ids below belong to the chains themselves.
    const auto item = samplerItem();
    const Chain a ({ item });
    const Chain b ({ item });
    EXPECT_FALSE (a.isFeedback().get());
    EXPECT_FALSE (a.isRunning());
    EXPECT_TRUE (a.postFeedback().get().empty());
    EXPECT_NE (a.id(), b.id());
    // The list is stored as given: the very item, untouched.
    ASSERT_EQ (a.videoEffects().get().size(), 1u);
    // Compares pointers, not contents.
    EXPECT_EQ (a.videoEffects().get().front(), item);
}

//==============================================================================
TEST (ChainModel, DuplicateGivesNewIdsToTheChainAndItsItemsButNotToThoseAfterTheFeedback)
{
    const auto chain = chainOf ({ keptItem (RendererKind::gif), samplerItem() });
    chain->setPostFeedback ({ samplerItem() });
    chain->setFeedback (true);
    chain->setName ("Night");
    // Started on purpose: the copy must come out stopped even though its source runs.
    chain->resume();

    const auto copy = chain->duplicate();
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->id(), chain->id());
    EXPECT_EQ (copy->name().get(), "Night");
    EXPECT_TRUE (copy->isFeedback().get());
    EXPECT_FALSE (copy->isRunning());

    const auto& items = copy->videoEffects().get();
    ASSERT_EQ (items.size(), 2u);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        // The pointers differ, so a change to a copied item cannot reach the original; the next
        // line checks the ids separately.
        EXPECT_NE (items[i], chain->videoEffects().get()[i]) << "a copy shares no item";
        EXPECT_NE (items[i]->id(), chain->videoEffects().get()[i]->id());
    }
    EXPECT_EQ (items[0]->renderer().get().kind(), RendererKind::gif);
    EXPECT_EQ (items[1]->renderer().get().kind(), RendererKind::textureSampler);

    ASSERT_EQ (copy->postFeedback().get().size(), 1u);
    // These items are new objects too, yet they keep their ids, unlike the items before the
    // feedback.
    EXPECT_NE (copy->postFeedback().get()[0], chain->postFeedback().get()[0]);
    EXPECT_EQ (copy->postFeedback().get()[0]->id(), chain->postFeedback().get()[0]->id());
}

TEST (ChainModel, DuplicateOfAChainThatCannotBeWrittenIsNone)
{
    // A null item has no record.
    const auto chain = chainOf ({ samplerItem(), nullptr });
    // The failure comes back as a null pointer and not as an exception, so callers must check the
    // result.
    EXPECT_EQ (chain->duplicate(), nullptr);
}

TEST (ChainModel, RegeneratingIdentifiersKeepsThePostFeedbackIds)
{
    const auto chain = chainOf ({ samplerItem(), samplerItem() });
    chain->setPostFeedback ({ samplerItem() });
    // The ids are taken beforehand because the call changes the chain in place.
    const auto oldId = chain->id();
    const auto oldItems = idsOf (chain->videoEffects().get());
    const auto oldPost = idsOf (chain->postFeedback().get());

    chain->regenerateIdentifiers();

    EXPECT_NE (chain->id(), oldId);
    const auto newItems = idsOf (chain->videoEffects().get());
    for (std::size_t i = 0; i < newItems.size(); ++i)
        EXPECT_NE (newItems[i], oldItems[i]);
    EXPECT_EQ (idsOf (chain->postFeedback().get()), oldPost);
}

//==============================================================================
TEST (ChainModel, EqualityFollowsIdItemsAndName)
{
    const auto first = samplerItem();
    const auto second = keptItem (RendererKind::gif);
    const auto base = chainOf ({ first, second });

    // Gives a chain the base's id and name, so that only the items passed in can make it differ.
    // The name is set after building, since a chain made from a list takes its name from the first
    // item.
    const auto twin = [&] (Chain::EffectList items) {
        auto chain = chainOf (std::move (items));
        chain->setId (base->id());
        chain->setName (base->name().get());
        return chain;
    };

    const auto same = twin ({ first, second });
    EXPECT_TRUE (*same == *base);
    // Equal chains must hash alike, or hashed containers would not find them.
    EXPECT_EQ (same->hashValue(), base->hashValue());

    // Neither the feedback flag nor the items after it take part.
    same->setFeedback (true);
    same->setPostFeedback ({ samplerItem() });
    EXPECT_TRUE (*same == *base);

    struct Case
    {
        const char* label;
        std::function<std::shared_ptr<Chain>()> make;
    };
    // Each case departs from the base in one respect. Swapping the same two items is enough, so
    // order counts, and so does a new item of another identity in second place.
    const Case different[] {
        { "renamed", [&] { auto c = twin ({ first, second }); c->setName ("Other"); return c; } },
        { "other id", [&] { auto c = twin ({ first, second }); c->setId (Uuid::random()); return c; } },
        { "one item fewer", [&] { return twin ({ first }); } },
        { "items swapped", [&] { return twin ({ second, first }); } },
        { "another item", [&] { return twin ({ first, samplerItem() }); } },
    };
    for (const auto& each : different)
    {
        const auto other = each.make();
        EXPECT_FALSE (*other == *base) << each.label;
        // A hash may collide in general; asking for a difference here shows that id, name, items
        // and their order all enter it.
        EXPECT_NE (other->hashValue(), base->hashValue()) << each.label;
    }
}

//==============================================================================
TEST (ChainModel, ModUsageUnitesItemsAndPostFeedbackWithTheChainsOwnFeedbackFlag)
{
    const auto mixed = samplerItem();
    // The first source sits on an item's own mixer, the simplest place a mapping can be.
    mixed->mixer().dryWet().setMap (ParameterSourceData (ParameterSource::mod2, 0));

    auto hue = ColorValue::make (1.0f, 0.0f, 0.0f);
    // Mapped on one component of a colour, which is itself a parameter's value, so the search must
    // go inside the colour to find it.
    hue->s().setMap (ParameterSourceData (ParameterSource::color, 0));
    auto amount = std::make_shared<FloatValue> (0.5f);
    // Global channels count from zero and the flags from one: channel 3 sets global4, and channel
    // 7 below sets global8.
    amount->setMap (ParameterSourceData (ParameterSource::global, 3));
    auto scene = std::make_shared<ISFSceneWrapper> (std::string ("Transform"));
    scene->setParameters ({ std::make_shared<Parameter> ("colour", ParameterType::color, hue),
                            std::make_shared<Parameter> ("amount", ParameterType::float_, amount) });
    const auto shader = std::make_shared<VideoEffect> (ISFRenderWrapper::isf (scene));

    const auto afterFeedback = samplerItem();
    afterFeedback->mixer().dryWet().setMap (ParameterSourceData (ParameterSource::global, 7));

    const auto chain = chainOf ({ mixed, shader });
    chain->setPostFeedback ({ afterFeedback });

    TrackMods expected;
    expected.mod2 = true;
    expected.color = true;
    expected.global4 = true;
    expected.global8 = true;
    // The feedback flag is still off although an item stands after the feedback: its presence
    // alone does not set it.
    EXPECT_EQ (chain->modUsage(), expected);

    chain->setFeedback (true);
    expected.feedback = true;
    EXPECT_EQ (chain->modUsage(), expected);

    // A mapping to an unknown global channel flags nothing.
    const auto stray = samplerItem();
    // Channel 7 gave global8, so 8 is one past it.
    stray->mixer().dryWet().setMap (ParameterSourceData (ParameterSource::global, 8));
    EXPECT_EQ (chainOf ({ stray })->modUsage(), TrackMods {});
    test::settle();
}

//==============================================================================
TEST (ChainModel, ResumeStartsOnceAndPauseStops)
{
    const auto chain = chainOf ({ keptItem (RendererKind::camera), keptItem (RendererKind::externalVideo) });
    chain->resume();
    EXPECT_TRUE (chain->isRunning());
    // A second resume must leave the chain running and not act as a toggle.
    chain->resume();
    EXPECT_TRUE (chain->isRunning());
    chain->pause();
    EXPECT_FALSE (chain->isRunning());
    chain->resume();
    EXPECT_TRUE (chain->isRunning());

    // Running is the chain's own state and needs no items.
    Chain empty;
    empty.resume();
    EXPECT_TRUE (empty.isRunning());
}

TEST (ChainModel, ClearEmptiesTheItemsButNotThoseAfterTheFeedback)
{
    const auto chain = chainOf ({ keptItem (RendererKind::externalVideo), samplerItem() });
    chain->setPostFeedback ({ samplerItem() });
    chain->resume();

    chain->clear();

    // Clearing swaps renderers: an item still in the list now has the empty one.
    for (const auto& item : chain->videoEffects().get())
        EXPECT_EQ (item->renderer().get().kind(), RendererKind::empty);
    EXPECT_EQ (chain->postFeedback().get()[0]->renderer().get().kind(), RendererKind::textureSampler);
    // Clearing does not pause the chain.
    EXPECT_TRUE (chain->isRunning());
}

//==============================================================================
TEST (ChainModel, TransferTextCarriesTheChainWithItsIds)
{
    const auto chain = chainOf ({ samplerItem(), keptItem (RendererKind::gif) });
    chain->setName ("Dragged");
    chain->setFeedback (true);

    const auto text = chain->transferText();
    // The text stays on one line, so it holds no indented JSON.
    EXPECT_EQ (text.find ('\n'), std::string::npos);

    const auto dropped = Chain::fromTransferText (text);
    // Unlike duplicate(), the transfer keeps the ids of the chain and its items, so the dropped
    // chain can be recognised as the dragged one.
    EXPECT_EQ (dropped->id(), chain->id());
    EXPECT_EQ (dropped->name().get(), "Dragged");
    EXPECT_TRUE (dropped->isFeedback().get());
    EXPECT_EQ (idsOf (dropped->videoEffects().get()), idsOf (chain->videoEffects().get()));

    // Text that is cut short and valid JSON of the wrong type fail with the same error type, so a
    // caller needs one handler.
    EXPECT_THROW (Chain::fromTransferText ("{\"name\": 3"), DecodingError);
    EXPECT_THROW (Chain::fromTransferText ("[]"), DecodingError);
}

} // namespace
} // namespace qv
