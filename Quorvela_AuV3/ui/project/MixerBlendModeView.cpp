/*
 * Mirrors a mixer's blend mode in a drop-down menu. Each change the mixer reports runs update,
 * which sets the selection, rebuilds the items and fits the view to the menu's ideal width.
 */
#include "ui/project/MixerBlendModeView.h"

#include "render/mix/ISFMixer.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/project/BlendModeMenus.h"

namespace qv {

MixerBlendModeView::MixerBlendModeView (std::shared_ptr<ISFMixer> shownMixer)
    : mixer (std::move (shownMixer))
{
    dropDown = std::make_unique<DropDownMenu> (std::string (layerBlendMenu.label), "", false, layerBlendMenu.items (mixer));
    addAndMakeVisible (*dropDown);
    mixerWatch = mixer->subscribe ([safe = juce::Component::SafePointer<MixerBlendModeView> (this)]
    {
        if (safe != nullptr)
            safe->update();
    });
    update();
}

MixerBlendModeView::~MixerBlendModeView() = default;

void MixerBlendModeView::update()
{
    dropDown->setSelection (std::string (rawValue (mixer->blendMode())));
    dropDown->setItems (layerBlendMenu.items (mixer));
    setSize (dropDown->getIdealWidth(), DropDownMenu::height);
    // setSize calls resized only when the size changes, so this call places the menu in the other
    // case too.
    resized();
}

void MixerBlendModeView::resized()
{
    dropDown->setBounds (getLocalBounds());
}

} // namespace qv
