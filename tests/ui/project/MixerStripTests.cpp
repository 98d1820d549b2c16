/*
 * Checks that the mixer controls of an effect and of a track stay in step with the model behind
 * them. The tests work in both directions: they operate a control and read the mixer, track or UI
 * state, or they change the model and read the control. The effect's strip comes from a fixture,
 * while the track's strip is built inside its own test. Pressing the mask button takes effect
 * through the message queue, so those tests run the posted messages before they look.
 */
#include "plugin/appstate/AppState.h"
#include "project/Track.h"
#include "render/mix/ISFMixer.h"
#include "sources/generated/DrawShape.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/project/MixerBlendModeView.h"
#include "ui/project/MixerBlendViewEffect.h"
#include "ui/project/MixerMaskButtonView.h"
#include "ui/project/TrackBottomView.h"
#include "values/FloatValue.h"

#include "project/project/ProjectTestSupport.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// Initialising this pointer registers the environment before the tests run; GoogleTest takes
// ownership of it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Keeps the menu's order, so a comparison checks the order too and a position in the result is
// also the item's index in the menu.
std::vector<std::string> titlesOf (const DropDownMenu& menu)
{
    std::vector<std::string> titles;
    for (const auto& item : menu.items())
        titles.push_back (item.title);
    return titles;
}

// Chooses the menu item with the title, as the open menu does.
void choose (DropDownMenu& menu, const std::string& title)
{
    const auto titles = titlesOf (menu);
    const auto found = std::find (titles.begin(), titles.end(), title);
    // A failed assertion returns from this helper alone. The calling test carries on, so its next
    // expectations fail as well, and the title in the message tells which choice was missing.
    ASSERT_NE (found, titles.end()) << title;
    menu.choose (static_cast<std::size_t> (found - titles.begin()));
}

// A chain item's mixer in the strip, with the UI state the strip opens masks and selections in.
class EffectMixerStrip : public ::testing::Test
{
protected:
    // The order of these members matters: each initialiser below uses members above it, and the
    // strip, declared last, is destroyed first.
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<VideoEffect> item = test::shaderItem();
    // Points at the mixer inside the item but shares ownership of the item, so the mixer is never
    // deleted by itself and the item lives as long as this pointer.
    std::shared_ptr<ISFMixer> mixer { item, &item->mixer() };
    MixerBlendViewEffect strip { mixer, testing::quietEnvironment (appState) };
};

TEST_F (EffectMixerStrip, BlendMenuListsTheEffectModesByDisplayNameAndSetsTheBlackOutForms)
{
    EXPECT_EQ (strip.blendMenu().label(), "Blend");
    EXPECT_EQ (titlesOf (strip.blendMenu()), (std::vector<std::string> { "mix", "max", "alpha black", "diff", "add", "subtract",
                                                                          "hue", "center", "sides", "left", "right", "top", "bottom" }));
    struct Case
    {
        const char* chosen;
        BlendMode mode;
    };
    // The title and the mode behind it differ: "hue", "subtract" and "alpha black" set the BO
    // forms, while "left" sets the mode of the same name.
    const Case cases[] = { { "hue", BlendMode::hueBO }, { "subtract", BlendMode::subBO }, { "alpha black", BlendMode::alphaBlackBO },
                           { "left", BlendMode::left } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        choose (strip.blendMenu(), c.chosen);
        EXPECT_EQ (mixer->blendMode(), c.mode);
        EXPECT_EQ (strip.blendMenu().title(), c.chosen) << "the menu shows the mode it set";
    }
    // A mode set elsewhere shows by its display name.
    mixer->setBlendMode (BlendMode::subBO);
    EXPECT_EQ (strip.blendMenu().title(), "subtract");
}

TEST_F (EffectMixerStrip, MaskButtonMakesAnEmptyMaskOpensItsEditorAndLightsOnceItHoldsAShape)
{
    EXPECT_EQ (mixer->mask(), nullptr);
    ASSERT_TRUE (strip.newMaskButton().isVisible());
    strip.pressMask();
    ASSERT_TRUE (testing::runPostedMessages());
    // The cast also gives null when the mixer has no mask at all, so the next assertion covers
    // both a missing mask and one of another type.
    const auto mask = std::dynamic_pointer_cast<MaskRenderer> (mixer->mask());
    ASSERT_NE (mask, nullptr);
    EXPECT_TRUE (mask->shapes().get().empty());
    EXPECT_EQ (appState->editingMask().get(), mask);
    // The two buttons take turns: the one for a new mask hides once a mask exists, and the mask's
    // own button appears, unlit while the mask has no shapes.
    EXPECT_FALSE (strip.newMaskButton().isVisible());
    ASSERT_NE (strip.maskButton(), nullptr);
    EXPECT_FALSE (strip.maskButton()->isLit());

    mask->addShape (DrawShape ({ 10.0, 10.0 }, DrawShapeAlgorithm::circle));
    EXPECT_TRUE (strip.maskButton()->isLit());
    // The mask's own button opens the same mask again.
    appState->setEditingMask (nullptr);
    strip.pressMask();
    ASSERT_TRUE (testing::runPostedMessages());
    // Comparing pointers shows that the second press reopened the first mask, with its shape, and
    // did not make a fresh one.
    EXPECT_EQ (appState->editingMask().get(), mask);
    EXPECT_EQ (mixer->mask(), mask) << "no second mask";
}

TEST_F (EffectMixerStrip, MixSliderIsSelectedOnlyWhileItsDryWetIsTheSelectedParameter)
{
    EXPECT_EQ (strip.mixSlider().getWidth(), MixerBlendViewEffect::sliderWidth);
    EXPECT_FALSE (strip.mixSlider().isActive());
    // A second value of the same type: selecting it must leave the slider inactive, so the slider
    // has to match the value object itself and not merely the kind of parameter.
    const auto other = std::make_shared<FloatValue> (0.5f);
    appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { other }, "Other", {}, std::nullopt));
    EXPECT_FALSE (strip.mixSlider().isActive());
    // The selection carries a shared pointer to the very value the slider edits. This call needs
    // that value to be owned by a shared pointer already.
    appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { mixer->dryWet().shared_from_this() }, "Mix", {},
                                                         std::nullopt));
    EXPECT_TRUE (strip.mixSlider().isActive());
    appState->selectParameter (nullptr);
    EXPECT_FALSE (strip.mixSlider().isActive());
}

TEST (TrackBottomStrip, LayerMenuAndColourMenuSetTheTracksMixerAndColour)
{
    const auto track = test::plainTrack();
    // Shares ownership of the whole track while pointing at its mixer, as the track holds the
    // mixer by itself.
    const std::shared_ptr<ISFMixer> mixer (track, &track->mixer());
    mixer->setBlendMode (BlendMode::alphaBlack);
    TrackBottomView bottom (mixer, track);
    auto& blend = bottom.blendMode().menu();
    EXPECT_EQ (blend.label(), "Blend Mode");
    // This menu shows the mode's plain name, where the effect strip writes "alpha black". Its
    // entries also come in a different order, with "max" first.
    EXPECT_EQ (blend.title(), "alphaBlack");
    EXPECT_EQ (titlesOf (blend), (std::vector<std::string> { "max", "mix", "alphaBlack", "hue", "diff", "add", "subtract", "center",
                                                              "sides", "left", "right", "top", "bottom" }));
    choose (blend, "hue");
    // The same title means different modes in the two strips: "hue" is hue here and hueBO in the
    // effect's strip.
    EXPECT_EQ (mixer->blendMode(), BlendMode::hue) << "the layer menu's hue is the plain mode";
    // A black-out form it does not offer still shows as it is.
    mixer->setBlendMode (BlendMode::maxBO);
    EXPECT_EQ (blend.title(), "maxBO");

    // Set after the strip was built, so the title below shows that the menu follows the track and
    // does not just read it once.
    track->setColor (TrackColor::green);
    auto& colours = bottom.colorMenu();
    EXPECT_EQ (colours.label(), "UI Color");
    EXPECT_EQ (colours.title(), "green");
    EXPECT_EQ (titlesOf (colours), (std::vector<std::string> { "red", "orange", "yellow", "green", "blue", "indigo", "violet", "brown",
                                                                "gray", "pink" }));
    choose (colours, "pink");
    EXPECT_EQ (track->color().get(), TrackColor::pink);
    EXPECT_EQ (colours.title(), "pink");
    // Both menus stand on the strip's foot.
    EXPECT_EQ (bottom.blendMode().getBottom(), bottom.getHeight());
    EXPECT_EQ (colours.getBottom(), bottom.getHeight());
}

} // namespace
} // namespace qv
