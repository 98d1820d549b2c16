/*
 * Binds a panel of pickers and switches to the shared render settings, in both directions. A
 * choice in a control runs its handler, which writes to the settings and then calls
 * changedByUser() to store them. Changes to the settings come back through the subscriptions to
 * showSettings(), which sets the controls without notifying, so the two directions never feed each
 * other in a loop. The pickers rely on one numbering: an item's id is its enum value plus one, and
 * the handlers use the id minus one as an index into the same table that filled the picker.
 */
#include "ui/root/SettingsView.h"

#include "render/loop/RenderManager.h"
#include "render/loop/RenderSettings.h"
#include "ui/control/LinkSettingsView.h"
#include "ui/controls/Theme.h"

#include <cmath>
#include <utility>

namespace qv {

namespace {

// Combo box ids start at 1; each item's id is its case number plus one.
template <class Enum>
int itemID (Enum value) noexcept
{
    // A ComboBox reports 0 when nothing is selected, so a case whose value is 0 has to become id
    // 1.
    return static_cast<int> (value) + 1;
}

juce::String text (std::string_view view)
{
    // The length is passed along because a string_view need not end in a null character.
    return juce::String::fromUTF8 (view.data(), static_cast<int> (view.size()));
}

} // namespace

SettingsView::SettingsView (RenderSettings& settings, std::shared_ptr<RenderManager> renderManager, SaveSettings saveSettings,
                            std::shared_ptr<LinkManager> link)
    : renderSettings (settings),
      manager (std::move (renderManager)),
      save (std::move (saveSettings))
{
    // The handlers read these tables by position, so each must list its cases in enum order: value
    // 2 gets id 3 and is read back from index 2.
    for (const auto& preset : renderSizePresets)
        sizePicker.addItem (text (preset.label), itemID (preset.size));
    for (const auto& ratio : aspectRatioCases)
        aspectPicker.addItem (text (ratio.label), itemID (ratio.ratio));
    // The label is rounded to a whole number, so a rate of 29.97 would read 30; the id still names
    // the exact case.
    for (const auto& rate : frameRateCases)
        fpsPicker.addItem (juce::String (static_cast<int> (std::lround (rate.framesPerSecond))), itemID (rate.rate));

    sizePicker.setComponentID (sizeID);
    aspectPicker.setComponentID (aspectID);
    fpsPicker.setComponentID (fpsID);
    lofiSwitch.setComponentID (lofiID);
    outputSwitch.setComponentID (outputID);
    outputError.setComponentID (outputErrorID);
    saveError.setComponentID (saveErrorID);

    sizePicker.onChange = [this] { sizeChosen(); };
    aspectPicker.onChange = [this] { aspectChosen(); };
    fpsPicker.onChange = [this] { fpsChosen(); };
    lofiSwitch.onClick = [this] { lofiToggled(); };
    outputSwitch.onClick = [this] { outputToggled(); };

    outputError.setColour (juce::Label::textColourId, Theme::system (SystemColour::red));
    // A minimum scale of 1 keeps a long reason from being squeezed sideways; resized() gives it
    // the height of two rows instead.
    outputError.setMinimumHorizontalScale (1.0f);
    saveError.setColour (juce::Label::textColourId, Theme::system (SystemColour::red));
    saveError.setMinimumHorizontalScale (1.0f);

    for (auto* label : { &sizeLabel, &aspectLabel, &fpsLabel })
        addAndMakeVisible (*label);
    for (auto* control : std::initializer_list<juce::Component*> { &sizePicker, &aspectPicker, &fpsPicker, &lofiSwitch,
                                                                   &outputSwitch, &outputError, &saveError })
        addAndMakeVisible (*control);

    // One refresh serves all five signals by rereading everything. The subscriptions are declared
    // after the controls, so they are destroyed before the controls that showSettings() touches.
    const auto refresh = [this] (const auto&) { showSettings(); };
    sizeChanged = renderSettings.renderSize().subscribe (refresh);
    fpsChanged = renderSettings.fps().subscribe (refresh);
    lofiChanged = renderSettings.lofiUpscale().subscribe (refresh);
    outputChanged = renderSettings.syphonSettings().outputEnabled().subscribe (refresh);
    errorChanged = renderSettings.syphonSettings().startError().subscribe (refresh);

    if (link != nullptr)
    {
        // Made before setSize() below, because the height depends on it and resized() has to find
        // it to place it.
        linkSettings = std::make_unique<LinkSettingsView> (std::move (link));
        linkSettings->setComponentID (linkSettingsID);
        addAndMakeVisible (*linkSettings);
    }

    // Gives the controls their starting values without relying on a signal to fire first.
    showSettings();
    setSize (preferredWidth, preferredHeight + (linkSettings != nullptr ? LinkSettingsView::preferredHeight : 0));
}

// Defined here, where LinkSettingsView is a complete type; the header only declares it, and its
// unique_ptr needs the full type to delete it.
SettingsView::~SettingsView() = default;

void SettingsView::showSettings()
{
    const auto& size = renderSettings.renderSize().get();
    sizePicker.setSelectedId (itemID (size.renderSize), juce::dontSendNotification);
    aspectPicker.setSelectedId (itemID (size.aspectRatio), juce::dontSendNotification);
    fpsPicker.setSelectedId (itemID (renderSettings.fps().get()), juce::dontSendNotification);
    lofiSwitch.setToggleState (renderSettings.lofiUpscale().get(), juce::dontSendNotification);

    const auto& syphon = renderSettings.syphonSettings();
    outputSwitch.setToggleState (syphon.outputEnabled().get(), juce::dontSendNotification);
    const auto& error = syphon.startError().get();
    // No error gives an empty string, which clears a reason left from an earlier attempt.
    outputError.setText (error ? juce::String::fromUTF8 (error->c_str()) : juce::String(), juce::dontSendNotification);
}

void SettingsView::sizeChosen()
{
    const auto id = sizePicker.getSelectedId();
    // Rejects 0, which means no selection, and any id past the end of the table, before the id
    // becomes an index.
    if (id < 1 || id > static_cast<int> (renderSizePresets.size()))
        return;
    const auto current = renderSettings.renderSize().get();
    // Size and aspect ratio are stored as one value, so the ratio in force is carried over
    // unchanged.
    renderSettings.setRenderSize (RenderSize (renderSizePresets[static_cast<std::size_t> (id - 1)].size, current.aspectRatio));
    changedByUser();
}

void SettingsView::aspectChosen()
{
    const auto id = aspectPicker.getSelectedId();
    if (id < 1 || id > static_cast<int> (aspectRatioCases.size()))
        return;
    const auto current = renderSettings.renderSize().get();
    renderSettings.setRenderSize (RenderSize (current.renderSize, aspectRatioCases[static_cast<std::size_t> (id - 1)].ratio));
    changedByUser();
}

void SettingsView::fpsChosen()
{
    const auto id = fpsPicker.getSelectedId();
    if (id < 1 || id > static_cast<int> (frameRateCases.size()))
        return;
    // The rate is set before the restart, so the loop starts again with the new one. Without a
    // manager the rate is only stored.
    renderSettings.setFPS (frameRateCases[static_cast<std::size_t> (id - 1)].rate);
    // A running loop keeps its interval until it starts again: restart it so the rate holds now.
    if (manager != nullptr)
        manager->restart();
    changedByUser();
}

void SettingsView::lofiToggled()
{
    renderSettings.setLofiUpscale (lofiSwitch.getToggleState());
    changedByUser();
}

void SettingsView::outputToggled()
{
    // A server that cannot start turns the switch back off and leaves its reason to show; what
    // is stored is the switch as it ends up.
    renderSettings.syphonSettings().setOutputEnabled (outputSwitch.getToggleState());
    changedByUser();
}

void SettingsView::changedByUser()
{
    // Without a save function the change still holds in the settings and no error is shown.
    if (! save)
        return;
    const auto saved = save();
    // A failed save does not undo the change; it only shows the reason, and the next successful
    // save clears it.
    saveError.setText (saved ? juce::String() : juce::String::fromUTF8 (saved.error().c_str()), juce::dontSendNotification);
}

void SettingsView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void SettingsView::resized()
{
    auto area = getLocalBounds().reduced (16);
    constexpr int rowHeight = 28;
    constexpr int gap = 8;
    constexpr int labelWidth = 120;

    // Takes one row and the gap below it off the top of what is left. At the preferred 420 by 320,
    // the inset leaves 388 by 288, and five rows of 28 plus 8 use 180 of that height.
    const auto row = [&] { auto r = area.removeFromTop (rowHeight); area.removeFromTop (gap); return r; };

    auto sizeRow = row();
    sizeLabel.setBounds (sizeRow.removeFromLeft (labelWidth));
    sizePicker.setBounds (sizeRow);

    auto aspectRow = row();
    aspectLabel.setBounds (aspectRow.removeFromLeft (labelWidth));
    aspectPicker.setBounds (aspectRow);

    auto fpsRow = row();
    fpsLabel.setBounds (fpsRow.removeFromLeft (labelWidth));
    fpsPicker.setBounds (fpsRow);

    lofiSwitch.setBounds (row());
    outputSwitch.setBounds (row());
    outputError.setBounds (area.removeFromTop (rowHeight * 2));
    saveError.setBounds (area.removeFromTop (rowHeight * 2));
    if (linkSettings != nullptr)
        linkSettings->setBounds (area.removeFromTop (LinkSettingsView::preferredHeight));
}

} // namespace qv
