// The chain list of a track with its chain menu, headless against a real project: rows, the
// menu's save, duplicate and delete, the save sheet with its writes into the chains folder, and
// chains dragged between two lists.
#include "TrackEditTestSupport.h"

#include "project/ChainPreset.h"
#include "project/DragTransfer.h"
#include "project/SavedChainsManager.h"
#include "ui/controls/ButtonImageText.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/StyledButton.h"
#include "ui/project/ChainEditButton.h"
#include "ui/project/ChainSaveView.h"
#include "ui/project/ChainSettingsView.h"
#include "ui/project/EditTrackListView.h"
#include "ui/project/ModalSheet.h"

#include "support/JuceEnvironment.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::test {
namespace {

// GoogleTest owns the registered environment and sets it up before the first test.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Lists the names in track order, so a comparison checks the order of the chains as well as their
// presence.
std::vector<std::string> chainNames (const Track& track)
{
    std::vector<std::string> names;
    for (const auto& chain : track.modules().get())
        names.push_back (chain->name().get());
    return names;
}

// Two tracks, "ab" + "c" and "x", with the first track's chain list in a window-sized parent.
class ChainMenuTest : public ::testing::Test
{
protected:
    // The list needs a parent of real size, since the delete confirmation is placed over the
    // window and not inside the list. The last call lets pending updates run before a test looks
    // at the rows.
    ChainMenuTest()
    {
        window.setSize (800, 600);
        list = std::make_unique<EditTrackListView> (edited.track (0), edited.environment(), true);
        list->setBounds (0, 0, 160, 200);
        window.addAndMakeVisible (*list);
        EditedProject::settle();
    }

    // Finds the first row that has the button, which is the row of the shown chain. Throwing makes
    // a missing button fail the test with a message and not through a null reference.
    ChainEditButton& menuButton()
    {
        for (auto* row : list->rows())
            if (auto* button = row->chainMenuButton())
                return *button;
        throw std::logic_error ("no chain menu button");
    }

    testing::TemporaryHome home;
    // Members are destroyed in reverse order: the list goes first, then its parent window, then
    // the project both of them show.
    EditedProject edited { { { "ab", "c" }, { "x" } } };
    juce::Component window;
    std::unique_ptr<EditTrackListView> list;
};

TEST_F (ChainMenuTest, OnlyTheShownChainHasTheMenuAndTheRename)
{
    const auto rows = list->rows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_NE (rows[0]->chainMenuButton(), nullptr);
    EXPECT_EQ (rows[1]->chainMenuButton(), nullptr);
    EXPECT_TRUE (rows[0]->nameLabel().isEditableOnDoubleClick());
    EXPECT_FALSE (rows[1]->nameLabel().isEditableOnDoubleClick());
    ASSERT_NE (list->addChainButton(), nullptr);

    // A press on the row is enough to select its chain; the settle afterwards lets the list move
    // the menu button to the new row.
    rows[1]->mouseDown (testing::mouseEventAt (*rows[1], { 40.0f, 5.0f }));
    EditedProject::settle();
    EXPECT_EQ (edited.track (0)->selectedChainIndex().get(), 1);
    EXPECT_EQ (rows[0]->chainMenuButton(), nullptr);
    EXPECT_NE (rows[1]->chainMenuButton(), nullptr);

    // Typing renames the chain at every keystroke.
    rows[1]->nameLabel().showEditor();
    ASSERT_NE (rows[1]->nameLabel().getCurrentTextEditor(), nullptr);
    // The caret goes to the end first, so that "c" becomes "c!" wherever opening the editor had
    // put it.
    rows[1]->nameLabel().getCurrentTextEditor()->moveCaretToEnd();
    rows[1]->nameLabel().getCurrentTextEditor()->insertTextAtCaret ("!");
    EditedProject::settle();
    EXPECT_EQ (edited.chain (0, 1)->name().get(), "c!");
}

TEST_F (ChainMenuTest, TheMenuOpensClosesAndDuplicatesThePlayingCopy)
{
    auto& button = menuButton();
    // The click is posted, so the menu has not opened until settle has run. The same button closes
    // it again.
    button.triggerClick();
    EditedProject::settle();
    ASSERT_TRUE (button.isMenuOpen());
    ASSERT_NE (button.menu(), nullptr);
    button.triggerClick();
    EditedProject::settle();
    EXPECT_FALSE (button.isMenuOpen());
    EXPECT_EQ (button.menu(), nullptr);

    // setMenuOpen works at once: the menu can be used on the next line without settling.
    button.setMenuOpen (true);
    button.menu()->duplicateButton().triggerClick();
    EditedProject::settle();
    const auto& track = *edited.track (0);
    // The copy of "ab" goes to the end of the track, behind "c", and not next to its original.
    EXPECT_EQ (chainNames (track), (std::vector<std::string> { "ab", "c", "ab (copy)" }));
    EXPECT_EQ (track.selectedIndex().get(), 2) << "the copy plays";
    // Compares the objects too, as an index alone would not show that the active module followed
    // the selection.
    EXPECT_EQ (track.activeModule(), track.modules().get()[2]);
    EXPECT_FALSE (button.isMenuOpen());
}

TEST_F (ChainMenuTest, SaveAndDeleteOnlyRaiseTheirFlags)
{
    auto& button = menuButton();
    button.setMenuOpen (true);
    button.menu()->saveButton().triggerClick();
    EditedProject::settle();
    EXPECT_NE (button.saveSheet(), nullptr);
    EXPECT_EQ (chainNames (*edited.track (0)).size(), 2u);
    // Cancelling takes the sheet away but leaves the menu open, so its delete button can still be
    // pressed below.
    button.saveSheet()->cancel();
    EditedProject::settle();
    EXPECT_EQ (button.saveSheet(), nullptr);

    button.menu()->deleteButton().triggerClick();
    EditedProject::settle();
    ASSERT_NE (button.deleteConfirmation(), nullptr);
    // The confirmation is up, yet both chains are still there: pressing Delete in the menu removes
    // nothing by itself.
    EXPECT_EQ (chainNames (*edited.track (0)).size(), 2u);
}

TEST_F (ChainMenuTest, DeleteAsksFirstThenRemovesTheChainAndClosesTheMenu)
{
    auto& button = menuButton();
    button.setMenuOpen (true);
    // Opens the confirmation directly and at once, without the posted click of the menu's button.
    button.showDeleteChain();
    auto* confirmation = button.deleteConfirmation();
    ASSERT_NE (confirmation, nullptr);
    EXPECT_TRUE (window.isParentOf (confirmation)) << "over the window";
    auto buttons = confirmation->buttons();
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->label().text, "Cancel");
    EXPECT_EQ (buttons[1]->label().text, "Delete");
    buttons[0]->triggerClick();
    EditedProject::settle();
    EXPECT_EQ (button.deleteConfirmation(), nullptr);
    EXPECT_TRUE (button.isMenuOpen()) << "Cancel leaves the menu as it was";
    EXPECT_EQ (chainNames (*edited.track (0)).size(), 2u);

    button.showDeleteChain();
    // The second button is Delete. Afterwards the test looks at the track alone, because the menu
    // button belonged to the row of the chain just removed.
    button.deleteConfirmation()->buttons()[1]->triggerClick();
    EditedProject::settle();
    EXPECT_EQ (chainNames (*edited.track (0)), std::vector<std::string> { "c" });
}

TEST_F (ChainMenuTest, DeletingTheLastChainLeavesTheTrackWithoutChains)
{
    // The second track has the single chain "x", so one deletion takes it to the empty state. Its
    // list is local and is destroyed before the window of the fixture.
    auto other = std::make_unique<EditTrackListView> (edited.track (1), edited.environment(), false);
    window.addAndMakeVisible (*other);
    EditedProject::settle();
    auto* button = other->rows()[0]->chainMenuButton();
    ASSERT_NE (button, nullptr);
    button->setMenuOpen (true);
    button->showDeleteChain();
    button->deleteConfirmation()->buttons()[1]->triggerClick();
    EditedProject::settle();
    // The track stays in the project with an empty chain list, and its view must then have no
    // rows.
    EXPECT_TRUE (edited.track (1)->modules().get().empty());
    EXPECT_TRUE (other->rows().empty());
}

// The save sheet over a chain, with a library of the chains folder.
class ChainSaveTest : public ::testing::Test
{
protected:
    // A sheet closed by its own button goes on a posted message: it goes here, while JUCE's
    // timers (its buttons' flash among them) still exist.
    void TearDown() override { EditedProject::settle(); }

    // The sheet reports its closing through the counter and is not deleted by it; the test holds
    // it, so it can be examined after a save or a cancel. A test may pass its own writer to make
    // saving fail.
    std::unique_ptr<ChainSaveView> sheet (ChainSaveView::Writer writer = ChainSaveView::defaultWriter())
    {
        return std::make_unique<ChainSaveView> (chain, library, [this] { ++closings; }, std::move (writer));
    }

    std::vector<std::string> savedTitles()
    {
        // Moves the library to the chains that are not layers and leaves it there, so a test that
        // wants layers must switch it afterwards.
        library->setIsLayer (false);
        std::vector<std::string> titles;
        for (const auto& preset : library->savedItems().get())
            titles.push_back (preset->title());
        std::sort (titles.begin(), titles.end());
        return titles;
    }

    std::vector<std::string> files()
    {
        std::vector<std::string> names;
        // Throws when the chains folder does not exist, so this may be called only after something
        // has been saved or the folder has been checked for. Directory order is unspecified, hence
        // the sort.
        for (const auto& entry : std::filesystem::directory_iterator (home.tree() / "chains"))
            names.push_back (entry.path().filename().string());
        std::sort (names.begin(), names.end());
        return names;
    }

    testing::TemporaryHome home;
    // Declared before the chain, whose items it makes.
    ItemLetters letters;
    std::shared_ptr<Chain> chain = std::make_shared<Chain> (letters.list ("ab"));
    std::shared_ptr<SavedChainsManager> library = std::make_shared<SavedChainsManager>();
    int closings = 0;
};

TEST_F (ChainSaveTest, CancelAndEscapePutTheOldNameBack)
{
    chain->setName ("Before");
    // Both rounds use the same chain: the second can start from "Before" only because the first
    // has put it back.
    for (const auto how : { "Cancel", "Escape" })
    {
        SCOPED_TRACE (how);
        auto view = sheet();
        EXPECT_EQ (view->oldName(), "Before");
        view->nameField().setText ("Typed", true);
        EditedProject::settle();
        EXPECT_EQ (chain->name().get(), "Typed") << "every keystroke renames the chain";
        if (std::string (how) == "Cancel")
            view->cancelButton().triggerClick();
        else
            view->nameField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        EditedProject::settle();
        EXPECT_EQ (chain->name().get(), "Before");
    }
    // One closing for each of the two sheets; neither way out reports twice.
    EXPECT_EQ (closings, 2);
    // The folder is tested first, as files() would throw without it. A folder that exists but is
    // empty is accepted too.
    EXPECT_FALSE (std::filesystem::exists (home.tree() / "chains") && ! files().empty());
}

TEST_F (ChainSaveTest, ReturnSavesACopyUnderTheNewNameIntoTheLibrary)
{
    const auto idBefore = chain->id();
    auto view = sheet();
    view->nameField().setText ("Night", true);
    // Return in the field does the work of the save button: it writes the file and closes the
    // sheet.
    view->nameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EditedProject::settle();
    EXPECT_EQ (closings, 1);
    EXPECT_EQ (chain->name().get(), "Night") << "the chain keeps the typed name";
    EXPECT_EQ (chain->id(), idBefore) << "the chain itself is not replaced";
    EXPECT_EQ (files(), std::vector<std::string> { "Night.json" });
    EXPECT_EQ (savedTitles(), std::vector<std::string> { "Night" }) << "the library read the folder again";
    const auto saved = library->savedItems().get().front();
    // The id of the copy differs, so the saved preset and the chain still in the project can be
    // told apart.
    EXPECT_NE (saved->chain()->id(), idBefore) << "the preset holds a copy of its own";
    EXPECT_FALSE (saved->isLayer());

    // Twice under the same name: a second file with a number; the layer switch goes into it.
    auto again = sheet();
    // The notification matters: the sheet learns of the switch as it would from a user's click.
    again->layerSwitch().setToggleState (true, juce::sendNotification);
    again->saveButton().triggerClick();
    EditedProject::settle();
    // "Night-1.json" comes first because the hyphen sorts before the full stop.
    EXPECT_EQ (files(), (std::vector<std::string> { "Night-1.json", "Night.json" }));
    library->setIsLayer (true);
    // Two files exist but one item is listed, since the first save was made with the layer switch
    // off.
    ASSERT_EQ (library->items().get().size(), 1u);
    EXPECT_TRUE (library->items().get().front()->isLayer());
}

TEST_F (ChainSaveTest, SaveTakesTheNameTheFieldHoldsBeforeItsChangeMessageArrives)
{
    auto view = sheet();
    // Typed, then saved at once: the field's change message is still on its way.
    view->nameField().setText ("Morning", true);
    // Called without settling, so save has to read the field itself and cannot rely on the rename
    // made by the change message. Were it to use the chain's old name, the file would be called
    // something else.
    view->save();
    EXPECT_EQ (chain->name().get(), "Morning");
    EXPECT_EQ (files(), std::vector<std::string> { "Morning.json" });
    // Delivers the late change message while the sheet still exists.
    EditedProject::settle();
}

TEST_F (ChainSaveTest, ANameFromOutsideBecomesOneSafeFileInTheChainsFolder)
{
    // One name climbs out of the folder, one holds a separator, one is a directory reference and
    // one is empty.
    for (const std::string name : { "../../escape", "a/b", "..", "" })
    {
        chain->setName (name);
        // The sheet is a temporary and is destroyed at the end of this statement, so the file must
        // be written before save returns.
        sheet()->save();
    }
    const auto names = files();
    // Four names give four files: none is refused, and none overwrites another even where the
    // cleaned names might agree.
    ASSERT_EQ (names.size(), 4u);
    for (const auto& each : names)
        EXPECT_EQ (each.find ('/'), std::string::npos);
    EXPECT_FALSE (std::filesystem::exists (home.tree() / "escape.json"));
    EXPECT_FALSE (std::filesystem::exists (home.documents() / "escape.json"));
}

TEST_F (ChainSaveTest, AFailedWriteKeepsTheSheetOpenWithTheReason)
{
    // Stands in for the real writer and fails each time, so the error path runs without touching
    // the disk.
    auto view = sheet ([] (const ChainPreset&) -> Result<std::filesystem::path, std::string> { return failure (std::string ("disk full")); });
    view->save();
    EXPECT_EQ (closings, 0);
    EXPECT_NE (view->errorText().find ("disk full"), std::string::npos);

    // The chains folder cannot be made: a file stands where it goes.
    std::filesystem::create_directories (home.tree());
    // The stream is a temporary and closes on this line, so the plain file is complete before the
    // real writer meets it.
    std::ofstream (home.tree() / "chains") << "not a folder";
    auto real = sheet();
    ::testing::internal::CaptureStderr();
    real->save();
    ::testing::internal::GetCapturedStderr();
    // Still zero after both sheets: a failed save must not report a closing, or the reason would
    // vanish with the sheet.
    EXPECT_EQ (closings, 0);
    EXPECT_FALSE (real->errorText().empty());
}

// Chains dragged between the lists of two tracks that share the dragged slot.
TEST_F (ChainMenuTest, AChainDraggedOntoARowOfAnotherListMovesThere)
{
    // The slot holds the chain being dragged. Passing the same one to both lists is what lets a
    // row of the first find a chain that started in the second.
    auto slot = std::make_shared<EditTrackListView::ChainSlot> (DragKind::chain);
    EditTrackListView first (edited.track (0), edited.environment(), false, slot);
    EditTrackListView second (edited.track (1), edited.environment(), false, slot);
    EditedProject::settle();

    const auto dragged = edited.chain (1, 0);
    // The ticket goes into the drag text, and the row uses that text to refer back to the slot.
    const auto ticket = slot->begin (dragged);
    const auto text = dragTransferText (ticket, *dragged);
    ASSERT_TRUE (first.rows()[1]->isInterestedInDragSource (dragOf (text, nullptr)));
    // Enter comes before drop, as in a real drag. The rows are fetched again for each call, since
    // the list may have changed in between.
    first.rows()[1]->itemDragEnter (dragOf (text, nullptr));
    first.rows()[1]->itemDropped (dragOf (text, nullptr));
    EditedProject::settle();
    // Coming from another list, "x" takes the place of the row it was dropped on and pushes "c"
    // back.
    EXPECT_EQ (chainNames (*edited.track (0)), (std::vector<std::string> { "ab", "x", "c" }));
    EXPECT_TRUE (edited.track (1)->modules().get().empty());
    EXPECT_EQ (slot->current(), nullptr) << "releasing empties the slot";
    EXPECT_EQ (first.rows().size(), 3u);
    EXPECT_TRUE (second.rows().empty());

    // Within a list, a chain dragged towards the end lands after the row.
    const auto again = slot->begin (edited.chain (0, 0));
    // No drop follows: entering the row already moves the chain. "ab" goes from index 0 onto "x"
    // at index 1, and the list becomes "x", "ab", "c".
    first.rows()[1]->itemDragEnter (dragOf (dragTransferText (again, *edited.chain (0, 0)), nullptr));
    EXPECT_EQ (chainNames (*edited.track (0)), (std::vector<std::string> { "x", "ab", "c" }));

    // A list with a slot of its own does not take this slot's drag.
    EditTrackListView alone (edited.track (0), edited.environment(), false);
    EditedProject::settle();
    const auto foreign = slot->begin (edited.chain (0, 0));
    ::testing::internal::CaptureStderr();
    alone.rows()[2]->itemDragEnter (dragOf (dragTransferText (foreign, *edited.chain (0, 0)), nullptr));
    // Compared as a whole, so the refusal must write this one line and nothing else; the order of
    // the chains stays as it was.
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "No drop to found or somthn\n");
    EXPECT_EQ (chainNames (*edited.track (0)), (std::vector<std::string> { "x", "ab", "c" }));
}

} // namespace
} // namespace qv::test
