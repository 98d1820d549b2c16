// Drops of chain items on a track's four effect lists: which lists each drop leaves, the
// switches it turns on, the drops it refuses, and the active chain afterwards.
#include "DragTestSupport.h"

#include "project/DragSlot.h"
#include "project/TrackVideoEffectDragDelegate.h"
#include "values/BoolValue.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv::test {
namespace {

using List = DragEffectPosition::List;

// The four lists of a track, each written as letters.
struct Lists
{
    // The order is chain, post, locked, pre, and the defaults let a case leave out the trailing
    // ones: { "ab", "", "x" } has an empty post-feedback and an empty pre list.
    std::string chain {}, post {}, locked {}, pre {};
    bool operator== (const Lists&) const = default;
};

// GoogleTest finds this function by the argument's namespace and uses it when a comparison fails,
// so that a failure shows the four lists by name and not as raw bytes.
void PrintTo (const Lists& lists, std::ostream* out)
{
    *out << "{chain " << lists.chain << ", post " << lists.post << ", locked " << lists.locked << ", pre " << lists.pre << "}";
}

// A track with one chain over the given lists, and the drag slot its editor shares.
struct EffectDrops
{
    // Builds the real lists from the letters. Both switches are turned off at the end, so that a
    // test which finds one on knows that the drop did it.
    explicit EffectDrops (const Lists& lists)
    {
        auto chain = std::make_shared<Chain> (letters.list (lists.chain));
        chain->setPostFeedback (letters.list (lists.post));
        track = Track::make ({ chain }, false);
        track->setLockedEffects (letters.list (lists.locked));
        track->setLockedPreEffects (letters.list (lists.pre));
        track->isPostFXEnabled().setIsOn (false);
        track->isPreFXEnabled().setIsOn (false);
        settle();
    }

    // Reads the first chain whichever chain is shown for editing, so it still reports the chain's
    // lists when the track's shown index points elsewhere.
    Lists lists() const
    {
        const auto chain = track->modules().get()[0];
        return { letters.spell (chain->videoEffects().get()), letters.spell (chain->postFeedback().get()),
                 letters.spell (track->lockedEffects().get()), letters.spell (track->lockedPreEffects().get()) };
    }

    // A drag of the letter's item that enters the row of the target letter, or the fixed place.
    bool drop (char dragged, std::optional<char> target, std::optional<DragEffectPosition> fixed = std::nullopt)
    {
        // The drag begins on the fixture's slot, which the delegate also gets, so the ticket is
        // the current one. A case gives either a target letter or a fixed place; without a letter
        // the row's item is null.
        const auto ticket = slot->begin (letters[dragged]);
        TrackVideoEffectDragDelegate delegate (track, fixed, target ? letters[*target] : nullptr, slot);
        return delegate.applyDrop (ticket);
    }

    Letters letters;
    std::shared_ptr<Track> track;
    std::shared_ptr<DragSlot<VideoEffect>> slot = std::make_shared<DragSlot<VideoEffect>> (DragKind::chainItem);
};

// Within one list the direction decides: a over c in "abcd" goes after it, giving "bcad", while d
// over b goes before it, giving "adbc". Coming from another list the item goes after the target,
// so b dropped on x in "xy" gives "xby". A fixed place ignores rows and uses the start or the end
// of its list.
TEST (EffectDrop, MovesTheDraggedItemToTheTargetsPlace)
{
    const struct
    {
        const char* what;
        Lists before;
        char dragged;
        std::optional<char> target;
        std::optional<DragEffectPosition> fixed;
        // All four lists are compared, so an item left behind in its source or inserted twice
        // would fail the case as surely as a wrong place.
        Lists after;
    } cases[] = {
        { "item 0 over item 2 of its list goes after it", { "abcd" }, 'a', 'c', {}, { "bcad" } },
        { "item 3 over item 1 goes before it", { "abcd" }, 'd', 'b', {}, { "adbc" } },
        { "neighbours swap towards the end", { "ab" }, 'a', 'b', {}, { "ba" } },
        { "neighbours swap towards the start", { "ab" }, 'b', 'a', {}, { "ba" } },
        { "over a locked row: inserted after it, gone from the chain", { "abc", "", "xy" }, 'a', 'y', {}, { "bc", "", "xya" } },
        { "over the first locked row", { "abc", "", "xy" }, 'b', 'x', {}, { "ac", "", "xby" } },
        { "on the pre row's card: at its end", { "ab", "", "", "p" }, 'b', {}, DragEffectPosition::last (List::trackPreLocked), { "a", "", "", "pb" } },
        { "on the empty post-feedback end zone: its only entry", { "ab" }, 'a', {}, DragEffectPosition::last (List::chainPostFeedback), { "b", "a" } },
        { "from after the feedback back into the chain", { "ab", "cd" }, 'd', 'a', {}, { "adb", "c" } },
        { "from the locked post to the locked pre row", { "", "", "xy", "p" }, 'x', 'p', {}, { "", "", "y", "px" } },
        { "a locked item on its own row's card: to the end", { "", "", "xyz" }, 'x', {}, DragEffectPosition::last (List::trackLocked), { "", "", "yzx" } },
        { "at a list's start", { "ab", "", "xy" }, 'a', {}, DragEffectPosition::first (List::trackLocked), { "b", "", "axy" } },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        // A new track for each case, since a successful drop changes the lists the next one would
        // start from.
        EffectDrops drops (each.before);
        EXPECT_TRUE (drops.drop (each.dragged, each.target, each.fixed));
        EXPECT_EQ (drops.lists(), each.after);
    }
}

// Each locked list has its own switch: the locked list belongs to isPostFXEnabled() and the locked
// pre list to isPreFXEnabled(). A drop must turn on the one for the list that gained the item and
// leave the other off.
TEST (EffectDrop, ALockedListThatGainsAnItemSwitchesOn)
{
    EffectDrops post ({ "ab", "", "x" });
    post.drop ('a', 'x');
    EXPECT_TRUE (post.track->isPostFXEnabled().isOn());
    EXPECT_FALSE (post.track->isPreFXEnabled().isOn());

    // The pre list starts empty here, so there is no row to aim at and the drop uses the fixed
    // place at its end.
    EffectDrops pre ({ "ab" });
    pre.drop ('b', {}, DragEffectPosition::last (List::trackPreLocked));
    EXPECT_TRUE (pre.track->isPreFXEnabled().isOn());
    EXPECT_FALSE (pre.track->isPostFXEnabled().isOn());
}

// However a drop fails, applyDrop() returns false, writes the same single line and leaves the
// lists as it found them. The cases fail in turn on the target, the dragged item, the ticket and
// the track itself.
TEST (EffectDrop, RefusedDropsChangeNothingAndSaySo)
{
    const Lists start { "abc", "", "x" };
    const struct
    {
        const char* what;
        std::function<bool (EffectDrops&)> drop;
    } cases[] = {
        { "over the dragged item's own row", [] (EffectDrops& d) { return d.drop ('b', 'b'); } },
        { "over a row no list holds", [] (EffectDrops& d) { return d.drop ('a', 'q'); } },
        { "of an item no list holds", [] (EffectDrops& d) { return d.drop ('q', 'a'); } },
        { "with nothing dragged", [] (EffectDrops& d) {
              TrackVideoEffectDragDelegate delegate (d.track, {}, d.letters['a'], d.slot);
              return delegate.applyDrop (std::nullopt);
          } },
        { "of a drag that has ended", [] (EffectDrops& d) {
              const auto ticket = d.slot->begin (d.letters['a']);
              // Ending the drag invalidates the ticket taken from it, although the item is still
              // alive and still in its list.
              d.slot->end();
              return TrackVideoEffectDragDelegate (d.track, {}, d.letters['c'], d.slot).applyDrop (ticket);
          } },
        { "of another session's drag of the same item", [] (EffectDrops& d) {
              auto ticket = d.slot->begin (d.letters['a']);
              ticket.session = Uuid::random();
              return TrackVideoEffectDragDelegate (d.track, {}, d.letters['c'], d.slot).applyDrop (ticket);
          } },
        { "of a drag of a chain with the item's id", [] (EffectDrops& d) {
              auto ticket = d.slot->begin (d.letters['a']);
              // The id and the session are those of the real drag, so only the comparison of the
              // kind can refuse this ticket.
              ticket.kind = DragKind::chain;
              return TrackVideoEffectDragDelegate (d.track, {}, d.letters['c'], d.slot).applyDrop (ticket);
          } },
        { "of an item removed from its list during the drag", [] (EffectDrops& d) {
              const auto ticket = d.slot->begin (d.letters['a']);
              // Takes a out of the chain after the drag has begun. The ticket is still valid and
              // the target still exists, so the drop must notice that the source list no longer
              // has the item before it inserts anything.
              d.track->modules().get()[0]->setVideoEffects (d.letters.list ("bc"));
              return TrackVideoEffectDragDelegate (d.track, DragEffectPosition::last (List::trackLocked), {}, d.slot).applyDrop (ticket);
          } },
        { "on a row whose item has gone", [] (EffectDrops& d) {
              const auto ticket = d.slot->begin (d.letters['a']);
              std::weak_ptr<VideoEffect> gone;
              {
                  // The only strong reference ends with this block, so `gone` has expired by the
                  // time the delegate uses it as its row.
                  const auto passing = std::make_shared<VideoEffect>();
                  gone = passing;
              }
              return TrackVideoEffectDragDelegate (d.track, {}, gone, d.slot).applyDrop (ticket);
          } },
        { "after the track has gone", [] (EffectDrops& d) {
              const auto ticket = d.slot->begin (d.letters['a']);
              // An empty weak pointer behaves like one whose track has been destroyed: locking it
              // gives null.
              TrackVideoEffectDragDelegate delegate (std::weak_ptr<Track> {}, {}, d.letters['c'], d.slot);
              return delegate.applyDrop (ticket);
          } },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        EffectDrops drops (start);
        const auto before = drops.lists();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (each.drop (drops));
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), "Failed Effect Drop\n");
        // This case changes the chain itself before the drop, so it is compared with its own
        // result. It is recognised by its text, which must stay equal to the one in the table.
        if (std::string (each.what) != "of an item removed from its list during the drag")
            EXPECT_EQ (drops.lists(), before);
        else
            EXPECT_EQ (drops.lists(), (Lists { "bc", "", "x" })) << "nothing is inserted that left its source";
        EXPECT_FALSE (drops.track->isPostFXEnabled().isOn() && before.locked.empty());
    }
}

// The chain's two lists are reached through the shown chain, the locked lists through the track.
// Without a shown chain a drop works only when both its source and its target are locked lists.
TEST (EffectDrop, WithoutAShownChainOnlyTheLockedListsTakeDrops)
{
    EffectDrops drops ({ "ab", "", "x", "p" });
    // The track has one chain, so index 3 names none.
    drops.track->setSelectedChainIndex (3);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (drops.drop ('a', 'x')) << "the chain's items cannot be found";
    // The source x can be found here, but the target list cannot. The item must not be taken out
    // before that is known, or it would be lost.
    EXPECT_FALSE (drops.drop ('x', {}, DragEffectPosition::last (List::chainPostFeedback))) << "nor reached";
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "Failed Effect Drop\nFailed Effect Drop\n");
    EXPECT_EQ (drops.lists(), (Lists { "ab", "", "x", "p" })) << "nothing was lost on the way";

    // Both ends are locked lists, so the move goes through while no chain is shown: x lands after
    // p, giving "px".
    EXPECT_TRUE (drops.drop ('x', 'p'));
    EXPECT_EQ (drops.lists(), (Lists { "ab", "", "", "px" }));
}

// Each list has an item whose index is known, such as b at 1 in the chain's effects, so the lookup
// must return both the right list and the right index. An item in none of the four gives nullopt.
TEST (EffectDrop, TheLookupFindsTheItemObjectInListOrder)
{
    EffectDrops drops ({ "ab", "c", "d", "e" });
    TrackVideoEffectDragDelegate delegate (drops.track, {}, {}, drops.slot);
    EXPECT_EQ (delegate.findPosition (*drops.letters['b']), DragEffectPosition::at (List::chainEffects, 1));
    EXPECT_EQ (delegate.findPosition (*drops.letters['c']), DragEffectPosition::at (List::chainPostFeedback, 0));
    EXPECT_EQ (delegate.findPosition (*drops.letters['d']), DragEffectPosition::at (List::trackLocked, 0));
    EXPECT_EQ (delegate.findPosition (*drops.letters['e']), DragEffectPosition::at (List::trackPreLocked, 0));
    EXPECT_EQ (delegate.findPosition (*drops.letters['z']), std::nullopt);
}

// The item leaves a locked list for a chain that is shown but not playing. Its source was running,
// and the drop has to stop it.
TEST (EffectDrop, AnItemDroppedIntoAHiddenChainStopsItsSource)
{
    EffectDrops drops ({ "a", "", "" });
    const auto [live, source] = liveItem();
    // Registers the live item under x, so that drop() can drag it and spell() can write it.
    drops.letters.items['x'] = live;
    drops.track->setLockedEffects ({ live });
    // A second chain is shown for editing while the first one plays.
    const auto shown = std::make_shared<Chain> (drops.letters.list ("b"));
    drops.track->addChain (shown, false);
    // Changes only which chain is shown. The playing index is left alone, so the first chain goes
    // on playing.
    drops.track->setSelectedChainIndex (1);
    settle();
    // Starts the source by hand, so that the false expected later cannot be just the flag's
    // initial value.
    onRenderQueue ([&source] { source->resume(); });

    EXPECT_TRUE (drops.drop ('x', 'b'));
    settle();
    EXPECT_EQ (drops.letters.spell (shown->videoEffects().get()), "bx");
    EXPECT_FALSE (source->running) << "a chain that does not play keeps its sources stopped";
    EXPECT_EQ (drops.track->activeModule(), drops.track->modules().get()[0]) << "the playing chain stays the playing one";
}

// insertionIndex() is where a new item goes and never exceeds the count: Index 1 of 4 gives 2,
// just after the item, and Index 9 of 3 is held at 3. itemIndex() is the item's own place: Last
// gives the count itself, one past the end, and Index 9 of 3 stays 9. In an empty list both are 0.
TEST (DragPosition, ResolvesPlacesToIndices)
{
    const struct
    {
        DragEffectPosition::Pos pos;
        std::size_t count;
        std::size_t insertion;
        std::size_t item;
    } cases[] = {
        { DragEffectPosition::First {}, 4, 0, 0 },
        { DragEffectPosition::Last {}, 4, 4, 4 },
        { DragEffectPosition::Index { 1 }, 4, 2, 1 },
        { DragEffectPosition::Index { 3 }, 4, 4, 3 },
        { DragEffectPosition::Index { 2 }, 0, 0, 0 },
        { DragEffectPosition::Last {}, 0, 0, 0 },
        { DragEffectPosition::Index { 9 }, 3, 3, 9 },
    };
    for (const auto& each : cases)
    {
        const DragEffectPosition position { List::trackLocked, each.pos };
        EXPECT_EQ (position.insertionIndex (each.count), each.insertion);
        EXPECT_EQ (position.itemIndex (each.count), each.item);
    }
}

} // namespace
} // namespace qv::test
