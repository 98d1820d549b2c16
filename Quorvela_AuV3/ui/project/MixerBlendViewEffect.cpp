/*
 * Lays out a mixer's mix slider, blend menu and mask button in one strip and keeps them current.
 * Changes of the mixer run update, which also picks the mask button and the strip's width; changes
 * of the selected parameter run updateSelection, which only lights the slider. Creating a mask
 * sets it on the mixer, and the mixer's own notice then brings the new button in.
 */
#include "ui/project/MixerBlendViewEffect.h"

#include "plugin/appstate/AppState.h"
#include "render/mix/ISFMixer.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/project/BlendModeMenus.h"
#include "ui/project/MixerMaskButtonView.h"
#include "values/FloatValue.h"

#include <algorithm>

namespace qv {

MixerBlendViewEffect::MixerBlendViewEffect (std::shared_ptr<ISFMixer> shownMixer, ControlEnvironment controlEnvironment)
    : mixer (std::move (shownMixer)), environment (std::move (controlEnvironment))
{
    jassert (environment.appState != nullptr);
    // shared_from_this requires the dry/wet value to be owned by a shared pointer already.
    slider = std::make_unique<FloatValueSliderView> (mixer->dryWet().shared_from_this(), environment, std::nullopt, nullptr,
                                                     false, false, "Mix", true, true);
    addAndMakeVisible (*slider);
    menu = std::make_unique<DropDownMenu> (std::string (effectBlendMenu.label), "", false, effectBlendMenu.items (mixer));
    addAndMakeVisible (*menu);
    addMask = std::make_unique<ButtonImage> (maskSymbol, ButtonIconStyle {}, [this] { createMask(); });
    addMask->setTooltip ("Add Mask");
    // Added hidden; update decides whether it shows.
    addChildComponent (*addMask);

    mixerWatch = mixer->subscribe ([safe = juce::Component::SafePointer<MixerBlendViewEffect> (this)]
    {
        if (safe != nullptr)
            safe->update();
    });
    observer.observe (environment.appState->selectedParameter(), [this] { updateSelection(); });
    update();
    updateSelection();
}

MixerBlendViewEffect::~MixerBlendViewEffect() = default;

void MixerBlendViewEffect::updateSelection()
{
    const auto& chosen = environment.appState->selectedParameter().get();
    const auto* wrapped = chosen != nullptr ? std::get_if<SelectedParameter::Float> (&chosen->parameter()) : nullptr;
    // Matched by id, and only when the selected parameter holds a float value; any other kind, or
    // no selection, leaves the slider unlit.
    slider->setSelected (wrapped != nullptr && wrapped->value != nullptr && wrapped->value->id() == mixer->dryWet().id());
}

void MixerBlendViewEffect::update()
{
    menu->setSelection (std::string (displayName (mixer->blendMode())));
    menu->setItems (effectBlendMenu.items (mixer));

    // A mask read from a record no mask layer decoded is no mask this strip can draw: neither
    // button shows then.
    const auto mask = std::dynamic_pointer_cast<MaskRenderer> (mixer->mask());
    // The view is replaced only when the mask is a different object, so other mixer changes leave
    // the button in place.
    if (mask == nullptr)
        maskView.reset();
    else if (maskView == nullptr || maskView->mask() != mask)
    {
        maskView = std::make_unique<MixerMaskButtonView> (mask, environment.appState);
        addAndMakeVisible (*maskView);
    }
    // Kept while hidden: the button may be the one whose click gave the mixer its mask.
    addMask->setVisible (mixer->mask() == nullptr);
    // Comes after the mask buttons are settled, because idealWidth depends on which of them shows.
    setSize (idealWidth(), height);
    resized();
}

void MixerBlendViewEffect::createMask()
{
    auto mask = MaskRenderer::create();
    // The mixer shares the mask before the editor gets it, so what is drawn there belongs to the
    // mixer's mask.
    mixer->setMask (mask);
    environment.appState->setEditingMask (std::move (mask));
}

void MixerBlendViewEffect::pressMask()
{
    if (maskView != nullptr)
        maskView->button().triggerClick();
    else if (addMask->isVisible())
        addMask->triggerClick();
}

// With a menu 90 wide and a button 24 wide this gives 100 + 8 + 90 + 8 + 24 = 230. Without a
// button it is 206, as the second spacing stays.
int MixerBlendViewEffect::idealWidth() const
{
    const int button = maskView != nullptr ? maskView->getWidth() : addMask->isVisible() ? addMask->getIdealWidth() : 0;
    return sliderWidth + spacing + menu->getIdealWidth() + spacing + button;
}

void MixerBlendViewEffect::resized()
{
    auto area = getLocalBounds();
    // Cuts a slice off the left and centres the component vertically in it, no higher than the
    // strip: an item 20 high in a strip of 24 starts at y = 2.
    const auto place = [&area] (juce::Component& component, int width, int itemHeight)
    {
        component.setBounds (area.removeFromLeft (width).withSizeKeepingCentre (width, std::min (itemHeight, area.getHeight())));
        area.removeFromLeft (spacing);
    };
    place (*slider, sliderWidth, height);
    place (*menu, menu->getIdealWidth(), DropDownMenu::height);
    if (maskView != nullptr)
        place (*maskView, maskView->getWidth(), maskView->getHeight());
    else if (addMask->isVisible())
        place (*addMask, addMask->getIdealWidth(), addMask->getIdealHeight());
}

} // namespace qv
