// The project editor's panels in the running instance: the bottom panel's track editor shows the
// current track's item cards with their mixer strips and the track's own strip, the top bar the macro strip; a
// knob dragged through the window moves its parameter with the pointer held and always given
// back; Ctrl-C and Ctrl-X on a focused card put the item on the desktop clipboard as text that
// reads back; the blend menus set the mixers; the mask button opens the drawing editor over the
// picture. Run under a display (xvfb-run when there is none).
#include "ProjectEditorAppSupport.h"

#include "platform/coding/Json.h"
#include "plugin/appstate/AppState.h"
#include "plugin/state/MouseManager.h"
#include "project/Chain.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/control/LinkBPMView.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/controls/FloatParameterView.h"
#include "ui/controls/ParameterView.h"
#include "ui/controls/StyledButton.h"
#include "ui/panels/ModMacroView.h"
#include "ui/panels/ModSourceView.h"
#include "ui/panels/ProjectBottomView.h"
#include "ui/project/DrawingView.h"
#include "ui/project/MixerBlendModeView.h"
#include "ui/project/MixerBlendViewEffect.h"
#include "ui/project/ProjectTopView.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackBottomView.h"
#include "ui/project/EditTrackSourceView.h"
#include "ui/project/EditTrackView.h"
#include "ui/project/EffectCardView.h"
#include "ui/project/TrackChainView.h"
#include "ui/project/VideoEffectListView.h"
#include "ui/project/VideoEffectView.h"
#include "ui/renderview/RenderViewComponent.h"
#include "values/FloatValue.h"
#include "values/Parameter.h"
#include "values/ParameterSourceData.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qv::test {
namespace {

Json readJson (const std::filesystem::path& file)
{
    std::ifstream in (file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse (text.str());
}

class ProjectEditorPanelsApp : public ProjectEditorApp
{
protected:
    // The bottom panel's editor of the current track, once the editor shows one.
    EditTrackView& trackEditor()
    {
        auto* screen = editor->rootView().projectView();
        EXPECT_NE (screen, nullptr);
        EXPECT_TRUE (runUntil ([screen] { return dynamic_cast<EditTrackView*> (screen->bottomPanel().editor()) != nullptr; }));
        return *dynamic_cast<EditTrackView*> (screen->bottomPanel().editor());
    }

    // The item cards of the chain the editor shows, in order; none without a chain row.
    std::vector<VideoEffectView*> cards()
    {
        std::vector<VideoEffectView*> shown;
        if (auto* row = trackEditor().chainRow())
            for (auto* card : row->effectList().cards())
                if (auto* content = dynamic_cast<EffectCardView*> (card->content()))
                    shown.push_back (&content->effectCard());
        return shown;
    }

    // The track's own mixer strip, under its parameters in the source panel.
    TrackBottomView& trackStrip()
    {
        auto* strip = dynamic_cast<TrackBottomView*> (trackEditor().sourcePanel().mixerStripView());
        EXPECT_NE (strip, nullptr);
        return *strip;
    }

    // The first track's layer gets a float parameter "Speed" at 0.5, in the package itself.
    void giveTheFirstLayerASpeedParameter()
    {
        const auto file = copyOfTheExample() / "project";
        auto record = readJson (file);
        auto& scene = record["tracks"][0]["modules"][0]["video_effects"][0]["renderer"]["isf"]["_0"];
        scene["parameters"] = Json::array ({ JsonCoder<Parameter>::encode (
            Parameter ("Speed", ParameterType::float_, ParameterValue (std::make_shared<FloatValue> (0.5f)))) });
        std::ofstream (file) << record.dump();
    }

    MouseManager& mouse() { return *instance->globalState()->mouseManager(); }

    // A key as the window hands it to the focused component.
    void pressKeyInTheWindow (const juce::KeyPress& key)
    {
        ASSERT_NE (editor->getPeer(), nullptr);
        editor->getPeer()->handleKeyPress (key);
        runUntil ([] { return true; });
    }
};

TEST_F (ProjectEditorPanelsApp, TheBottomPanelShowsTheCurrentTracksCardsAndTheBarItsMacroStrip)
{
    giveTheFirstLayerASpeedParameter();
    const auto project = openExample();
    auto& root = showEditor();
    auto* screen = root.projectView();
    ASSERT_NE (screen, nullptr);

    auto& items = trackEditor();
    const auto first = project->tracks().get()[0];
    EXPECT_EQ (items.track(), first);
    auto cards = this->cards();
    ASSERT_EQ (cards.size(), 1u);
    EXPECT_EQ (cards[0]->item(), first->selectedChain()->videoEffects().get()[0]);
    EXPECT_TRUE (cards[0]->isShowing());
    ASSERT_NE (cards[0]->mixerStrip(), nullptr);
    EXPECT_TRUE (cards[0]->mixerStrip()->isShowing());
    EXPECT_TRUE (trackStrip().isShowing());

    // The panel lies along the foot, under the picture, at the height of what it hosts.
    const auto panel = screen->bottomPanel().getBounds();
    EXPECT_EQ (panel.getBottom(), screen->getHeight());
    EXPECT_EQ (panel.getY(), root.renderView()->getBounds().getBottom());
    EXPECT_EQ (panel.getHeight(), items.getHeight() + 2 * ProjectBottomView::padding);
    EXPECT_GE (items.getHeight(), VideoEffectView::height);

    // The macro strip in the bar: the tempo, and a macro once something follows it.
    auto& macros = screen->topBar().macroStrip();
    EXPECT_TRUE (macros.isShowing());
    EXPECT_TRUE (macros.tempoControl().isShowing());
    EXPECT_EQ (macros.colorMacro(), nullptr) << "nothing follows the colour macro";
    EXPECT_TRUE (macros.globalMacros().empty());
    const auto speed = cards[0]->parameterViews().at (0)->shownParameter();
    std::get<std::shared_ptr<FloatValue>> (speed->value())->setMap (ParameterSourceData (ParameterSource::color, 0));
    project->updateModUsage();
    ASSERT_TRUE (runUntil ([&] { return macros.colorMacro() != nullptr; }));
    EXPECT_TRUE (macros.colorMacro()->isShowing());
    EXPECT_TRUE (screen->topBar().getBounds().contains (root.getLocalArea (&macros, macros.getLocalBounds())));

    // Another current track gets its own editor in the same place.
    const auto second = project->tracks().get()[1];
    instance->appState()->setCurrentTrack (second);
    ASSERT_TRUE (runUntil ([&] { return trackEditor().track() == second; }));
    cards = this->cards();
    ASSERT_EQ (cards.size(), 1u);
    EXPECT_EQ (cards[0]->item(), second->selectedChain()->videoEffects().get()[0]);

    // Full screen leaves the panel out.
    instance->appState()->setFullscreen (true);
    EXPECT_FALSE (screen->bottomPanel().isVisible());
    EXPECT_EQ (root.renderView()->getBounds(), screen->getLocalBounds());
}

TEST_F (ProjectEditorPanelsApp, AKnobDragThroughTheWindowMovesItsParameterWithThePointerHeldThenGivenBack)
{
    giveTheFirstLayerASpeedParameter();
    openExample();
    showEditor();
    auto cards = this->cards();
    ASSERT_EQ (cards.size(), 1u);
    const auto controls = cards[0]->parameterViews();
    ASSERT_EQ (controls.size(), 1u);
    auto* knob = dynamic_cast<FloatParameterView*> (controls[0]->control());
    ASSERT_NE (knob, nullptr);
    const auto value = knob->parameter();
    EXPECT_EQ (value->inputValue(), 0.5f);

    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    bool heldDuring = false, hiddenDuring = false;
    dragThroughTheWindow (*knob, { knob->getWidth() / 2, knob->getHeight() / 2 }, { -15, -15 }, [&]
    {
        heldDuring = mouse().isPressed();
        hiddenDuring = source.isUnboundedMouseMovementEnabled();
    });
    EXPECT_TRUE (heldDuring) << "the drag holds the pointer";
    EXPECT_TRUE (hiddenDuring);
    EXPECT_NEAR (value->inputValue(), 0.5f + 30.0f / 300.0f, 1e-3f);
    EXPECT_FALSE (mouse().isPressed()) << "the release gives the pointer back";
    EXPECT_FALSE (source.isUnboundedMouseMovementEnabled());
    EXPECT_DOUBLE_EQ (mouse().delta(), 15.0) << "the manager keeps the last drag step, upward positive";
    EXPECT_TRUE (mouse().hasMonitors());
}

TEST_F (ProjectEditorPanelsApp, AKnobThatGoesAwayMidDragGivesThePointerBack)
{
    giveTheFirstLayerASpeedParameter();
    const auto project = openExample();
    showEditor();
    auto* knob = dynamic_cast<FloatParameterView*> (cards().at (0)->parameterViews().at (0)->control());
    ASSERT_NE (knob, nullptr);

    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    bool hiddenDuring = false;
    dragThroughTheWindow (*knob, { knob->getWidth() / 2, knob->getHeight() / 2 }, { -10, -10 }, [&]
    {
        hiddenDuring = source.isUnboundedMouseMovementEnabled();
        // The card goes while the button is still down: another track becomes current.
        instance->appState()->setCurrentTrack (project->tracks().get()[1]);
        runUntil ([&] { return trackEditor().track() == project->tracks().get()[1]; });
        EXPECT_FALSE (mouse().isPressed());
        EXPECT_FALSE (source.isUnboundedMouseMovementEnabled());
    });
    EXPECT_TRUE (hiddenDuring);
    EXPECT_FALSE (mouse().isPressed());
    EXPECT_FALSE (source.isUnboundedMouseMovementEnabled());
}

TEST_F (ProjectEditorPanelsApp, CopyAndCutOfAFocusedCardPutTheItemOnTheClipboardAsTextThatReadsBack)
{
    const auto project = openExample();
    showEditor();
    const auto chain = project->tracks().get()[0]->selectedChain();
    const auto item = chain->videoEffects().get().at (0);
    auto* card = cards().at (0);

    // Without the keyboard focus the keys are not the card's.
    juce::SystemClipboard::copyTextToClipboard ("before");
    editor->rootView().grabKeyboardFocus();
    pressKeyInTheWindow (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");

    // A click on the card focuses it; Ctrl-C copies.
    card->mouseUp (qv::testing::mouseEventAt (*card, { 10.0f, 40.0f }, 1, juce::ModifierKeys()));
    ASSERT_TRUE (runUntil ([card] { return card->hasKeyboardFocus (true); }));
    pressKeyInTheWindow (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
    const auto copied = juce::SystemClipboard::getTextFromClipboard().toStdString();
    const auto readBack = VideoEffect::fromTransferText (copied);
    ASSERT_NE (readBack, nullptr);
    EXPECT_EQ (readBack->id(), item->id());
    EXPECT_EQ (readBack->transferText(), item->transferText());
    EXPECT_EQ (chain->videoEffects().get().size(), 1u) << "a copy leaves the item in place";

    // Ctrl-X copies, then the track's editor takes the item out of its chain.
    juce::SystemClipboard::copyTextToClipboard ("before");
    pressKeyInTheWindow (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (runUntil ([&] { return chain->videoEffects().get().empty(); }));
    const auto cut = VideoEffect::fromTransferText (juce::SystemClipboard::getTextFromClipboard().toStdString());
    EXPECT_EQ (cut->transferText(), item->transferText());
    EXPECT_TRUE (runUntil ([this] { return cards().empty(); }));
}

TEST_F (ProjectEditorPanelsApp, TheBlendMenusSetTheItemsAndTheTracksMixers)
{
    const auto project = openExample();
    showEditor();
    const auto track = project->tracks().get()[0];
    const auto item = track->selectedChain()->videoEffects().get().at (0);

    // The card's menu: the effect modes by display name, ticked at the mixer's.
    auto& cardMenu = cards().at (0)->mixerStrip()->blendMenu();
    ASSERT_EQ (cardMenu.items().size(), fxBlendModes.size());
    EXPECT_EQ (cardMenu.label(), "Blend");
    EXPECT_EQ (cardMenu.title(), std::string (displayName (item->mixer().blendMode())));
    cardMenu.choose (2);
    ASSERT_TRUE (runUntil ([&] { return item->mixer().blendMode() == fxBlendModes[2]; }));
    EXPECT_EQ (cards().at (0)->mixerStrip()->blendMenu().title(), std::string (displayName (fxBlendModes[2])));

    // The track's strip: the layer modes by raw value.
    auto& trackMenu = trackStrip().blendMode().menu();
    ASSERT_EQ (trackMenu.items().size(), layerBlendModes.size());
    trackMenu.choose (4);
    ASSERT_TRUE (runUntil ([&] { return track->mixer().blendMode() == layerBlendModes[4]; }));
    EXPECT_EQ (trackStrip().blendMode().menu().title(), std::string (rawValue (layerBlendModes[4])));
}

TEST_F (ProjectEditorPanelsApp, TheMaskButtonGivesTheItemAMaskAndOpensItsDrawingEditorOverThePicture)
{
    const auto project = openExample();
    auto& root = showEditor();
    auto* screen = root.projectView();
    const auto item = project->tracks().get()[0]->selectedChain()->videoEffects().get().at (0);
    ASSERT_EQ (item->mixer().mask(), nullptr);

    cards().at (0)->mixerStrip()->pressMask();
    ASSERT_TRUE (runUntil ([&] { return screen->maskEditor() != nullptr; }));
    const auto mask = std::dynamic_pointer_cast<MaskRenderer> (item->mixer().mask());
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (screen->maskEditor()->mask(), mask);
    EXPECT_TRUE (screen->maskEditor()->isShowing());
    EXPECT_EQ (root.getLocalArea (screen->maskEditor(), screen->maskEditor()->getLocalBounds()), root.renderView()->getBounds());

    // A stroke through the window lands in the mask.
    auto& drawing = *screen->maskEditor();
    const auto area = drawing.drawingArea();
    dragThroughTheWindow (drawing, area.getCentre().toInt(), { 20, 20 });
    EXPECT_EQ (mask->shapes().get().size(), 1u);

    drawing.button ("Done")->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return screen->maskEditor() == nullptr; }));
    EXPECT_EQ (instance->appState()->editingMask().get(), nullptr);
}

} // namespace
} // namespace qv::test
