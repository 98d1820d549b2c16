// The text a drag carries and the slot that binds a drag to its source.
#include "DragTestSupport.h"

#include "platform/coding/Json.h"
#include "project/DragSlot.h"
#include "project/DragTransfer.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Reads the same text in two ways: as a ticket, which must come back equal in kind, id and
// session, and as plain JSON, whose record must describe the dragged object. The item and the
// chain each go through both.
TEST (DragTransfer, TheTextCarriesTheTicketAndTheRecord)
{
    const auto item = std::make_shared<VideoEffect>();
    const DragTicket ticket { DragKind::chainItem, item->id(), Uuid::random() };
    const auto text = dragTransferText (ticket, *item);
    EXPECT_EQ (readDragTicket (text), ticket);
    const auto json = parseJson (text);
    EXPECT_EQ (json["kind"], "chain_item");
    EXPECT_EQ (json["record"]["id"], item->id().toString());

    const auto chain = namedChain ("Dragged");
    const DragTicket chainTicket { DragKind::chain, chain->id(), Uuid::random() };
    const auto chainText = dragTransferText (chainTicket, *chain);
    EXPECT_EQ (readDragTicket (chainText), chainTicket);
    EXPECT_EQ (parseJson (chainText)["record"]["name"], "Dragged");
}

// Each text fails at a different point: not JSON, JSON without the fields, ids that are not well
// formed, a kind other than the draggable ones, a missing record. None may throw; each gives
// nullopt.
TEST (DragTransfer, OtherTextIsNoTicket)
{
    // The brackets balance, so only the nesting of 5000 levels sets this text apart from an
    // ordinary array.
    const std::string deep = std::string (5000, '[') + std::string (5000, ']');
    for (const std::string& text : std::initializer_list<std::string> { "", "plain words", "{}", "[1, 2]", R"({"kind": "chain", "id": "x", "session": "y", "record": {}})",
                                    R"({"kind": "track", "id": "5A0B3F4E-2D1C-4B8A-9E7F-6C5D4B3A2F10", "session": "5A0B3F4E-2D1C-4B8A-9E7F-6C5D4B3A2F10", "record": {}})",
                                    R"({"kind": "chain", "id": "5A0B3F4E-2D1C-4B8A-9E7F-6C5D4B3A2F10", "session": "5A0B3F4E-2D1C-4B8A-9E7F-6C5D4B3A2F10"})",
                                    deep })
        EXPECT_EQ (readDragTicket (text), std::nullopt) << text.substr (0, 80);
}

// A ticket is good only for the latest drag begun on the slot, until that drag ends or its object
// dies.
TEST (DragSlot, HandsItsObjectOnlyToItsOwnDragWhileTheObjectLives)
{
    DragSlot<VideoEffect> slot (DragKind::chainItem);
    auto item = std::make_shared<VideoEffect>();
    const auto first = slot.begin (item);
    EXPECT_EQ (slot.draggedFor (first), item);
    EXPECT_EQ (slot.current(), item);

    // Beginning again replaces the session, so the first ticket stops working even though the item
    // is the same.
    const auto second = slot.begin (item);
    EXPECT_NE (first.session, second.session) << "each drag is a session of its own";
    EXPECT_EQ (slot.draggedFor (first), nullptr) << "an earlier drag of the same item";
    EXPECT_EQ (slot.draggedFor (second), item);

    // Drops the only strong reference left in the test. Had the slot kept one of its own, the item
    // would still be returned.
    item.reset();
    EXPECT_EQ (slot.draggedFor (second), nullptr) << "the object is held weakly";

    auto other = std::make_shared<VideoEffect>();
    const auto third = slot.begin (other);
    // `other` is still alive here, so the null results come from ending the drag and not from an
    // expired object.
    slot.end();
    EXPECT_EQ (slot.draggedFor (third), nullptr);
    EXPECT_EQ (slot.current(), nullptr);
}

} // namespace
} // namespace qv::test
