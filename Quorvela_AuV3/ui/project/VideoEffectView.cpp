/*
 * Builds one card from two parts, a content component and an action bar, hands both to the card
 * view and keeps plain pointers to them for later calls. Changes in the item, or calls to the
 * setters, end in updateLook, which pushes the new look to card and bar first and only then asks
 * for the width. The content lays itself out and reports back through onWidthChange, so the card
 * follows controls that come and go. Settings mode has one shared state, read by the bar's switch
 * and changed through setSettingsMode, which also swaps the controls. Clicks and keys turn into
 * actions for the owner or edits of the item.
 */
#include "ui/project/VideoEffectView.h"

#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/AccentStyle.h"
#include "ui/controls/ParameterView.h"
#include "ui/controls/QuorvelaCardView.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/Theme.h"
#include "ui/panels/TimeMultiplierPicker.h"
#include "ui/panels/TimeSourcePickerView.h"
#include "ui/project/MaskRendererView.h"
#include "ui/project/MixerBlendViewEffect.h"
#include "ui/project/VideoEffectActionsView.h"
#include "values/Parameter.h"

#include <algorithm>

namespace qv {
namespace {

// The editor of the item's own source, by its renderer's kind. A mask layer has its "Edit Mask"
// cell; the program has no editor of their own for the other sources, whose placement parameters
// show with the rest.
std::unique_ptr<juce::Component> sourceControlFor (const ISFRenderWrapper& renderer, const ControlEnvironment& environment)
{
    // A null result means there is no editor, and the callers test for it. The mask editor gets a
    // shared pointer made from the mask itself, so it holds a share in the mask's ownership.
    switch (renderer.kind())
    {
        case RendererKind::mask:
            if (auto* mask = renderer.maskSource())
                return std::make_unique<MaskRendererView> (mask->shared_from_this(), environment.appState);
            return nullptr;
        default:
            return nullptr;
    }
}

bool isShortcut (const juce::KeyPress& key, juce::juce_wchar character)
{
    // Only these four modifiers count, so mouse button flags in the key press are masked out.
    constexpr int keyFlags = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                           | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    // Codes below 256 are compared in lower case, so 'C' (67) becomes 'c' (99) and matches either
    // way. Larger codes pass through unchanged.
    const auto lower = [] (int code) { return code < 256 ? static_cast<int> (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (code))) : code; };
    // The modifiers must equal Command alone, which JUCE maps to Ctrl outside Apple systems. Shift
    // with Command and C therefore does not match.
    return (key.getModifiers().getRawFlags() & keyFlags) == juce::ModifierKeys::commandModifier
        && lower (key.getKeyCode()) == static_cast<int> (character);
}

} // namespace

//==============================================================================
// The card's content: the source's editor and the parameters over the mixer strip, or the clock
// pickers in settings mode.
class VideoEffectView::Content final : public juce::Component
{
public:
    Content (std::shared_ptr<VideoEffect> shownItem, std::shared_ptr<ISFSceneWrapper> shownScene, ControlEnvironment controlEnvironment)
        : item (std::move (shownItem)), scene (std::move (shownScene)), environment (std::move (controlEnvironment))
    {
        // Without a scene there is no parameter list to follow, and rebuildParameters then makes
        // no controls.
        if (scene != nullptr)
            observer.observe (scene->parameters(), [this] { rebuildParameters(); });
        observer.observe (item->renderer(), [this] { rebuildSource(); });
        // Builds the first set of controls. The card has not set onWidthChange yet, so these
        // layouts do not call into a card that is still being constructed.
        show (false);
    }

    // Drops the controls of both modes and makes those of the requested one. The pointers of the
    // other mode stay null, which the card's accessors pass on as "not shown".
    void show (bool settingsMode)
    {
        // Set before anything is rebuilt, because rebuildSource, rebuildParameters and layout all
        // branch on it.
        settings = settingsMode;
        sourceControl.reset();
        parameters.clear();
        mixer.reset();
        multiplier.reset();
        timeSource.reset();
        if (settings)
        {
            // Both pickers must exist before layout runs, since in settings mode it uses them
            // without a null check.
            multiplier = std::make_unique<TimeMultiplierPicker> (
                bindPublished (item, &VideoEffect::timeMultiplier, &VideoEffect::setTimeMultiplier));
            timeSource = std::make_unique<TimeSourcePickerView> (bindPublished (item, &VideoEffect::timeSource, &VideoEffect::setTimeSource));
            addAndMakeVisible (*multiplier);
            addAndMakeVisible (*timeSource);
        }
        else
        {
            rebuildSource();
            rebuildParameters();
            // This shared pointer points at the mixer but shares ownership of the item, so the
            // item cannot go while the strip still holds it.
            mixer = std::make_unique<MixerBlendViewEffect> (std::shared_ptr<ISFMixer> (item, &item->mixer()), environment);
            addAndMakeVisible (*mixer);
        }
        layout();
    }

    // The width the current controls need, without the card's margins. It can be asked for halfway
    // through show, when the mixer is still null and counts as 0.
    int idealWidth() const
    {
        if (settings)
            return multiplier->getWidth() + controlSpacing + timeSource->getWidth();
        int row = 0;
        // Each control adds its width and one gap, and the last gap is taken off again: widths 60
        // and 100 give 68 + 108 - 8 = 168. An empty row would give -8, so it is held at 0.
        for (const auto* control : controls())
            row += control->getWidth() + controlSpacing;
        row = std::max (0, row - controlSpacing);
        return std::max (row, mixer != nullptr ? mixer->idealWidth() : 0);
    }

    void resized() override { layout(); }

    // Called at the end of each layout, whether or not the width changed; the receiver compares.
    std::function<void()> onWidthChange;

    std::unique_ptr<juce::Component> sourceControl;
    std::vector<std::unique_ptr<ParameterView>> parameters;
    std::unique_ptr<MixerBlendViewEffect> mixer;
    std::unique_ptr<TimeMultiplierPicker> multiplier;
    std::unique_ptr<TimeSourcePickerView> timeSource;

private:
    // The source's editor first, then the parameters, in list order.
    std::vector<juce::Component*> controls() const
    {
        std::vector<juce::Component*> list;
        if (sourceControl != nullptr)
            list.push_back (sourceControl.get());
        for (const auto& view : parameters)
            list.push_back (view.get());
        return list;
    }

    // Makes a fresh editor each time, and the assignment destroys the previous one. A renderer
    // change during settings mode is ignored here, as show (false) builds from the current
    // renderer later.
    void rebuildSource()
    {
        if (settings)
            return;
        sourceControl = sourceControlFor (item->renderer().get(), environment);
        if (sourceControl != nullptr)
            addAndMakeVisible (*sourceControl);
        layout();
    }

    // One control per parameter, kept by the parameter's id while the list changes around it.
    void rebuildParameters()
    {
        if (settings)
            return;
        // Views are moved from the old list to the new one in the scene's order. With parameters
        // a, b becoming b, c, the view of b moves over with its state, c gets a new one, and a is
        // left behind in the old list.
        std::vector<std::unique_ptr<ParameterView>> next;
        if (scene != nullptr && ! item->hideParams())
            for (const auto& parameter : scene->parameters().get())
            {
                auto kept = std::find_if (parameters.begin(), parameters.end(), [&] (const auto& view)
                {
                    // A view already moved out leaves a null pointer in the old list, so the null
                    // test must come before the id is read.
                    return view != nullptr && view->shownParameter()->id() == parameter->id();
                });
                if (kept != parameters.end())
                    next.push_back (std::move (*kept));
                else
                {
                    // Only a new view is added as a child; a kept one already is.
                    next.push_back (std::make_unique<ParameterView> (parameter, environment));
                    addAndMakeVisible (*next.back());
                }
            }
        // Destroys the views that were not carried over, and a JUCE component leaves its parent as
        // it is destroyed. With hidden parameters or no scene the new list is empty, so all of
        // them go.
        parameters = std::move (next);
        layout();
    }

    // Places the controls at their own sizes and then reports the width. It also runs while show
    // is still building, hence the null test on the mixer.
    void layout()
    {
        auto area = getLocalBounds();
        if (settings)
        {
            auto row = area.withSizeKeepingCentre (area.getWidth(), multiplier->getHeight());
            multiplier->setBounds (row.removeFromLeft (multiplier->getWidth()));
            row.removeFromLeft (controlSpacing);
            timeSource->setBounds (row.removeFromLeft (timeSource->getWidth()));
        }
        else
        {
            if (mixer != nullptr)
            {
                // The strip takes its height from the bottom but its own ideal width from the
                // left, even where the area is wider or narrower.
                mixer->setBounds (area.removeFromBottom (MixerBlendViewEffect::height).withWidth (mixer->idealWidth()));
                area.removeFromBottom (2);
            }
            // The row of controls takes the rest of the height, each at its own size centred in it
            // (never squeezed: a layout before the card has its size would keep it at nothing).
            for (auto* control : controls())
            {
                control->setBounds (area.removeFromLeft (control->getWidth()).withSizeKeepingCentre (control->getWidth(), control->getHeight()));
                area.removeFromLeft (controlSpacing);
            }
        }
        if (onWidthChange)
            onWidthChange();
    }

    std::shared_ptr<VideoEffect> item;
    std::shared_ptr<ISFSceneWrapper> scene;
    ControlEnvironment environment;
    bool settings = false;
    // Declared last and so destroyed first, before the controls its callbacks rebuild.
    ModelObserver observer { *this };
};

//==============================================================================

VideoEffectView::VideoEffectView (std::shared_ptr<VideoEffect> effect, std::shared_ptr<ISFSceneWrapper> wrapper,
                                  ControlEnvironment controlEnvironment, bool isFocused, bool isDragged, bool lockIsDisabled,
                                  bool isLocked, ActionHandler handler)
    : shown (std::move (effect)),
      environment (std::move (controlEnvironment)),
      focused (isFocused),
      dragged (isDragged),
      lockDisabled (lockIsDisabled),
      locked (isLocked),
      onAction (std::move (handler))
{
    jassert (environment.appState != nullptr);
    // The accent is chosen once, from the item's render type at construction.
    AccentStyle::set (*this, shown->renderType() == EffectType::layer ? Theme::system (SystemColour::orange) : Theme::globalAccent());

    // The plain pointer is taken before ownership moves into the card view; the same is done for
    // the bar and the top bar below.
    auto ownedContent = std::make_unique<Content> (shown, std::move (wrapper), environment);
    content = ownedContent.get();

    // The setter goes through setSettingsMode rather than writing the state, so flipping the bar's
    // switch also swaps the content and asks for focus. The subscription drops the value, as the
    // slot takes none.
    Binding<bool> settingsBinding {
        [this] { return settingsState.get(); },
        [this] (bool on) { setSettingsMode (on); },
        [this] (std::function<void()> slot) { return settingsState.subscribe ([slot = std::move (slot)] (const bool&) { slot(); }); }
    };
    auto bar = std::make_unique<VideoEffectActionsView> (std::move (settingsBinding),
                                                         bindPublished (shown, &VideoEffect::isEnabled, &VideoEffect::setEnabled),
                                                         VideoEffectActionsView::Look {}, [this] (Action action) { send (action); });
    actionsView = bar.get();
    auto ownedTopBar = std::make_unique<QuorvelaTopBar> (focused, std::move (bar));
    topBar = ownedTopBar.get();

    QuorvelaCardView::Look look;
    look.backgroundStyle = QuorvelaCardView::BGStyle::gradient;
    look.corners = QuorvelaCardCorners::mid;
    look.height = height;
    cardView = std::make_unique<QuorvelaCardView> (look, std::move (ownedContent), std::move (ownedTopBar));
    // Hears every click of the card and its controls, without taking them away.
    cardView->addMouseListener (this, true);
    addAndMakeVisible (*cardView);
    // Set only now because idealWidth reads the card view and the bar, which must exist. The
    // comparison also ends the loop: if the resize lays the content out again, that pass finds the
    // width already right.
    content->onWidthChange = [this]
    {
        if (getWidth() != idealWidth())
            setSize (idealWidth(), height);
    };

    setWantsKeyboardFocus (true);
    // These three values shape the look, so each of them refreshes it. Parameter and source
    // changes are followed by the content itself.
    observer.observe (shown->isEnabled(), [this] { updateLook(); });
    observer.observe (shown->isFolded(), [this] { updateLook(); });
    observer.observe (shown->renderer(), [this] { updateLook(); });
    updateLook();
}

// The item is copied, not moved, into the first argument because the second one reads it too and
// the order of evaluation is not fixed.
VideoEffectView::VideoEffectView (std::shared_ptr<VideoEffect> effect, ControlEnvironment controlEnvironment, bool isFocused,
                                  bool isLocked, ActionHandler handler)
    : VideoEffectView (effect, effect->renderer().get().sceneWrapper(), std::move (controlEnvironment), isFocused, false, false,
                       isLocked, std::move (handler))
{
}

VideoEffectView::~VideoEffectView()
{
    // Runs while the card view still exists; members are destroyed only after this body.
    cardView->removeMouseListener (this);
}

// The single place where the item's state and the card's flags become visible. The order matters:
// idealWidth reads the looks set here, so sizing comes after them.
void VideoEffectView::updateLook()
{
    // Dragging only looks like folding and never writes to the item. An unfolded card shows folded
    // while dragged and opens again after setDragged (false).
    const bool folded = shown->isFolded().get() || dragged;
    const auto name = shown->renderer().get().name();
    // Starts from the current look, so the background, corners and height chosen in the
    // constructor stay.
    auto look = cardView->look();
    look.isEnabled = shown->isEnabled().get();
    look.isFolded = folded;
    look.foldedText = name;
    cardView->setLook (look);
    actionsView->setLook ({ name, focused, folded, lockDisabled, locked });
    topBar->setActive (focused);
    setSize (idealWidth(), height);
    // JUCE calls resized from setSize only when the size really changes; this call places the card
    // view in either case.
    resized();
}

void VideoEffectView::setFocused (bool isFocused)
{
    focused = isFocused;
    updateLook();
}

void VideoEffectView::setDragged (bool isDragged)
{
    dragged = isDragged;
    updateLook();
}

void VideoEffectView::setLocked (bool isLocked)
{
    locked = isLocked;
    updateLook();
}

void VideoEffectView::setSettingsMode (bool on)
{
    // Setting the mode it already has does nothing, so no controls are rebuilt and no focus is
    // asked for.
    if (on == settingsState.get())
        return;
    settingsState.set (on);
    // The controls are swapped before updateLook, which measures them for the new width.
    content->show (on);
    updateLook();
    send (Action::focus);
}

void VideoEffectView::send (Action action) const
{
    if (onAction)
        onAction (action);
}

void VideoEffectView::copy() const
{
    if (environment.copyToClipboard)
        environment.copyToClipboard (shown->transferText());
}

// The record is copied first, while the item is still in its owner's list.
void VideoEffectView::cut()
{
    // The card never takes the item out itself; its owner does, as its own Cut.
    copy();
    if (onCut)
        onCut();
}

// True marks the key as used; false lets JUCE offer it to the parent components.
bool VideoEffectView::keyPressed (const juce::KeyPress& key)
{
    if (isShortcut (key, 'c'))
    {
        copy();
        return true;
    }
    if (isShortcut (key, 'x'))
    {
        cut();
        return true;
    }
    return false;
}

void VideoEffectView::mouseUp (const juce::MouseEvent& event)
{
    // JUCE reports a click only if the mouse did not move far or stay down long, so the end of a
    // drag does not ask for focus.
    if (event.mouseWasClicked())
        send (Action::focus);
}

void VideoEffectView::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The bar's switches keep their clicks; the bar's own area folds and unfolds, the rest of the
    // card only unfolds.
    if (dynamic_cast<juce::Button*> (event.originalComponent) != nullptr)
        return;
    // The event may come from a nested control and carry that control's coordinates, so it is
    // converted to the bar's before the test.
    const auto onBar = topBar->getLocalBounds().contains (event.getEventRelativeTo (topBar).getPosition());
    // Only the item is changed here; the observer on its folded state then refreshes the card.
    if (onBar)
        shown->setFolded (! shown->isFolded().get());
    else if (shown->isFolded().get())
        shown->setFolded (false);
}

MixerBlendViewEffect* VideoEffectView::mixerStrip() const noexcept
{
    // Asks the card's look rather than the item, so a dragged card gives null as well.
    return content->isVisible() && ! card().look().isFolded ? content->mixer.get() : nullptr;
}

MaskRendererView* VideoEffectView::maskEditor() const noexcept
{
    // The cast gives null both for an absent editor and for one of another kind, so settings mode
    // yields null too.
    return dynamic_cast<MaskRendererView*> (content->sourceControl.get());
}

// The content owns these views, so the pointers last only until it drops or rebuilds them.
// Settings mode gives an empty list.
std::vector<ParameterView*> VideoEffectView::parameterViews() const
{
    std::vector<ParameterView*> views;
    for (const auto& view : content->parameters)
        views.push_back (view.get());
    return views;
}

// Null outside settings mode, as is the source picker below.
TimeMultiplierPicker* VideoEffectView::multiplierPicker() const noexcept
{
    return content->multiplier.get();
}

TimeSourcePickerView* VideoEffectView::timeSourcePicker() const noexcept
{
    return content->timeSource.get();
}

juce::Colour VideoEffectView::accent() const
{
    return AccentStyle::of (*this);
}

int VideoEffectView::idealWidth() const
{
    if (cardView->look().isFolded)
        return QuorvelaCardView::minimumWidth;
    // Both widths are compared as content widths. The bar's own margins are added and the content
    // margins taken off, because the next line adds those back. Say the bar needs 200 with margins
    // of 10 and the content margin is 6: 200 + 20 - 12 = 208 here, then 220 in all.
    const auto inner = std::max (content->idealWidth(), actionsView->idealWidth() + 2 * QuorvelaTopBar::margin - 2 * QuorvelaCardView::contentMargin);
    return std::max (QuorvelaCardView::minimumWidth, inner + 2 * QuorvelaCardView::contentMargin);
}

void VideoEffectView::resized()
{
    cardView->setBounds (getLocalBounds());
}

} // namespace qv
