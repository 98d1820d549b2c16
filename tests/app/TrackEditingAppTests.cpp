// Track editing in the running instance, through the editor's window as a person does it: an
// effect dragged from one chain into another by way of the track's post row, a chain dragged
// between tracks in the track overview, a chain saved from its menu into the saved chains, and a
// track deleted from its menu after the confirmation. Run under a display (xvfb-run when there is
// none).
#include "ProjectEditorAppSupport.h"
#include "WindowPointer.h"

#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/ChainPresetFiles.h"
#include "project/SavedChainsManager.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "ui/controls/ButtonImageText.h"
#include "ui/controls/StyledButton.h"
#include "ui/project/AddEffectButtonView.h"
#include "ui/project/ChainEditButton.h"
#include "ui/project/ChainSaveView.h"
#include "ui/project/ChainSettingsView.h"
#include "ui/project/EditTrackChainSettingsView.h"
#include "ui/project/EditTrackListView.h"
#include "ui/project/EditTrackSourceView.h"
#include "ui/project/EditTrackView.h"
#include "ui/project/EffectCardView.h"
#include "ui/project/VideoEffectActionsView.h"
#include "ui/project/VideoEffectView.h"
#include "ui/panels/ProjectBottomView.h"
#include "ui/project/ModalSheet.h"
#include "ui/project/ProjectTopView.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackChainView.h"
#include "ui/project/TrackListView.h"
#include "ui/project/TrackOverviewView.h"
#include "ui/project/TrackPrePostFxView.h"
#include "ui/project/TrackSettingsView.h"
#include "ui/project/VideoEffectListView.h"
#include "values/BoolValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv::test {
namespace {

// Decodes the effect from JSON instead of constructing it directly. Each call gives a separate
// object, so a test can tell its effect from others by comparing pointers.
std::shared_ptr<VideoEffect> plainEffect()
{
    return fromJson<std::shared_ptr<VideoEffect>> (Json { { "render_type", "effect" }, { "is_enabled", true },
                                                          { "renderer", Json { { "empty", Json::object() } } } });
}

// Shared ground for the tests below. Each calls openInTheEditor first, because the helpers
// dereference the screen and the pointer it sets. Gestures go in through the pointer, and their
// results are then read from the project's model and from the views.
class TrackEditingApp : public ProjectEditorApp
{
protected:
    // The example open in the editor on the desktop, its first track current.
    void openInTheEditor()
    {
        project = openExample();
        ASSERT_NE (project, nullptr);
        auto& root = showEditor();
        screen = root.projectView();
        ASSERT_NE (screen, nullptr);
        ASSERT_TRUE (runUntil ([this] { return shownEditor() != nullptr; })) << "the bottom panel shows the track editor";
        EXPECT_EQ (shownEditor()->track(), project->tracks().get().front());
        pointer = std::make_unique<WindowPointer> (*editor);
    }

    // The bottom panel's track editor; null while it shows none.
    EditTrackView* shownEditor() const { return dynamic_cast<EditTrackView*> (screen->bottomPanel().editor()); }
    // Dereferences without a check, so it is only for use while the bottom panel shows a track
    // editor; openInTheEditor waits for that.
    EditTrackView& trackEditor() const { return *shownEditor(); }

    // The editor's chain row once it shows the chain.
    TrackChainView& rowOf (const std::shared_ptr<Chain>& chain)
    {
        // The row is looked up again on each poll, so a row the editor swaps in while waiting is
        // found too.
        EXPECT_TRUE (runUntil ([&] { return trackEditor().chainRow() != nullptr && trackEditor().chainRow()->chain() == chain; }));
        return *trackEditor().chainRow();
    }

    // Scrolls the editor's row so both components show, the leftmost at the left edge.
    void scrollToShow (juce::Component& first, juce::Component& second)
    {
        auto& scroller = trackEditor().scroller();
        auto* content = scroller.getViewedComponent();
        // Both left edges are measured in the coordinates of the scrolled content, so the result
        // does not depend on where the view stands now.
        const auto left = std::min (content->getLocalArea (&first, first.getLocalBounds()).getX(),
                                    content->getLocalArea (&second, second.getLocalBounds()).getX());
        // Leaves 8 pixels of room on the left, without going below zero: with cards at 300 and 520
        // the view moves to 292 and the first card appears at 8; with a card at 5 it stays at 0.
        scroller.setViewPosition (std::max (0, left - 8), 0);
        const auto shown = [&scroller] (juce::Component& part)
        {
            // Only the centre has to lie left of the view's right edge. In a view 600 wide, a card
            // from 500 to 680 passes with its centre at 590, although its right end is cut off.
            return scroller.getLocalArea (&part, part.getLocalBounds()).getCentreX() < scroller.getWidth();
        };
        EXPECT_TRUE (shown (first) && shown (second)) << "the two do not fit in the editor's width";
    }

    // Where a press on an item's card starts a drag: its title in the card's top bar.
    juce::Point<int> titleOf (VideoEffectListView::Card& card)
    {
        auto* content = dynamic_cast<EffectCardView*> (card.content());
        EXPECT_NE (content, nullptr) << "the list shows the program's effect cards";
        auto& actions = content->effectCard().actions();
        // The title's bounds are in the action bar's own coordinates, so the point is passed
        // together with that component.
        return pointer->at (actions, actions.titleBounds().getCentre());
    }

    std::shared_ptr<Project> project;
    // Not owned: it belongs to the editor's view tree and is null until openInTheEditor has run.
    ProjectView* screen = nullptr;
    std::unique_ptr<WindowPointer> pointer;
};

// Follows one shader through three lists: the first chain, the track's post effects, the second
// chain. The checks compare pointers, so a drag that left a copy behind or delivered one would
// fail.
TEST_F (TrackEditingApp, AnEffectDragsFromOneChainIntoAnotherByWayOfThePostRow)
{
    openInTheEditor();
    const auto track = project->tracks().get().front();
    const auto first = track->modules().get().front();
    ASSERT_EQ (first->videoEffects().get().size(), 1u);
    const auto shader = first->videoEffects().get().front();
    // The second chain starts with one effect of its own, which gives the later drop a card to
    // land on and makes the resulting order visible.
    auto second = std::make_shared<Chain> (Chain::EffectList { plainEffect() });
    second->setName ("Second");
    const auto resident = second->videoEffects().get().front();
    track->addChain (second, false);
    track->isPostFXEnabled().setIsOn (true);
    // The switch is set on the model, so the test waits for the view to show the post row before
    // using its cards.
    ASSERT_TRUE (runUntil ([&] { return rowOf (first).postRow().isShown(); }));

    // Out of the first chain onto the post row's "+ Add": the shader goes to the post effects.
    auto& firstRow = rowOf (first);
    ASSERT_EQ (firstRow.effectList().cards().size(), 1u);
    scrollToShow (*firstRow.effectList().cards()[0], *firstRow.postRow().addCard());
    // The points are worked out after the scroll, since scrolling moves both cards within the
    // window.
    pointer->dragAlong (titleOf (*firstRow.effectList().cards()[0]), pointer->centreOf (*firstRow.postRow().addCard()));
    ASSERT_TRUE (runUntil ([&] { return track->lockedEffects().get().size() == 1; }));
    EXPECT_EQ (track->lockedEffects().get().front(), shader);
    EXPECT_TRUE (first->videoEffects().get().empty());
    // The second drag must not begin while the first is still held as current, and the model may
    // change before that is cleared.
    EXPECT_TRUE (runUntil ([&] { return rowOf (first).dragged()->current() == nullptr; })) << "the drag is over";

    // The second chain shown, then from the post row onto its card: the shader lands after it.
    trackEditor().scroller().setViewPosition (0, 0);
    // Row 1 is the second chain, as it was added after the one the track already had.
    pointer->click (*trackEditor().sourcePanel().chainList().rows().at (1));
    auto& secondRow = rowOf (second);
    ASSERT_NE (secondRow.postRow().effectList(), nullptr);
    // The post effects belong to the track and not to a chain, so the shader dropped through the
    // first chain's row turns up in the second chain's row as well.
    ASSERT_TRUE (runUntil ([&] { return secondRow.postRow().effectList()->cards().size() == 1; }));
    scrollToShow (*secondRow.effectList().cards()[0], *secondRow.postRow().effectList()->cards()[0]);
    pointer->dragAlong (titleOf (*secondRow.postRow().effectList()->cards()[0]), titleOf (*secondRow.effectList().cards()[0]));
    ASSERT_TRUE (runUntil ([&] { return second->videoEffects().get().size() == 2; }));
    EXPECT_EQ (second->videoEffects().get(), (Chain::EffectList { resident, shader }));
    EXPECT_TRUE (track->lockedEffects().get().empty());
    // Clicking the second chain changed which chain the editor shows, not which one is active.
    EXPECT_EQ (track->activeModule(), first) << "the playing chain stays the one that played";
}

// Starts with one chain on each track, [staying] and [moved], and ends with [moved, staying] and
// an empty list.
TEST_F (TrackEditingApp, AChainDragsToAnotherTrackInTheTrackOverview)
{
    openInTheEditor();
    screen->topBar().symbolButton ("list.bullet.rectangle")->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return screen->trackOverview() != nullptr && screen->trackOverview()->cards().size() == 2; }));
    // A copy of the list, taken before the drag, so the indexes below keep meaning the same
    // tracks.
    const auto tracks = project->tracks().get();
    const auto moved = tracks[1]->modules().get().front();
    const auto staying = tracks[0]->modules().get().front();

    auto& overview = *screen->trackOverview();
    // The cards can exist before their rows do, so the rows are waited for before they are
    // indexed.
    ASSERT_TRUE (runUntil ([&] { return overview.cards()[0]->rows().size() == 1 && overview.cards()[1]->rows().size() == 1; }));
    pointer->dragAlong (pointer->centreOf (*overview.cards()[1]->rows()[0]), pointer->centreOf (*overview.cards()[0]->rows()[0]));
    ASSERT_TRUE (runUntil ([&] { return tracks[0]->modules().get().size() == 2; }));
    EXPECT_EQ (tracks[0]->modules().get(), (Track::ChainList { moved, staying })) << "the chain lands before the row it entered";
    // A track may give away its last chain: it stays in the project with an empty list.
    EXPECT_TRUE (tracks[1]->modules().get().empty());
    EXPECT_EQ (tracks[0]->activeModule(), staying) << "the first track keeps playing its chain";
    EXPECT_TRUE (runUntil ([&] { return overview.cards()[0]->rows().size() == 2 && overview.cards()[1]->rows().empty(); }));
}

// Goes from button to menu to sheet, then checks the save in three places: the chain's own name,
// the file on disk and the saved chains of the running instance.
TEST_F (TrackEditingApp, AChainSavedFromItsMenuIsInTheSavedChains)
{
    openInTheEditor();
    const auto chain = project->tracks().get().front()->modules().get().front();
    auto* menuButton = trackEditor().sourcePanel().chainList().rows().at (0)->chainMenuButton();
    ASSERT_NE (menuButton, nullptr) << "the shown chain has the menu";
    pointer->click (*menuButton);
    // The menu must be showing and not merely exist, because the next click is aimed at its place
    // in the window.
    ASSERT_TRUE (runUntil ([&] { return menuButton->menu() != nullptr && menuButton->menu()->isShowing(); }));
    pointer->click (menuButton->menu()->saveButton());
    ASSERT_TRUE (runUntil ([&] { return menuButton->saveSheet() != nullptr; }));
    auto* sheet = menuButton->saveSheet();
    EXPECT_TRUE (sheet->sheet().isShowing()) << "the sheet covers the window";

    sheet->nameField().setText ("Night Drive", true);
    pointer->click (sheet->saveButton());
    // From here on the button has no sheet, so the local sheet pointer must not be used again.
    ASSERT_TRUE (runUntil ([&] { return menuButton->saveSheet() == nullptr; })) << "a good save closes the sheet";
    // Saving also renames the chain in the project, not just the saved one.
    EXPECT_EQ (chain->name().get(), "Night Drive");

    const auto folder = ChainPresetFiles::chainsFolder();
    ASSERT_TRUE (folder.has_value());
    // The file takes its name from the text typed into the sheet, with .json added.
    EXPECT_TRUE (std::filesystem::exists (*folder / "Night Drive.json"));
    const auto library = instance->globalState()->savedChainsManager();
    library->setIsLayer (false);
    const auto saved = library->savedItems().get();
    // Exactly one entry is expected, which relies on the library being empty when the test starts.
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved.front()->title(), "Night Drive");
    EXPECT_NE (saved.front()->chain()->id(), chain->id()) << "the library holds a copy";
}

// Walks the same path twice, from menu to settings to confirmation, answering with the first
// button and then with the second.
TEST_F (TrackEditingApp, ATrackIsDeletedFromItsMenuOnlyAfterTheConfirmation)
{
    openInTheEditor();
    // Held before anything is deleted, because index 1 no longer exists once the first track is
    // gone.
    const auto second = project->tracks().get()[1];
    auto& menu = trackEditor().sourcePanel().trackMenu();
    pointer->click (menu);
    ASSERT_TRUE (runUntil ([&] { return menu.settings() != nullptr && menu.settings()->isShowing(); }));
    pointer->click (menu.settings()->deleteButton());
    ASSERT_TRUE (runUntil ([&] { return menu.deleteConfirmation() != nullptr; }));
    EXPECT_EQ (project->tracks().get().size(), 2u) << "nothing goes before the answer";

    // Cancel keeps the track; a second try with "Delete" removes it.
    pointer->click (*menu.deleteConfirmation()->buttons().at (0));
    // The first confirmation has to be gone before the second try, or the later wait could be met
    // by the old one.
    ASSERT_TRUE (runUntil ([&] { return menu.deleteConfirmation() == nullptr; }));
    EXPECT_EQ (project->tracks().get().size(), 2u);
    pointer->click (menu);
    ASSERT_TRUE (runUntil ([&] { return menu.settings() != nullptr && menu.settings()->isShowing(); }));
    pointer->click (menu.settings()->deleteButton());
    ASSERT_TRUE (runUntil ([&] { return menu.deleteConfirmation() != nullptr; }));
    pointer->click (*menu.deleteConfirmation()->buttons().at (1));

    // The menu belonged to the editor of the deleted track, so the checks from here on go through
    // the project, the app state and the screen, and leave it alone.
    ASSERT_TRUE (runUntil ([&] { return project->tracks().get().size() == 1; }));
    EXPECT_EQ (project->tracks().get().front(), second);
    // The deleted track was the current one, so the current track has to move to the one that
    // remains.
    EXPECT_EQ (instance->appState()->currentTrack().get(), second);
    ASSERT_TRUE (runUntil ([&] { return shownEditor() != nullptr && shownEditor()->track() == second; }))
        << "the editor moves on to the track that stays";
    EXPECT_EQ (screen->trackList()->cards().size(), 1u);
}

} // namespace
} // namespace qv::test
