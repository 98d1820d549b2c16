/*
 * Tests the card that stands for one layer or effect of a chain: its controls, bar switches,
 * folding, colours, and copy and cut. A fixture holds the item, its shader scene and a small owner
 * that records the actions, clipboard text and cuts the card sends out. Tests change the item or
 * press a control, then read the result back from the card, the item or the owner. Most of them
 * build the card through the fixture's show(), and those that need other constructor arguments
 * build their own. No message loop is run between a change and its check, so the card has to
 * follow its item and scene at once.
 */
#include "plugin/appstate/AppState.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ButtonImagePlain.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/controls/ParameterView.h"
#include "ui/controls/QuorvelaCardView.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/Theme.h"
#include "ui/panels/TimeMultiplierPicker.h"
#include "ui/panels/TimeSourcePickerView.h"
#include "ui/project/MaskRendererView.h"
#include "ui/project/MixerBlendViewEffect.h"
#include "ui/project/VideoEffectActionsView.h"
#include "ui/project/VideoEffectView.h"
#include "values/FloatValue.h"
#include "values/Parameter.h"

#include "project/project/ProjectTestSupport.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using Action = VideoEffectView::Action;

// Makes a new parameter object on each call, so two calls with the same name still give two
// different parameters.
std::shared_ptr<Parameter> floatParameter (const std::string& name, float value = 0.5f)
{
    return std::make_shared<Parameter> (name, ParameterType::float_, ParameterValue (std::make_shared<FloatValue> (value)));
}

// The same item read back as an effect over what lies below it.
std::shared_ptr<VideoEffect> asEffect (const VideoEffect& layer)
{
    // Goes through the transfer text, which gives a separate object: the layer passed in keeps its
    // own render type.
    auto record = nlohmann::json::parse (layer.transferText());
    record["render_type"] = "effect";
    return VideoEffect::fromTransferText (record.dump());
}

// The smallest owner of a card: it keeps what the card asks for, and what Copy and Cut write.
struct Owner
{
    std::vector<Action> actions;
    std::optional<std::string> clipboard;
    int cuts = 0;

    // Replaces the clipboard writer of the quiet environment, so Copy and Cut leave the system
    // clipboard alone. The lambda keeps a pointer to this owner, which must outlive the cards
    // built with it.
    ControlEnvironment environment (std::shared_ptr<AppState> appState)
    {
        auto environment = testing::quietEnvironment (std::move (appState));
        environment.copyToClipboard = [this] (const std::string& text) { clipboard = text; };
        return environment;
    }

    // Records actions in the order they are sent, duplicates included, so tests can compare whole
    // sequences.
    VideoEffectView::ActionHandler handler()
    {
        return [this] (Action action) { actions.push_back (action); };
    }
};

class ChainItemRow : public ::testing::Test
{
protected:
    ChainItemRow()
    {
        // Two parameters are the starting point of the tests; those that need another number set a
        // new list on the same scene.
        scene->setParameters ({ floatParameter ("Zoom"), floatParameter ("Spin") });
    }

    // Builds a new card and drops the previous one, so references from an earlier call, and those
    // taken through bar() or topBar(), are no longer valid. The constructor takes lockDisabled
    // before isLocked, the reverse of the order here.
    VideoEffectView& show (bool isLocked = false, bool lockDisabled = false)
    {
        row = std::make_unique<VideoEffectView> (item, scene, owner.environment (appState), false, false, lockDisabled, isLocked,
                                                 owner.handler());
        row->onCut = [this] { ++owner.cuts; };
        return *row;
    }

    VideoEffectActionsView& bar() { return row->actions(); }
    // The cast is unchecked and relies on the card having been built with a QuorvelaTopBar.
    QuorvelaTopBar& topBar() { return static_cast<QuorvelaTopBar&> (row->card().topBar()); }

    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<ISFSceneWrapper> scene = std::make_shared<ISFSceneWrapper> ("Transform");
    std::shared_ptr<VideoEffect> item = std::make_shared<VideoEffect> (ISFRenderWrapper::isf (scene));
    // Declared before the row, so it is destroyed after it: the row's callbacks point into this
    // object.
    Owner owner;
    std::unique_ptr<VideoEffectView> row;
};

TEST_F (ChainItemRow, ShowsAControlPerParameterThenTheMixerStripAndKeepsControlsByParameter)
{
    auto& card = show();
    EXPECT_EQ (card.getHeight(), VideoEffectView::height);
    auto controls = card.parameterViews();
    ASSERT_EQ (controls.size(), 2u);
    EXPECT_EQ (controls[0]->shownParameter()->name(), "Zoom");
    EXPECT_EQ (controls[1]->shownParameter()->name(), "Spin");
    ASSERT_NE (card.mixerStrip(), nullptr);
    // Both positions are compared directly, the control's bottom edge against the strip's top.
    EXPECT_LT (controls[0]->getBottom(), card.mixerStrip()->getY()) << "the mixer strip is under the controls";
    for (auto* control : controls)
    {
        EXPECT_GT (control->getHeight(), 40) << "a control keeps its own height";
        // The control's bounds are converted to the card's coordinates first, as it may be nested
        // several components deep.
        EXPECT_TRUE (card.getLocalBounds().contains (card.getLocalArea (control, control->getLocalBounds())));
    }
    EXPECT_EQ (card.maskEditor(), nullptr) << "a shader has no source editor";

    // A new list that keeps "Spin" keeps its control.
    auto* spin = controls[1];
    // The new list holds the same "Spin" object, moved from second to first place, and four new
    // parameters. The pointer comparison below shows that controls are matched by parameter and
    // not by position.
    const auto width = card.getWidth();
    scene->setParameters ({ scene->parameters().get()[1], floatParameter ("Fade"), floatParameter ("Hue"), floatParameter ("Glow"),
                            floatParameter ("Warp") });
    controls = card.parameterViews();
    ASSERT_EQ (controls.size(), 5u);
    EXPECT_EQ (controls[0], spin);
    EXPECT_GT (card.getWidth(), width) << "the card grows with its controls";

    // Without a scene there is nothing to list.
    VideoEffectView bare (item, nullptr, owner.environment (appState), false, false, false, false, nullptr);
    EXPECT_TRUE (bare.parameterViews().empty());
    EXPECT_NE (bare.mixerStrip(), nullptr);
}

TEST_F (ChainItemRow, FoldedShowsThePowerSwitchAloneAndTheNameWrittenUpwards)
{
    // Folded before the card is built, so this covers the state a card starts in; the drag below
    // covers a change on a living card.
    item->setFolded (true);
    auto& card = show();
    EXPECT_TRUE (card.card().look().isFolded);
    EXPECT_EQ (card.card().look().foldedText, std::optional<std::string> ("Transform"));
    EXPECT_TRUE (bar().powerSwitch().isVisible());
    EXPECT_FALSE (bar().settingsSwitch().isVisible());
    // The lock switch is absent when folded, not merely hidden, so callers have to check the
    // pointer.
    EXPECT_EQ (bar().lockSwitch(), nullptr);
    EXPECT_TRUE (bar().titleBounds().isEmpty());
    EXPECT_EQ (card.getWidth(), QuorvelaCardView::minimumWidth);
    EXPECT_EQ (card.mixerStrip(), nullptr);

    // A dragged card folds the same way without folding its item.
    item->setFolded (false);
    // Folding has two sources, the item's own state and the drag. The drag changes the look alone,
    // so the item stays unfolded.
    card.setDragged (true);
    EXPECT_TRUE (card.card().look().isFolded);
    EXPECT_FALSE (item->isFolded().get());
}

TEST_F (ChainItemRow, DoubleClicksUnfoldOnTheContentAndFoldOrUnfoldOnTheBar)
{
    auto& card = show();
    card.setSize (card.getWidth(), VideoEffectView::height);
    const auto onContent = card.card().contentAreaBounds().getCentre().toFloat();
    // The title's centre is moved right by the bar's margin to get an x in the card's coordinates.
    const auto onBar = juce::Point<float> (static_cast<float> (bar().titleBounds().getCentreX() + QuorvelaTopBar::margin), 12.0f);

    // The row hears the clicks of everything inside it; the card fills it.
    testing::doubleClick (card, onContent);
    // The card is already unfolded here, so a toggle on the content would show up as a fold.
    EXPECT_FALSE (item->isFolded().get()) << "the content's double click never folds";
    testing::doubleClick (card, onBar);
    EXPECT_TRUE (item->isFolded().get());
    testing::doubleClick (card, onBar);
    EXPECT_FALSE (item->isFolded().get());
    item->setFolded (true);
    // The content area is asked for again, since the earlier point was taken from the unfolded
    // layout.
    testing::doubleClick (card, card.card().contentAreaBounds().getCentre().toFloat());
    EXPECT_FALSE (item->isFolded().get());
    // Every click of the card also asks for focus.
    EXPECT_FALSE (owner.actions.empty());
    // The number of requests is left open; what counts is that clicking and folding send no other
    // kind of action.
    for (const auto action : owner.actions)
        EXPECT_EQ (action, Action::focus);
}

TEST_F (ChainItemRow, SettingsSwitchSwapsTheControlsForTheClockPickersAndAsksForFocusEachTime)
{
    auto& card = show();
    // The one switch goes both ways: the first press replaces the controls and the strip with the
    // pickers, the second brings the controls back.
    ASSERT_TRUE (testing::pressButton (bar().settingsSwitch()));
    EXPECT_TRUE (card.isSettingsMode());
    EXPECT_TRUE (std::get<ButtonIconStyle> (bar().settingsSwitch().style()).active);
    EXPECT_TRUE (card.parameterViews().empty());
    EXPECT_EQ (card.mixerStrip(), nullptr);
    ASSERT_NE (card.multiplierPicker(), nullptr);
    ASSERT_NE (card.timeSourcePicker(), nullptr);
    EXPECT_LT (card.multiplierPicker()->getX(), card.timeSourcePicker()->getX()) << "the rate comes first";
    EXPECT_EQ (owner.actions, std::vector<Action> { Action::focus });

    // The pickers edit the item's clock.
    auto& rates = card.multiplierPicker()->menu();
    // Choosing writes to the item at once, and the menu's title follows the choice.
    rates.choose (7); // 1/2
    EXPECT_EQ (item->timeMultiplier().get(), TimeMultiplier::x128);
    EXPECT_EQ (rates.title(), "1/2");
    card.timeSourcePicker()->menu().choose (2);
    EXPECT_EQ (item->timeSource().get(), TimeSource::audioHigh);

    ASSERT_TRUE (testing::pressButton (bar().settingsSwitch()));
    EXPECT_FALSE (card.isSettingsMode());
    EXPECT_EQ (card.parameterViews().size(), 2u);
    // One request per press of the switch. The list holds just these two, so the choices made in
    // the pickers sent nothing.
    EXPECT_EQ (owner.actions, (std::vector<Action> { Action::focus, Action::focus }));
}

TEST_F (ChainItemRow, LockSwitchShowsTheLockedStateAndAsksToLockOrUnlock)
{
    struct Case
    {
        const char* what;
        bool isLocked;
        bool lockDisabled;
        // No symbol means that the card must have no lock switch at all; the action is empty in
        // the same case.
        std::optional<std::string> symbol;
        std::optional<Action> sent;
    };
    // The symbol shows the present state while the action asks for the opposite: a locked card
    // shows the closed lock and sends unlock.
    const Case cases[] = {
        { "locked", true, false, "lock.fill", Action::unlock },
        { "unlocked", false, false, "lock.open.fill", Action::lock },
        { "lock disabled", false, true, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The owner is shared by the cases, so the previous request must go before the exact
        // comparison below.
        owner.actions.clear();
        show (c.isLocked, c.lockDisabled);
        auto* lock = bar().lockSwitch();
        ASSERT_EQ (lock != nullptr, c.symbol.has_value());
        if (lock == nullptr)
            continue;
        EXPECT_EQ (lock->image(), *c.symbol);
        ASSERT_TRUE (testing::pressButton (*lock));
        // The action can be dereferenced here: the case without one has left the loop above.
        EXPECT_EQ (owner.actions, std::vector<Action> { *c.sent });
    }
    // Without a handler nothing is asked.
    VideoEffectView silent (item, scene, owner.environment (appState), false, false, false, false, nullptr);
    // Passes if the press with a null handler simply returns; there is no owner to look at.
    ASSERT_TRUE (testing::pressButton (*silent.actions().lockSwitch()));
}

TEST_F (ChainItemRow, PowerSwitchTurnsTheItemOnAndOffAndAnOffItemDimsItsControls)
{
    // Switched off before the card is built; the press then has to change the item, the symbol and
    // the look together.
    item->setEnabled (false);
    auto& card = show();
    EXPECT_EQ (bar().powerSwitch().image(), "circle.slash");
    EXPECT_FALSE (card.card().look().isEnabled);
    EXPECT_EQ (card.parameterViews().size(), 2u) << "an item that is off keeps its controls";
    ASSERT_TRUE (testing::pressButton (bar().powerSwitch()));
    EXPECT_TRUE (item->isEnabled().get());
    EXPECT_EQ (bar().powerSwitch().image(), "power");
    EXPECT_TRUE (card.card().look().isEnabled);
}

TEST_F (ChainItemRow, LayerCardsTakeOrangeAndEffectCardsTheProgramsAccent)
{
    // Both cards show the same scene and differ in the render type, so the accent can come from
    // nothing else.
    const auto effect = asEffect (*item);
    ASSERT_EQ (effect->renderType(), EffectType::effect);
    struct Case
    {
        const char* what;
        std::shared_ptr<VideoEffect> shown;
        juce::Colour accent;
    };
    const Case cases[] = {
        { "layer", item, Theme::system (SystemColour::orange) },
        { "effect", effect, juce::Colour (202, 54, 5) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The first flag is the focus. It has to be true here, because the pixel check below looks
        // for the accent in the bar.
        VideoEffectView card (c.shown, scene, owner.environment (appState), true, false, false, false, nullptr);
        EXPECT_EQ (card.accent(), c.accent);
        // The focused card's bar is drawn in the accent.
        const auto image = testing::paintComponent (card);
        // Halfway across the card and three pixels above the bar's lower edge. Each channel may
        // differ by 12 to allow for blending.
        const auto pixel = image.getPixelAt (card.getWidth() / 2, QuorvelaTopBar::height - 3);
        EXPECT_TRUE (testing::coloursNear (pixel, c.accent, 12)) << pixel.toDisplayString (true);
    }
}

TEST_F (ChainItemRow, LongNamesAreCutAt120Points)
{
    // A card wide enough that the bar has room past the cut.
    scene->setParameters ({ floatParameter ("A"), floatParameter ("B"), floatParameter ("C"), floatParameter ("D") });
    show();
    const auto shortWidth = bar().titleBounds().getWidth();
    // "Transform" is shorter than the limit, which shows that the title takes the width it needs
    // and not a fixed one.
    EXPECT_LT (shortWidth, VideoEffectActionsView::titleWidth);
    // setLook reports whether the look changed. Eighty wide letters go well past the limit, so the
    // title must stop at exactly titleWidth.
    EXPECT_TRUE (bar().setLook ({ std::string (80, 'W'), false, false, false, false }));
    EXPECT_EQ (bar().titleBounds().getWidth(), VideoEffectActionsView::titleWidth);
    EXPECT_FALSE (bar().setLook (bar().look())) << "an equal look changes nothing";
}

TEST_F (ChainItemRow, CopyAndCutPutTheItemsJsonOnTheClipboardAndItPastesBack)
{
    // Fold state and blend mode are moved away from their defaults, so a field lost on the way
    // through the text would be noticed.
    item->setFolded (true);
    item->mixer().setBlendMode (BlendMode::diffBO);
    auto& card = show();
    // commandModifier is Command on macOS and Ctrl on the other desktop platforms.
    EXPECT_TRUE (card.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 'c')));
    ASSERT_TRUE (owner.clipboard.has_value());
    const auto pasted = VideoEffect::fromTransferText (*owner.clipboard);
    ASSERT_NE (pasted, nullptr);
    // Reading the text back keeps the id, so the pasted item and the original share it.
    EXPECT_EQ (pasted->id(), item->id());
    EXPECT_EQ (pasted->mixer().blendMode(), BlendMode::diffBO);
    EXPECT_TRUE (pasted->isFolded().get());
    EXPECT_EQ (pasted->transferText(), *owner.clipboard) << "the record reads back whole";
    EXPECT_EQ (pasted->renderer().get().name(), "Transform");
    EXPECT_EQ (owner.cuts, 0);

    // Emptied so that the text found after Cut must have been written by Cut and not left over
    // from Copy.
    owner.clipboard.reset();
    EXPECT_TRUE (card.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 'x')));
    EXPECT_TRUE (owner.clipboard.has_value());
    // Cut writes the text and calls onCut; removing the item from its chain is left to whoever set
    // that callback.
    EXPECT_EQ (owner.cuts, 1) << "the owner takes the cut item out";
    // False tells JUCE that the key was not used, so it can go on to other components.
    EXPECT_FALSE (card.keyPressed (juce::KeyPress ('c', 0, 'c'))) << "a plain key is no command";
}

TEST_F (ChainItemRow, MaskLayerShowsEditMaskWhichOpensItsDrawingEditor)
{
    const auto mask = MaskRenderer::create();
    const auto layer = std::make_shared<VideoEffect> (ISFRenderWrapper::mask (mask));
    // This constructor takes no scene, as a mask layer is drawn by its renderer and not by a
    // shader.
    VideoEffectView card (layer, owner.environment (appState), false, false, owner.handler());
    ASSERT_NE (card.maskEditor(), nullptr);
    ASSERT_TRUE (testing::pressButton (card.maskEditor()->editButton()));
    // The button hands over the mask by setting it in the shared state; the same object is
    // expected there, not a copy.
    EXPECT_EQ (appState->editingMask().get(), mask);
}

} // namespace
} // namespace qv
