// The effect list of a chain, headless against a real track: focus and selection, Delete, Cut,
// Copy and Paste, the cards' own actions, tints, the end zone and drops on the cards.
#include "TrackEditTestSupport.h"

#include "project/DragTransfer.h"
#include "ui/controls/Theme.h"
#include "ui/controls/ButtonImagePlain.h"
#include "ui/project/EffectCardView.h"
#include "ui/project/VideoEffectActionsView.h"
#include "ui/project/VideoEffectListView.h"
#include "ui/project/VideoEffectView.h"
#include "values/BoolValue.h"

#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// The pointer is never read. Its initialiser is what matters: it registers the environment before
// the tests run, and GoogleTest then owns the object and deletes it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using namespace std::chrono_literals;
using List = DragEffectPosition::List;

// One track with a chain "abc" (after the feedback "d"), locked post "x", locked pre "p", and the
// four lists as the track editor builds them, over a clipboard in memory.
class EffectListTest : public ::testing::Test
{
protected:
    EffectListTest()
    {
        // The setters replace whole lists, and a letter stands for the same item wherever a test
        // uses it, so items can be compared by pointer and lists by their spelling.
        chain = edited.chain (0, 0);
        chain->setPostFeedback (edited.letters.list ("d"));
        track = edited.track (0);
        track->setLockedEffects (edited.letters.list ("x"));
        track->setLockedPreEffects (edited.letters.list ("p"));
        // Cleared so that a list built in a test does not focus and select an item by itself. The
        // one test about that request turns it on again.
        track->setFocusFirstEffect (false);
        EditedProject::settle();
    }

    // Each call builds a new view over the same model and the same drag slot, so two lists of one
    // test see each other's moves. The view has no parent to lay it out, so it takes its ideal
    // width and a fixed height here.
    std::unique_ptr<VideoEffectListView> list (List which, bool locked = false, bool placeholder = false)
    {
        // Each case pairs a getter with the setter of the same list, so an edit made through the
        // view lands in the chain or the track itself, where the tests read it.
        Binding<VideoEffectListView::EffectList> binding;
        switch (which)
        {
            case List::chainEffects: binding = bindPublished (chain, &Chain::videoEffects, &Chain::setVideoEffects); break;
            case List::chainPostFeedback: binding = bindPublished (chain, &Chain::postFeedback, &Chain::setPostFeedback); break;
            case List::trackLocked: binding = bindPublished (track, &Track::lockedEffects, &Track::setLockedEffects); break;
            case List::trackPreLocked: binding = bindPublished (track, &Track::lockedPreEffects, &Track::setLockedPreEffects); break;
        }
        // The drop position must name the same list as the binding above. Both come from the one
        // argument, so they cannot drift apart.
        auto made = std::make_unique<VideoEffectListView> (binding, slot, track, VideoEffectListView::Settings { DragEffectPosition::last (which), locked, placeholder },
                                                           edited.environment(), VideoEffectListView::plainCardMaker(), clipboard());
        made->setSize (made->idealWidth(), 132);
        return made;
    }

    // Both functions capture the fixture, so a list must not outlive it. Tests also read the board
    // directly, or write to it to stand in for text copied elsewhere.
    EffectClipboard clipboard()
    {
        return { [this] (const std::string& text) { board = text; }, [this] { return board; } };
    }

    // Waits for the debounced selection.
    bool selected (char letter)
    {
        // Gives false if the selection has not arrived after two seconds. An absent selection
        // never equals the expected id, so it counts as not yet selected.
        return testing::runMessagesUntil ([&] { return edited.appState->selectedID().get() == std::optional (edited.letters[letter]->id()); }, 2s);
    }

    // One string checks content and order at once: a list of b and then c spells "bc", and an
    // empty list spells "".
    std::string spell (const VideoEffectListView::EffectList& items) { return edited.letters.spell (items); }

    // Declared before the chain and the track taken from it, so it is built first and destroyed
    // last.
    EditedProject edited { { { "abc" } } };
    std::shared_ptr<Chain> chain;
    std::shared_ptr<Track> track;
    // One slot serves all lists of a test: a drag begun here is known to each of them, which is
    // what lets an item move from one list to another.
    std::shared_ptr<DragSlot<VideoEffect>> slot = std::make_shared<DragSlot<VideoEffect>> (DragKind::chainItem);
    std::string board;
};

TEST_F (EffectListTest, FocusSelectsALittleLaterAndAGrowingListSelectsItsNewLastItem)
{
    auto items = list (List::chainEffects);
    // No messages run between this call and the next two checks, so they see the moment when the
    // focus has moved and the selection has not.
    items->focus (edited.letters['b']);
    EXPECT_EQ (items->focusedItem(), edited.letters['b']) << "the focus moves at once";
    EXPECT_NE (edited.appState->selectedID().get(), std::optional (edited.letters['b']->id())) << "the selection follows after 5 ms";
    EXPECT_TRUE (selected ('b'));

    // Growing from three to four entries moves the focus to e. Shrinking back drops its card, yet
    // the selected id stays that of e, although the chain no longer holds it.
    chain->setVideoEffects (edited.letters.list ("abce"));
    EXPECT_TRUE (selected ('e')) << "an added item is focused and selected";
    EXPECT_EQ (items->cards().size(), 4u);

    chain->setVideoEffects (edited.letters.list ("abc"));
    // There is no event to wait for when nothing should happen, so the loop runs ten times as long
    // as the 5 ms delay to let a late selection show itself.
    testing::runMessagesFor (50ms);
    EXPECT_EQ (edited.appState->selectedID().get(), std::optional (edited.letters['e']->id())) << "removing keeps the selection";
    EXPECT_EQ (items->cards().size(), 3u);
}

TEST_F (EffectListTest, TheFirstListOfANewTrackSelectsItsFirstItem)
{
    track->setFocusFirstEffect (true);
    auto items = list (List::chainEffects);
    EXPECT_TRUE (selected ('a'));
    // Serving the request also clears it on the track. That is why the list built next starts
    // without focus.
    EXPECT_FALSE (track->focusFirstEffect());
    auto second = list (List::trackLocked);
    EXPECT_EQ (second->focusedItem(), nullptr) << "only the first list serves the request";
}

TEST_F (EffectListTest, DeleteRemovesOnlyTheSelectedCardsItem)
{
    auto items = list (List::chainEffects);
    items->focus (edited.letters['a']);
    ASSERT_TRUE (selected ('a'));
    const auto key = juce::KeyPress (juce::KeyPress::deleteKey);
    // The return value tells whether the card took the key. The refusal is tested first, while
    // index 1 still surely stands for b and nothing has been removed.
    EXPECT_FALSE (items->cards()[1]->keyPressed (key)) << "b is not selected";
    EXPECT_EQ (spell (chain->videoEffects().get()), "abc");
    EXPECT_TRUE (items->cards()[0]->keyPressed (key));
    EXPECT_EQ (spell (chain->videoEffects().get()), "bc");
}

TEST_F (EffectListTest, CutCopyAndPasteGoThroughTheClipboardWithNewIds)
{
    auto items = list (List::chainEffects);
    // JUCE maps this modifier to Command on macOS and to Control elsewhere, so the shortcuts below
    // hold on each platform.
    const auto command = juce::ModifierKeys::commandModifier;
    // A second entry with the same id as a: cutting a takes both.
    const auto twin = VideoEffect::fromTransferText (edited.letters['a']->transferText());
    // The chain now has three entries but two ids: a, b and a again.
    chain->setVideoEffects ({ edited.letters['a'], edited.letters['b'], twin });
    EditedProject::settle();

    // Removal goes by id, so both entries of a leave and b remains. The clipboard still gets a
    // single effect, which the check below parses as one object and not as an array.
    EXPECT_TRUE (items->cards()[0]->keyPressed (juce::KeyPress ('x', command, 0)));
    EXPECT_EQ (spell (chain->videoEffects().get()), "b");
    EXPECT_EQ (VideoEffect::fromTransferText (board)->id(), edited.letters['a']->id()) << "one item on the clipboard";

    EXPECT_TRUE (items->paste());
    const auto& pasted = chain->videoEffects().get();
    // The remaining b plus the pasted copy make two, with the copy at the end. The assertion also
    // guards the access to index 1.
    ASSERT_EQ (pasted.size(), 2u);
    EXPECT_NE (pasted[1]->id(), edited.letters['a']->id()) << "a pasted copy has an id of its own";

    items->copy (edited.letters['b']);
    EXPECT_EQ (chain->videoEffects().get().size(), 2u) << "copying changes nothing";
    // A clipboard may also hold several effects as a JSON array. This one replaces the text that
    // the copy above left on the board.
    Json three = Json::array ({ parseJson (edited.letters['a']->transferText()), parseJson (edited.letters['b']->transferText()),
                                parseJson (edited.letters['c']->transferText()) });
    board = three.dump();
    EXPECT_TRUE (items->cards()[0]->keyPressed (juce::KeyPress ('v', command, 0)));
    const auto& all = chain->videoEffects().get();
    // Two entries plus three pasted ones give five, so the new ones stand at 2, 3 and 4. Each is
    // compared with all three source ids, which also catches an id handed to the wrong copy.
    ASSERT_EQ (all.size(), 5u);
    for (std::size_t i = 2; i < 5; ++i)
        for (const char letter : std::string ("abc"))
            EXPECT_NE (all[i]->id(), edited.letters[letter]->id());
}

TEST_F (EffectListTest, APasteOfOtherTextTakesNothingAndSaysSo)
{
    auto items = list (List::chainEffects);
    // The texts fail in different ways: the first is no JSON, the second is valid JSON but no
    // effect, and the third opens 200000 braces and never closes them.
    for (const std::string text : { std::string ("hello"), std::string ("[{\"renderer\": 1}]"), std::string (200000, '{') })
    {
        board = text;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (items->paste());
        // Reading the captured text also ends the capture, so each round has to start its own.
        EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Failed Paste"), std::string::npos);
        EXPECT_EQ (spell (chain->videoEffects().get()), "abc");
        ASSERT_TRUE (edited.appState->toast().get().has_value());
    }
}

TEST_F (EffectListTest, TintsFollowTheItemAndTheList)
{
    auto chainList = list (List::chainEffects);
    auto locked = list (List::trackLocked, true);
    // An effect made with the default constructor is tinted orange in the same list where a gets
    // the accent colour, so the colour depends on the item and not on the list alone.
    const auto layer = std::make_shared<VideoEffect>();
    EXPECT_EQ (chainList->tintFor (*edited.letters['a']), Theme::globalAccent());
    EXPECT_EQ (chainList->tintFor (*layer), juce::Colours::orange);
    EXPECT_EQ (locked->tintFor (*edited.letters['x']), juce::Colours::white);
    // Being disabled wins over the list's own colour: x turns from white to grey. The chain's list
    // gives grey for it too without holding it, since the tint is worked out from the item passed
    // in.
    edited.letters['x']->setEnabled (false);
    EXPECT_EQ (locked->tintFor (*edited.letters['x']), juce::Colours::grey);
    EXPECT_EQ (chainList->tintFor (*edited.letters['x']), juce::Colours::grey);
}

TEST_F (EffectListTest, AnEmptyListShowsItsEndZoneOnlyWhenAsked)
{
    chain->setPostFeedback ({});
    // The last argument asks for the placeholder. The chain's own list below is just as empty but
    // does not ask, so it has no end zone and no width.
    auto afterFeedback = list (List::chainPostFeedback, true, true);
    ASSERT_NE (afterFeedback->endZone(), nullptr);
    EXPECT_EQ (afterFeedback->endZone()->getWidth(), VideoEffectListView::endZoneWidth);

    chain->setVideoEffects ({});
    auto own = list (List::chainEffects);
    EXPECT_EQ (own->endZone(), nullptr);
    EXPECT_EQ (own->idealWidth(), 0);

    // An item dropped on the end zone becomes the list's only entry.
    chain->setVideoEffects (edited.letters.list ("abc"));
    const auto ticket = slot->begin (edited.letters['b']);
    // Entering the zone is enough to move the item; the test makes no drop call. The item leaves
    // its old list in the same step.
    afterFeedback->endZone()->itemDragEnter (dragOf (dragTransferText (ticket, *edited.letters['b']), nullptr));
    EXPECT_EQ (spell (chain->postFeedback().get()), "b");
    EXPECT_EQ (spell (chain->videoEffects().get()), "ac");
    // The model is right at once, but the view is checked after pending messages have run: the end
    // zone then gives way to a card for b.
    EditedProject::settle();
    EXPECT_EQ (afterFeedback->endZone(), nullptr);
    EXPECT_EQ (afterFeedback->cards().size(), 1u);
}

TEST_F (EffectListTest, TheCardsActionsLockUnlockAndDelete)
{
    auto afterFeedback = list (List::chainPostFeedback, true, true);
    auto pre = list (List::trackPreLocked, true);
    auto items = list (List::chainEffects);

    afterFeedback->handleAction (edited.letters['d'], EffectCardAction::lock);
    EXPECT_EQ (spell (chain->postFeedback().get()), "");
    // The locked list was "x", so d lands behind it.
    EXPECT_EQ (spell (track->lockedEffects().get()), "xd") << "locked items go to the end of the post-effects";

    pre->handleAction (edited.letters['p'], EffectCardAction::unlock);
    EXPECT_EQ (spell (track->lockedPreEffects().get()), "p") << "a pre-effect does not unlock";
    // The list asked here does not hold x. Unlocking still takes it to the end of the chain's
    // effects, not to the list that was asked.
    afterFeedback->handleAction (edited.letters['x'], EffectCardAction::unlock);
    EXPECT_EQ (spell (chain->videoEffects().get()), "abcx");

    items->handleAction (edited.letters['b'], EffectCardAction::remove);
    EXPECT_EQ (spell (chain->videoEffects().get()), "acx");
}

TEST_F (EffectListTest, CardsTakeDropsOfTheirRowsDragOnly)
{
    auto items = list (List::chainEffects);
    auto locked = list (List::trackLocked, true);
    const auto ticket = slot->begin (edited.letters['a']);
    const auto text = dragTransferText (ticket, *edited.letters['a']);
    // Interest is decided by the kind of description: the text of a drag is taken, while the
    // number 3 is refused before any move is tried.
    ASSERT_TRUE (locked->cards()[0]->isInterestedInDragSource (dragOf (text, nullptr)));
    EXPECT_FALSE (locked->cards()[0]->isInterestedInDragSource (juce::DragAndDropTarget::SourceDetails (juce::var (3), nullptr, {})))
        << "plain text only";

    // A drag of another editor's slot (another window) carries a session this slot never began.
    DragSlot<VideoEffect> elsewhere (DragKind::chainItem);
    // The item is the same b that the chain holds, so the ticket is the one thing that can make
    // this drop fail.
    const auto foreign = dragTransferText (elsewhere.begin (edited.letters['b']), *edited.letters['b']);
    ::testing::internal::CaptureStderr();
    locked->cards()[0]->itemDragEnter (dragOf (foreign, nullptr));
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "Failed Effect Drop\n");
    EXPECT_EQ (spell (chain->videoEffects().get()), "abc");

    // Coming from another list, a goes behind the card it entered: "x" becomes "xa". Index 0 is
    // therefore still x for the next move, which happens within one list and swaps the order to
    // "ax".
    locked->cards()[0]->itemDragEnter (dragOf (text, nullptr));
    EXPECT_EQ (spell (chain->videoEffects().get()), "bc");
    EXPECT_EQ (spell (track->lockedEffects().get()), "xa");

    // Moving on over the rows: within the locked list, a takes x's place.
    locked->cards()[0]->itemDragEnter (dragOf (text, nullptr));
    EXPECT_EQ (spell (track->lockedEffects().get()), "ax");

    // The text stays the same, but its ticket has ended, so the next card to be entered refuses
    // it.
    slot->end (ticket);
    ::testing::internal::CaptureStderr();
    items->cards()[0]->itemDragEnter (dragOf (text, nullptr));
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "Failed Effect Drop\n") << "a finished drag moves nothing";
}

TEST_F (EffectListTest, TheProgramsCardsFollowFocusInPlaceAndHandTheirRequestsToTheList)
{
    // Built by hand and not through the fixture's helper, because this test needs the program's
    // card maker in place of the plain one.
    Binding<VideoEffectListView::EffectList> binding = bindPublished (chain, &Chain::videoEffects, &Chain::setVideoEffects);
    VideoEffectListView items (binding, slot, track, VideoEffectListView::Settings { DragEffectPosition::last (List::chainEffects), false, false },
                               edited.environment(), EffectCardView::maker (edited.environment()), clipboard());
    ASSERT_EQ (items.cards().size(), 3u);
    // The cast gives null if the card holds some other content, and the assertion then stops the
    // test before the pointer is used.
    auto* content = dynamic_cast<EffectCardView*> (items.cards()[1]->content());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (items.cards()[1]->getWidth(), content->effectCard().getWidth()) << "the frame is as wide as the card";

    items.focus (edited.letters['b']);
    ASSERT_TRUE (selected ('b'));
    EditedProject::settle();
    // Comparing the pointers proves that the content survived the change of focus. The lines below
    // go on using it, which would not be valid if the card had been replaced.
    EXPECT_EQ (items.cards()[1]->content(), content) << "the card is kept, not made again";
    EXPECT_TRUE (content->effectCard().isFocused());

    // The card's own lock, and its Cut (which copied the item already), act on the list.
    content->effectCard().cut();
    EditedProject::settle();
    EXPECT_EQ (spell (chain->videoEffects().get()), "ac");
    // With b gone, index 0 is a. Locking it leaves "c" in the chain and puts a behind x, the same
    // result as the lock action handled by the list.
    auto* lock = dynamic_cast<EffectCardView&> (*items.cards()[0]->content()).effectCard().actions().lockSwitch();
    ASSERT_NE (lock, nullptr);
    lock->triggerClick();
    // A triggered click is delivered through the message queue, so the lists are read after it has
    // been handled.
    EditedProject::settle();
    EXPECT_EQ (spell (chain->videoEffects().get()), "c");
    EXPECT_EQ (spell (track->lockedEffects().get()), "xa");
}

} // namespace
} // namespace qv::test
