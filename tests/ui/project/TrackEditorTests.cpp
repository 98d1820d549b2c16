// The track editor of the current track, headless against a real project: which chain it shows,
// the track switch, the inspector's place, the chain row's feedback part, the locked rows and
// their "+ Add" cards, and the source panel's controls that come and go with the model.
#include "TrackEditTestSupport.h"

#include "plugin/appstate/SelectedParameter.h"
#include "project/DragTransfer.h"
#include "render/mix/ISFMixer.h"
#include "ui/controls/ButtonImagePlain.h"
#include "ui/project/AddEffectButtonView.h"
#include "ui/project/ChainSettingsStartView.h"
#include "ui/project/EditTrackListView.h"
#include "ui/project/EditTrackSourceView.h"
#include "ui/project/EditTrackView.h"
#include "ui/project/EffectCardView.h"
#include "ui/project/TrackBottomView.h"
#include "ui/project/TrackEditorFactory.h"
#include "ui/project/RenamableTextView.h"
#include "ui/project/TrackChainView.h"
#include "ui/project/TrackPrePostFxView.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using namespace std::chrono_literals;

// Each call makes a new selection over its own value, so tests can tell by pointer which one they
// got. Only the x of the tap varies; the inspector's left edge is expected there.
std::shared_ptr<SelectedParameter> pickedAt (float x)
{
    return std::make_shared<SelectedParameter> (SelectedParameter::Float { std::make_shared<FloatValue> (0.5f) }, "Amount", Point { x, 10.0 });
}

// Two tracks: the first with the chains "ab" and "c", the second with "d" and "ef"; the first is
// current.
class TrackEditorTest : public ::testing::Test
{
protected:
    // The track is made current and the messages are run before a test builds its editor, so that
    // no announcement from the setup reaches the editor under test.
    TrackEditorTest()
    {
        edited.appState->setCurrentTrack (edited.track (0));
        EditedProject::settle();
    }

    // Builds the editor directly on the first track, without the factory, so no switch steps run.
    // The height of 400 enters the expected position of the inspector.
    std::unique_ptr<EditTrackView> editor (EditTrackView::Parts parts = {})
    {
        auto made = std::make_unique<EditTrackView> (edited.track (0), edited.environment(), std::move (parts));
        made->setSize (900, 400);
        return made;
    }

    // Spells the shown row's items back into the letters they were made from. Because no letter
    // occurs in two chains, the text tells which chain is on screen; "none" means there is no row.
    std::string shownItems (const EditTrackView& view)
    {
        const auto* row = view.chainRow();
        return row == nullptr ? "none" : edited.letters.spell (row->chain()->videoEffects().get());
    }

    EditedProject edited { { { "ab", "c" }, { "d", "ef" } } };
};

TEST_F (TrackEditorTest, ShowsTheChainAtTheShownIndexAndFollowsIt)
{
    auto view = editor();
    EXPECT_EQ (shownItems (*view), "ab");
    ASSERT_NE (view->chainRow(), nullptr);
    EXPECT_EQ (view->chainRow()->effectList().cards().size(), 2u);

    // Views follow the models through posted messages, so each change here is settled before the
    // view is read.
    edited.track (0)->setSelectedChainIndex (1);
    EditedProject::settle();
    EXPECT_EQ (shownItems (*view), "c");

    // The model takes an index past its two chains, so the view has to cope with it: the row goes
    // away and no other chain is shown in its place.
    edited.track (0)->setSelectedChainIndex (5);
    EditedProject::settle();
    EXPECT_EQ (shownItems (*view), "none") << "an index outside the list shows no chain";

    edited.track (0)->setSelectedChainIndex (0);
    EditedProject::settle();
    // Keeps a and b and adds g, which gives three cards. The row is fetched again from the view,
    // because the one from before went away with the index outside the list.
    edited.chain (0, 0)->setVideoEffects (edited.letters.list ("abg"));
    EditedProject::settle();
    EXPECT_EQ (view->chainRow()->effectList().cards().size(), 3u) << "the shown chain's items follow the model";
}

TEST_F (TrackEditorTest, SwitchingTracksLetsTheParameterGoAndOpensThePlayingChain)
{
    auto view = editor();
    const auto second = edited.track (1);
    // A track has two indices: the chain that plays and the chain the editor shows. They are set
    // apart here, playing 1 and shown 0, so that the switch has something to bring together.
    second->setSelectedIndex (1);
    second->setSelectedChainIndex (0);
    EditedProject::settle();
    edited.appState->selectParameter (pickedAt (30.0f));

    edited.appState->setCurrentTrack (second);
    EditedProject::settle();
    EXPECT_EQ (edited.appState->selectedParameter().get(), nullptr);
    EXPECT_EQ (view->track(), second);
    // The switch writes into the track itself and not just into the view: the shown index moves
    // from 0 to the playing 1, and so "ef" appears instead of "d".
    EXPECT_EQ (second->selectedChainIndex().get(), 1) << "the new track opens on its playing chain";
    EXPECT_EQ (shownItems (*view), "ef");
    EXPECT_EQ (view->sourcePanel().track(), second);
}

TEST_F (TrackEditorTest, LeavingTheScreenLetsTheParameterGo)
{
    auto view = editor();
    // A JUCE component starts out invisible, and setVisible() tells it nothing when the state
    // stays the same. Without this line, hiding it below would not count as leaving the screen.
    view->setVisible (true);
    edited.appState->selectParameter (pickedAt (30.0f));
    // Makes sure that showing the editor did not already clear the selection, which would leave
    // the last check without meaning.
    ASSERT_NE (edited.appState->selectedParameter().get(), nullptr);
    view->setVisible (false);
    EXPECT_EQ (edited.appState->selectedParameter().get(), nullptr);
}

TEST_F (TrackEditorTest, ThePickedParametersInspectorFloatsAboveTheCornerWhereItWasPicked)
{
    // The inspector comes from a function handed in with the parts, so the test can supply a plain
    // component and note which selection it was asked for.
    EditTrackView::Parts parts;
    std::shared_ptr<const SelectedParameter> inspected;
    parts.makeInspector = [&inspected] (const std::shared_ptr<const SelectedParameter>& selected)
    {
        inspected = selected;
        auto panel = std::make_unique<juce::Component>();
        // The panel brings its own size, and the editor only places it. Its height of 60 is used
        // in the expected position.
        panel->setSize (320, 60);
        return panel;
    };
    auto view = editor (parts);
    EXPECT_EQ (view->inspector(), nullptr);

    const auto picked = pickedAt (120.0f);
    edited.appState->selectParameter (picked);
    ASSERT_NE (view->inspector(), nullptr);
    EXPECT_EQ (inspected, picked);
    // The left edge is at the x of the tap. The panel's lower edge is inspectorRise above the
    // editor's lower edge, so the top is at 400 minus that rise minus the panel's 60. The tap's y
    // has no part in it.
    EXPECT_EQ (view->inspector()->getPosition(), juce::Point<int> (120, 400 - EditTrackView::inspectorRise - 60));

    edited.appState->selectParameter (nullptr);
    EXPECT_EQ (view->inspector(), nullptr);
}

TEST_F (TrackEditorTest, TheRowsPartsFollowFeedbackAndTheLockedSwitches)
{
    auto view = editor();
    // The reference is held through all the changes below, so the test also needs the row to add
    // and remove its parts without being replaced.
    auto& row = *view->chainRow();
    const auto chain = edited.chain (0, 0);
    const auto track = edited.track (0);
    EXPECT_EQ (row.feedbackStop(), nullptr);
    EXPECT_FALSE (row.preRow().isShown());
    EXPECT_FALSE (row.postRow().isShown());
    // The width without feedback and locked rows, kept for comparison once they are added.
    const auto narrow = row.getWidth();

    // Feedback belongs to the chain, the pre and post switches to the track, so the two kinds of
    // parts are turned on through different models.
    chain->setFeedback (true);
    EditedProject::settle();
    ASSERT_NE (row.feedbackStop(), nullptr);
    ASSERT_NE (row.postFeedbackList(), nullptr);
    EXPECT_NE (row.startCard().feedbackAmount(), nullptr) << "the start card shows the feedback amount while feedback is on";

    track->isPostFXEnabled().setIsOn (true);
    track->isPreFXEnabled().setIsOn (true);
    EditedProject::settle();
    EXPECT_TRUE (row.postRow().isShown());
    EXPECT_TRUE (row.preRow().isShown());
    EXPECT_GT (row.getWidth(), narrow) << "the row grows by its new parts";
    // Both positions are taken within the same row, so the comparison holds wherever the row is
    // scrolled to.
    EXPECT_LT (row.preRow().getRight(), row.startCard().getX()) << "pre row, then the chain body";
    EXPECT_GT (row.postRow().getX(), row.addCard().getRight()) << "the chain body, then the post row";
    EXPECT_LE (row.getRight(), view->scroller().getViewedComponent()->getWidth()) << "the scrolled row holds the whole chain row";

    // The pre row's switch stays on, so the two removed parts go while another optional part is
    // still there.
    chain->setFeedback (false);
    track->isPostFXEnabled().setIsOn (false);
    EditedProject::settle();
    EXPECT_EQ (row.feedbackStop(), nullptr);
    EXPECT_FALSE (row.postRow().isShown());
}

TEST_F (TrackEditorTest, TheAddCardsAskForTheirListsAndTheLockedOnesTakeDroppedItems)
{
    auto view = editor();
    auto& row = *view->chainRow();
    const auto track = edited.track (0);
    track->isPostFXEnabled().setIsOn (true);
    EditedProject::settle();

    row.addCard().press();
    // The chain's card aims at a chain, but the post row's card aims at the track, because
    // post-effects are held by the track.
    const auto chainTarget = AddTarget { AddTarget::Add { edited.chain (0, 0) } };
    EXPECT_EQ (edited.appState->rightPane().get(), std::optional (AppState::RightPane::add (chainTarget)));
    auto* postAdd = row.postRow().addCard();
    ASSERT_NE (postAdd, nullptr);
    postAdd->press();
    EXPECT_EQ (edited.appState->rightPane().get(), std::optional (AppState::RightPane::add (AddTarget { AddTarget::AddPost { track } })));

    // Dragging b over the post row's "+ Add" moves it to the end of the post-effects.
    const auto b = edited.letters['b'];
    // begin() notes b as the dragged item in the row's shared drag state and the text describes
    // it. A target needs both, so the drag has to begin before any of them is asked.
    const auto text = dragTransferText (row.dragged()->begin (b), *b);
    EXPECT_FALSE (row.addCard().isInterestedInDragSource (dragOf (text, nullptr))) << "the chain's own card only adds";
    ASSERT_TRUE (postAdd->isInterestedInDragSource (dragOf (text, nullptr)));
    // Entering the card is enough to move the item; no drop follows. The models have changed when
    // the call returns, while the cards catch up only after the messages have run.
    postAdd->itemDragEnter (dragOf (text, nullptr));
    EXPECT_EQ (edited.letters.spell (edited.chain (0, 0)->videoEffects().get()), "a");
    EXPECT_EQ (edited.letters.spell (track->lockedEffects().get()), "b");
    EditedProject::settle();
    ASSERT_NE (row.postRow().effectList(), nullptr);
    // The two cards of the chain are now split, one in each list: b was moved and not copied.
    EXPECT_EQ (row.postRow().effectList()->cards().size(), 1u);
    EXPECT_EQ (row.effectList().cards().size(), 1u);
}

TEST_F (TrackEditorTest, TheSourcePanelsOptionalControlsComeAndGoWithTheModel)
{
    // The panel stands alone here, without an editor around it, so it has to follow the track and
    // project by itself.
    EditTrackSourceView panel (edited.track (0), edited.environment());
    EditedProject::settle();
    EXPECT_NE (panel.upButton(), nullptr) << "two tracks: the track moves";
    EXPECT_NE (panel.nextChainButton(), nullptr) << "two chains: the next one plays";
    EXPECT_EQ (panel.feedbackControl(), nullptr);
    EXPECT_EQ (panel.chainList().rows().size(), 2u);

    // From here on the panel's track is at index 1 of the project. The index 1 in the calls to
    // edited.chain() below means this track, and track 0 is the other one.
    panel.downButton()->triggerClick();
    EditedProject::settle();
    EXPECT_EQ (edited.project->tracks().get().at (1), panel.track()) << "down moves the track one place down";

    // Waits for the index instead of running the messages once, so the switch may take some time,
    // up to two seconds.
    panel.nextChainButton()->triggerClick();
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return panel.track()->selectedIndex().get() == 1; }, 2s));

    edited.chain (1, 0)->setFeedback (true);
    // The control depends on the feedback of the chains in use, so the track's active set is
    // brought up to date after the chain's switch has changed.
    panel.track()->updateActiveMods();
    EditedProject::settle();
    EXPECT_NE (panel.feedbackControl(), nullptr) << "feedback in use shows its amount";

    // The chain is looked up before the other track goes, because removing that track moves this
    // one back to index 0. One track with one chain is left, so there is nothing to move past or
    // switch to.
    panel.track()->removeChain (*edited.chain (1, 1));
    edited.project->removeTrack (*edited.track (0));
    EditedProject::settle();
    EXPECT_EQ (panel.upButton(), nullptr);
    EXPECT_EQ (panel.nextChainButton(), nullptr);
}

TEST_F (TrackEditorTest, TheNameFieldRenamesTheTrack)
{
    EditTrackSourceView panel (edited.track (0), edited.environment());
    // The name is first changed in the model and then in the field, so both directions are
    // covered.
    edited.track (0)->setName ("Drums");
    EditedProject::settle();
    EXPECT_EQ (panel.nameField().getText().toStdString(), "Drums");
    panel.nameField().showEditor();
    ASSERT_NE (panel.nameField().getCurrentTextEditor(), nullptr);
    // The second argument makes the text editor announce the change as typing would. The editor is
    // still open when the name is checked, so no return key or loss of focus is needed.
    panel.nameField().getCurrentTextEditor()->setText ("Keys", true);
    EditedProject::settle();
    EXPECT_EQ (edited.track (0)->name().get(), "Keys") << "every keystroke writes the name";
}

TEST_F (TrackEditorTest, TheBottomPanelsEditorsRunTheSwitchStepsFromTheSecondOn)
{
    const auto first = edited.track (0);
    const auto second = edited.track (1);
    first->setSelectedChainIndex (1);
    second->setSelectedIndex (1);
    second->setSelectedChainIndex (0);
    EditedProject::settle();
    // The returned function keeps track of whether it has made an editor before, so the order of
    // the two calls below matters: the first is the opening one, and only later ones count as a
    // switch.
    auto make = trackEditorFactory (edited.environment(), programTrackEditorParts (edited.environment()));

    // The editor the project opens on leaves the shown chain as it was.
    auto opening = make (first);
    // The constructor's edited track was set to show chain 1 above, and the first call must not
    // touch that choice.
    EXPECT_EQ (first->selectedChainIndex().get(), 1);
    EXPECT_EQ (opening->getHeight(), EditTrackView::height) << "the panel takes the editor's height";

    // One made because the current track changed clears the parameter and shows the playing chain.
    edited.appState->selectParameter (pickedAt (30.0f));
    // The first editor is gone before the second is made, so the two never watch the same state
    // together.
    opening.reset();
    auto switched = make (second);
    EXPECT_EQ (edited.appState->selectedParameter().get(), nullptr);
    // The shown index was 0 before this call, so the 1 comes from the switch and matches the
    // playing chain.
    EXPECT_EQ (second->selectedChainIndex().get(), 1);

    // Built from the program's parts: effect cards and the track's mixer strip.
    EditedProject::settle();
    // The factory returns a general component. The cast to a reference throws if it is of another
    // type, which fails the test at once instead of leaving a null pointer to follow.
    auto& editor = dynamic_cast<EditTrackView&> (*switched);
    EXPECT_NE (dynamic_cast<TrackBottomView*> (editor.sourcePanel().mixerStripView()), nullptr);
    ASSERT_NE (editor.chainRow(), nullptr);
    // An ASSERT, because the next line reads the first card and would reach past the end of an
    // empty list.
    ASSERT_EQ (editor.chainRow()->effectList().cards().size(), 2u);
    EXPECT_NE (dynamic_cast<EffectCardView*> (editor.chainRow()->effectList().cards()[0]->content()), nullptr);
}

} // namespace
} // namespace qv::test
