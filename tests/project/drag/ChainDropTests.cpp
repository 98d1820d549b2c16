// Drops of chains on the rows of a track's chain list: reordering within a track, moving between
// tracks, the drops refused, the notifications and the selections afterwards.
#include "DragTestSupport.h"

#include "platform/dispatch/NotificationCenter.h"
#include "project/DragChainDelegate.h"
#include "project/Project.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A project of two tracks, "abc" and "xy", each chain named by its letter, and the chain list's
// drag slot.
struct ChainDrops
{
    // The tracks are set and settled before the project is attached to the centre. The tests
    // expect exact ping counts, such as 1 for a move within a track, so the setup must not add any
    // of its own.
    ChainDrops()
    {
        project->setTracks ({ Track::make (chainsOf ("abc"), false), Track::make (chainsOf ("xy"), false) });
        settle();
        project->attachNotifications (centre);
    }

    // Fills `named` as a side effect, which is how drop() later finds a chain by its letter. A
    // letter used twice would replace the earlier entry, so the letters must differ across both
    // tracks.
    Track::ChainList chainsOf (const std::string& letters)
    {
        Track::ChainList made;
        for (const char letter : letters)
        {
            auto chain = namedChain (std::string (1, letter));
            named[letter] = chain;
            made.push_back (chain);
        }
        return made;
    }

    // Each chain's name is one letter, so a letter's place in the result is its chain's index:
    // "bca" means that chain a is now at index 2.
    std::string spell (int track) const
    {
        std::string letters;
        for (const auto& chain : project->tracks().get()[static_cast<std::size_t> (track)]->modules().get())
            letters += chain->name().get();
        return letters;
    }

    // The index must be 0 or 1. Although the method is const, the track it returns can be changed,
    // since only the pointers are reached through the const fixture.
    Track& track (int index) const { return *project->tracks().get()[static_cast<std::size_t> (index)]; }

    // Begins a drag on the shared slot and hands its ticket to a delegate made for the target row.
    // The delegate must get the same slot, because the slot is what turns the ticket back into a
    // chain. Both letters must already be in `named`, as operator[] would add a null chain for an
    // unknown one.
    bool drop (char dragged, char row)
    {
        const auto ticket = slot->begin (named[dragged]);
        return DragChainDelegate (named[row], slot, project).dropEntered (ticket);
    }

    std::shared_ptr<Project> project = Project::make();
    std::map<char, std::shared_ptr<Chain>> named;
    std::shared_ptr<DragSlot<Chain>> slot = std::make_shared<DragSlot<Chain>> (DragKind::chain);
    std::shared_ptr<NotificationCenter> centre = std::make_shared<NotificationCenter>();
    // Declared before the token, as is the centre: members are initialised in order, and the
    // token's initialiser calls the centre and captures `this` to count here.
    int pings = 0;
    NotificationCenter::Token token = centre->addObserver (notifications::pingMIDIUpdate, [this] (const std::any&) { ++pings; });
};

// Within a track the side depends on the direction: dragging a onto c in "abc" lands after c and
// gives "bca", while c onto a lands before a and gives "cab". Between tracks the chain takes the
// row's own index: y onto b, which is at index 1, gives "aybc" and leaves "x".
TEST (ChainDrop, MovesChainsWithinAndBetweenTracks)
{
    const struct
    {
        const char* what;
        char dragged;
        char row;
        std::string first, second;
        // One ping for a move within a track, since one list is assigned, and two for a move
        // between tracks, since the source and the target lists both are.
        int pings;
    } cases[] = {
        { "towards the end: after the row", 'a', 'c', "bca", "xy", 1 },
        { "towards the start: before the row", 'c', 'a', "cab", "xy", 1 },
        { "neighbours", 'b', 'c', "acb", "xy", 1 },
        { "from another track: at the row's place", 'y', 'b', "aybc", "x", 2 },
        { "to another track", 'a', 'x', "bc", "axy", 2 },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        // Built anew for each case, and before the capture starts, so that only the drop's own
        // output is compared.
        ChainDrops drops;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE (drops.drop (each.dragged, each.row));
        const auto console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ (drops.pings, each.pings) << "one for each list assigned";
        EXPECT_EQ (drops.spell (0), each.first);
        EXPECT_EQ (drops.spell (1), each.second);
        // A move between tracks writes this line even though it succeeds. The ping count of 2 is
        // used here to pick out those cases.
        EXPECT_EQ (console, each.pings == 2 ? "No index of current\n" : "");
    }
}

// Every case ends in false from dropEntered(), but for different reasons: the ticket does not lead
// to a chain, the chain is its own target, or one of the two chains is in no track. The last case
// is refused silently, so its expected console text is empty.
TEST (ChainDrop, RefusedDropsChangeNothingAndSaySo)
{
    const struct
    {
        const char* what;
        std::function<bool (ChainDrops&)> drop;
        const char* console;
    } cases[] = {
        { "over its own row", [] (ChainDrops& d) { return d.drop ('b', 'b'); }, "No drop to found or somthn\n" },
        { "with an empty slot", [] (ChainDrops& d) {
              return DragChainDelegate (d.named['a'], d.slot, d.project).dropEntered (std::nullopt);
          }, "No drop to found or somthn\n" },
        { "after the drag was dropped", [] (ChainDrops& d) {
              const auto ticket = d.slot->begin (d.named['a']);
              // Releasing the drag empties the slot, so the ticket that was valid a moment ago no
              // longer yields a chain.
              DragChainDelegate (d.named['c'], d.slot, d.project).performDrop();
              return DragChainDelegate (d.named['c'], d.slot, d.project).dropEntered (ticket);
          }, "No drop to found or somthn\n" },
        { "of another session's drag", [] (ChainDrops& d) {
              auto ticket = d.slot->begin (d.named['a']);
              // The kind and the id still match the drag in progress. Only the session differs,
              // and that alone must be enough to refuse.
              ticket.session = Uuid::random();
              return DragChainDelegate (d.named['c'], d.slot, d.project).dropEntered (ticket);
          }, "No drop to found or somthn\n" },
        { "of a chain no track holds any more", [] (ChainDrops& d) {
              const auto ticket = d.slot->begin (d.named['y']);
              // The fixture's map keeps y alive, so the slot can still hand it out. The refusal
              // has to come from the search through the tracks' lists.
              d.track (1).setModules ({ d.named['x'] });
              return DragChainDelegate (d.named['b'], d.slot, d.project).dropEntered (ticket);
          }, "No drop to found or somthn\n" },
        { "on a row of a chain no track holds", [] (ChainDrops& d) {
              const auto ticket = d.slot->begin (d.named['a']);
              return DragChainDelegate (namedChain ("stranger"), d.slot, d.project).dropEntered (ticket);
          }, "" },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        ChainDrops drops;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (each.drop (drops));
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), each.console);
        EXPECT_EQ (drops.spell (0), "abc");
        // The case about a chain no track holds removes y itself before its drop, so "x" is right
        // there. In the other cases the second track keeps "xy".
        EXPECT_TRUE (drops.spell (1) == "xy" || drops.spell (1) == "x");
    }
}

// performDrop() takes no ticket. It succeeds for the drag in progress and ends it, after which the
// slot has no current chain.
TEST (ChainDrop, ReleasingOverARowEmptiesTheSlot)
{
    ChainDrops drops;
    drops.slot->begin (drops.named['a']);
    EXPECT_TRUE (DragChainDelegate (drops.named['c'], drops.slot, drops.project).performDrop());
    EXPECT_EQ (drops.slot->current(), nullptr);
}

// Selections are stored as indices, so each move has to renumber them if they are to stay on the
// same chains. The test follows two per track: the playing chain (selectedIndex) and the shown one
// (selectedChainIndex).
TEST (ChainDrop, SelectionsFollowTheirChainsAndALeavingPlayingChainIsReplaced)
{
    ChainDrops drops;
    drops.track (0).setSelectedIndex (1);
    drops.track (0).setSelectedChainIndex (2);
    drops.track (1).setSelectedIndex (1);
    drops.track (1).setSelectedChainIndex (1);
    // The starting state: the first track "abc" plays b (1) and shows c (2), and the second track
    // "xy" both plays and shows y (1).
    settle();

    // Within the first track: "abc" becomes "bca"; b still plays and c is still shown.
    drops.drop ('a', 'c');
    settle();
    EXPECT_EQ (drops.track (0).selectedIndex().get(), 0);
    EXPECT_EQ (drops.track (0).activeModule(), drops.named['b']);
    EXPECT_EQ (drops.track (0).selectedChainIndex().get(), 1);

    // The second track's playing and shown chain y goes to the first track: x takes over there,
    // and y does not play in its new track.
    drops.named['y']->setRunning (true);
    drops.drop ('y', 'b');
    settle();
    EXPECT_EQ (drops.spell (0), "ybca");
    EXPECT_EQ (drops.spell (1), "x");
    EXPECT_EQ (drops.track (1).selectedIndex().get(), 0);
    EXPECT_EQ (drops.track (1).selectedChainIndex().get(), 0);
    EXPECT_EQ (drops.track (1).activeModule(), drops.named['x']);
    EXPECT_FALSE (drops.named['y']->isRunning());
    EXPECT_EQ (drops.track (0).activeModule(), drops.named['b']);
    // In "bca" chain b was at index 0. With y inserted in front of it, b moves to index 1 and the
    // selection has to move along.
    EXPECT_EQ (drops.track (0).selectedIndex().get(), 1) << "the first track's selection followed b";
}

} // namespace
} // namespace qv::test
