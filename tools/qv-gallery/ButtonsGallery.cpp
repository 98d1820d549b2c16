/*
 * Builds the gallery sections that show buttons, menus and the loading overlay in their various
 * states. buttonSections pairs each title with a factory, and calling that factory constructs a
 * flow, whose constructor makes the sample controls and hands each to add under a caption. Click
 * callbacks are empty, since the samples are there to be looked at. Where a control needs live
 * state, the flow holds it as a member and the control is given a reference or a binding to it.
 */
#include "GalleryFlow.h"
#include "GallerySections.h"

#include "online/APIState.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ButtonImagePlain.h"
#include "ui/controls/ButtonImageText.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/controls/LoadingAPIView.h"
#include "ui/controls/SidebarTitleView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"

#include <memory>
#include <string>

namespace qv::gallery {
namespace {

// A styled button at its ideal size, or at the width given when its style fills the width.
std::unique_ptr<StyledButton> styled (std::string text, ButtonStyle style, int fillWidth = 220, std::string icon = {})
{
    auto button = std::make_unique<StyledButton> (ButtonLabel { std::move (text), std::move (icon) }, style);
    // The height is the ideal one for every style. Only the width depends on fillsWidth(), so a
    // caller's fillWidth has no effect on a style that does not fill.
    button->setSize (button->fillsWidth() ? fillWidth : button->getIdealWidth(), button->getIdealHeight());
    return button;
}

// Samples of one style keep the same label where they can, so that neighbouring entries differ
// mainly in the style's options. Designated initialisers name the options that are switched on;
// the others stay at their defaults.
class StylesFlow : public GalleryFlow
{
public:
    StylesFlow()
    {
        const auto red = Theme::globalAccent();
        add ("base", styled ("Save", ButtonBaseStyle { red }));
        add ("base block", styled ("Save", ButtonBaseStyle { juce::Colours::white, true }));
        add ("filled", styled ("Export", ButtonBaseStyleFilled { red, juce::Colours::white }));
        add ("filled block", styled ("Export", ButtonBaseStyleFilled { Theme::system (SystemColour::green), juce::Colours::white, true }));
        add ("toggle", styled ("Loop", ToggleButtonStyle {}));
        add ("toggle active", styled ("Loop", ToggleButtonStyle { .active = true }));
        add ("toggle block", styled ("Loop", ToggleButtonStyle { .active = true, .block = true }));
        add ("icon", styled ("", ButtonIconStyle {}, 0, "plus"));
        add ("icon active", styled ("", ButtonIconStyle { .active = true }, 0, "plus"));
        add ("icon secondary", styled ("", ButtonIconStyle { .secondary = true }, 0, "plus"));
        add ("icon small", styled ("", ButtonIconStyle { .small = true }, 0, "plus"));
        add ("icon hidden bg", styled ("", ButtonIconStyle { .hiddenBg = true }, 0, "plus"));
        add ("icon active + hidden bg", styled ("", ButtonIconStyle { .active = true, .hiddenBg = true }, 0, "plus"));
        add ("block", styled ("Effects", HorizontalBlockButtonStyle {}, 260));
        add ("block solid", styled ("Effects", HorizontalBlockButtonStyle { .solid = true }));
        add ("block secondary", styled ("Effects", HorizontalBlockButtonStyle { .secondary = true }, 260));
        add ("bar", styled ("Presets", ButtonBarStyle {}));
        add ("bar active", styled ("Presets", ButtonBarStyle { true }));
        auto addButton = styled ("Add", AddButtonStyle {});
        // Replaces the ideal height set by styled with a fixed 40, giving the style a height to
        // fill. The width stays ideal.
        addButton->setSize (addButton->getIdealWidth(), 40);
        add ("add (fills height)", std::move (addButton));
        auto pressed = styled ("Pressed", ButtonBaseStyle { red });
        // Puts the button into its down state without a mouse press. It has to happen before the
        // move below, which leaves the pointer null.
        pressed->setState (juce::Button::buttonDown);
        add ("base pressed (flash)", std::move (pressed));
    }
};

class WidgetsFlow : public GalleryFlow
{
public:
    WidgetsFlow()
    {
        add ("image", std::make_unique<ButtonImage> ("xmark", ButtonIconStyle {}, [] {}));
        add ("image small active", std::make_unique<ButtonImage> ("gearshape", ButtonIconStyle { .active = true, .small = true }, [] {}));
        auto imageText = std::make_unique<ButtonImageText> ("Add", "plus", [] {}, ButtonBaseStyle { juce::Colours::white });
        // This button and the sidebar title are sized here from their own ideal measurements; the
        // other widgets are added without a size being set in this flow.
        imageText->setSize (imageText->getIdealWidth(), imageText->getIdealHeight());
        add ("image + text", std::move (imageText));
        add ("plain image", std::make_unique<ButtonImagePlain> ("trash", [] {}));
        add ("shortcut", std::make_unique<ButtonShortcutView> ("Quick Save", 's', false, false, [] {}));
        // The two Booleans after the key choose the modifiers: the first adds command, the second
        // shift.
        add ("shortcut command", std::make_unique<ButtonShortcutView> ("Save", 's', true, false, [] {}));
        add ("shortcut command shift", std::make_unique<ButtonShortcutView> ("Save As", 's', true, true, [] {}));
        auto title = std::make_unique<SidebarTitleView> ("Settings", [] {});
        title->setSize (280, title->getIdealHeight());
        add ("sidebar title", std::move (title));
    }
};

// The four drop-down menus share these entries. Only the first entry sets the third field; the
// others leave it at its default.
std::vector<DropDownMenu::Item> blendItems()
{
    return { { "Normal", {}, true }, { "Add", {} }, { "Multiply", {} } };
}

class MenusFlow : public GalleryFlow
{
public:
    MenusFlow()
    {
        add ("drop-down", std::make_unique<DropDownMenu> ("Blend", "Normal", false, blendItems()));
        // The current text has 29 characters, well past the 18 of the caption, and is not one of
        // the items.
        add ("cut at 18", std::make_unique<DropDownMenu> ("Source", "A very long modulation source", false, blendItems()));
        // This menu and the next get the same frame, 200 wide, and differ only in the third
        // argument, so its effect can be compared side by side.
        auto growing = std::make_unique<DropDownMenu> ("Blend", "Add", true, blendItems());
        growing->setSize (200, DropDownMenu::height);
        add ("growing, stretched", std::move (growing));
        auto fixed = std::make_unique<DropDownMenu> ("Blend", "Add", false, blendItems());
        fixed->setSize (200, DropDownMenu::height);
        add ("not growing, wide frame", std::move (fixed));
        add ("combo box, a suggestion", comboBox (suggested));
        add ("combo box, typed text", comboBox (typed));
    }

private:
    // The text is taken by reference and bound, so it must be a member of the flow; a local of the
    // constructor would be gone once the flow is built.
    std::unique_ptr<ComboBox> comboBox (Published<std::string>& text)
    {
        auto box = std::make_unique<ComboBox> (std::vector<std::string> { "Kick", "Snare", "Hi-Hat" }, bindPublished (text));
        box->setSize (160, ComboBox::height);
        return box;
    }

    // One text is in the suggestion list and the other is not, which covers both kinds of content.
    // Members are initialised before the constructor body runs, so both hold their text when the
    // boxes are bound.
    Published<std::string> suggested { "Snare" };
    Published<std::string> typed { "Clap" };
};

// The overlay over a few buttons, while loading and after it was closed.
class LoadingFlow : public GalleryFlow
{
public:
    LoadingFlow()
    {
        // Only this state is switched to loading; idle keeps the state it was constructed with.
        loading.setLoading (true);
        add ("loading", makeCovered (loading));
        add ("not loading", makeCovered (idle));
    }

private:
    class Covered : public juce::Component
    {
    public:
        // The button is added first so that the overlay lies in front of it. setSize comes last
        // because it triggers resized, which then lays out both children.
        explicit Covered (APIState& state) : below ({ "Underneath", {} }, ButtonBaseStyle { Theme::globalAccent() }), overlay (state)
        {
            addAndMakeVisible (below);
            addAndMakeVisible (overlay);
            setSize (300, 200);
        }
        void resized() override
        {
            // The button keeps its ideal size near the top left corner, while the overlay takes
            // the whole component and so covers it.
            below.setBounds (20, 20, below.getIdealWidth(), below.getIdealHeight());
            overlay.setBounds (getLocalBounds());
        }

    private:
        StyledButton below;
        LoadingAPIView overlay;
    };

    // The state is passed on by reference, so the two samples follow the flow's own loading and
    // idle members rather than copies.
    static std::unique_ptr<Covered> makeCovered (APIState& state) { return std::make_unique<Covered> (state); }

    APIState loading;
    APIState idle;
};

} // namespace

// Each factory makes a fresh flow when it is called, so building this list creates no components.
std::vector<GallerySection> buttonSections()
{
    return {
        GallerySection { "Button styles", [] { return std::make_unique<StylesFlow>(); } },
        GallerySection { "Button widgets", [] { return std::make_unique<WidgetsFlow>(); } },
        GallerySection { "Drop-down menus", [] { return std::make_unique<MenusFlow>(); } },
        GallerySection { "Loading overlay", [] { return std::make_unique<LoadingFlow>(); } },
    };
}

} // namespace qv::gallery
