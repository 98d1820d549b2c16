// Chain items read from pasted text: records and arrays, new ids at every level, and text that
// is refused whole.
#include "DragTestSupport.h"

#include "platform/coding/JsonCoder.h"
#include "project/PastedEffects.h"

#include <gtest/gtest.h>

#include <set>

namespace qv::test {
namespace {

// An item wrapping an item wrapping an empty item.
std::shared_ptr<VideoEffect> nested()
{
    // Built from the inside out, since each wrapper needs the item it wraps.
    auto inner = std::make_shared<VideoEffect>();
    auto middle = std::make_shared<VideoEffect> (ISFRenderWrapper::effect (inner));
    return std::make_shared<VideoEffect> (ISFRenderWrapper::effect (middle));
}

// Lists the outermost id first, then follows the nested items until one wraps nothing. For
// nested() that makes three ids.
std::vector<Uuid> idsOf (const VideoEffect& item)
{
    std::vector<Uuid> ids;
    for (const VideoEffect* each = &item; each != nullptr; each = each->renderer().get().nestedEffect())
        ids.push_back (each->id());
    return ids;
}

// Pasting the same text twice must not give two items with one id, so wrapped items need new ids
// as well as the outer one.
TEST (PastedEffects, EveryPastedItemAndEveryItemInsideItGetsANewId)
{
    const auto original = nested();
    const auto pasted = PastedEffects::read (original->transferText());
    ASSERT_TRUE (pasted.has_value()) << pasted.error();
    ASSERT_EQ (pasted->size(), 1u);
    const auto before = idsOf (*original);
    const auto after = idsOf (*pasted->front());
    // Three ids show that the nesting survived the round trip; without this check a lost inner
    // item would go unnoticed.
    ASSERT_EQ (after.size(), 3u);
    for (const auto& id : after)
        EXPECT_EQ (std::count (before.begin(), before.end(), id), 0);
    // A set drops duplicates, so a size of 3 means that the new ids also differ from one another.
    EXPECT_EQ (std::set<Uuid> (after.begin(), after.end()).size(), 3u);
}

TEST (PastedEffects, AnArrayPastesItsItemsInOrder)
{
    Letters letters;
    Json array = Json::array();
    for (const char letter : std::string ("abc"))
    {
        // Folds only b. The pasted items have new ids, so this flag is what shows that the second
        // record became the second item.
        letters[letter]->setFolded (letter == 'b');
        array.push_back (toJson (*letters[letter]));
    }
    const auto pasted = PastedEffects::read (array.dump());
    ASSERT_TRUE (pasted.has_value()) << pasted.error();
    ASSERT_EQ (pasted->size(), 3u);
    EXPECT_TRUE ((*pasted)[1]->isFolded().get());
    EXPECT_FALSE ((*pasted)[0]->isFolded().get());
    for (const auto& item : *pasted)
        for (const char letter : std::string ("abc"))
            EXPECT_NE (item->id(), letters[letter]->id());
}

// One bad element refuses the whole text: the caller gets an error message and no partial list.
TEST (PastedEffects, TextThatIsNoItemIsRefusedWhole)
{
    const auto good = toJson (*std::make_shared<VideoEffect>());
    Json tooMany = Json::array();
    // The `<=` makes this one item longer than the limit. Each record is good by itself, so only
    // the count can be the reason to refuse.
    for (std::size_t i = 0; i <= PastedEffects::maxItems; ++i)
        tooMany.push_back (good);
    // The good record comes first, so the reader has already accepted an item when it meets a
    // renderer that is a number.
    Json oneBad = Json::array ({ good, Json::object ({ { "renderer", 3 } }) });
    for (const std::string& text : { std::string ("plain words"), std::string ("{}"), std::string (100000, '['), tooMany.dump(), oneBad.dump() })
    {
        ::testing::internal::CaptureStderr();
        const auto pasted = PastedEffects::read (text);
        ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE (pasted.has_value()) << text.substr (0, 60);
        EXPECT_FALSE (pasted.error().empty());
    }
}

} // namespace
} // namespace qv::test
