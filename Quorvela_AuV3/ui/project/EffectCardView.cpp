/*
 * Wraps one effect card for use in a list and translates its requests into the list's own actions.
 * The list calls show with new inputs, which replaces the callback and updates focus and lock
 * without rebuilding the card. Size flows both ways: the card's own changes resize the wrapper,
 * and the wrapper's bounds are given to the card.
 */
#include "ui/project/EffectCardView.h"

#include "ui/project/VideoEffectView.h"

namespace qv {

namespace {

EffectCardAction listAction (VideoEffectAction action)
{
    switch (action)
    {
        case VideoEffectAction::lock: return EffectCardAction::lock;
        case VideoEffectAction::unlock: return EffectCardAction::unlock;
        case VideoEffectAction::remove: return EffectCardAction::remove;
        case VideoEffectAction::focus: break;
    }
    return EffectCardAction::focus;
}

} // namespace

EffectCardView::EffectCardView (const EffectCardInputs& inputs, ControlEnvironment environment)
    : onAction (inputs.onAction)
{
    // The handlers go through this frame, whose actions follow the list's latest inputs.
    card = std::make_unique<VideoEffectView> (inputs.item, std::move (environment), inputs.isFocused, inputs.isLocked,
                                              [this] (VideoEffectAction action)
                                              {
                                                  if (onAction)
                                                      onAction (listAction (action));
                                              });
    card->onCut = [this]
    {
        if (onAction)
            onAction (EffectCardAction::remove);
    };
    addAndMakeVisible (*card);
    setWantsKeyboardFocus (true);
    setSize (card->getWidth(), card->getHeight());
}

EffectCardView::~EffectCardView() = default;

EffectCardMaker EffectCardView::maker (ControlEnvironment environment)
{
    // The environment is captured by copy, so the maker can outlive the caller's own.
    return [environment] (const EffectCardInputs& inputs) { return std::make_unique<EffectCardView> (inputs, environment); };
}

// The item in the inputs is not read: the card stays bound to the one it was built with, so
// another item needs a new view.
void EffectCardView::show (const EffectCardInputs& inputs)
{
    onAction = inputs.onAction;
    card->setFocused (inputs.isFocused);
    card->setLocked (inputs.isLocked);
}

void EffectCardView::focusGained (FocusChangeType)
{
    // The effect card answers the keys.
    card->grabKeyboardFocus();
}

void EffectCardView::resized()
{
    card->setBounds (getLocalBounds());
}

// The size comparison ends the loop with resized: once both sizes agree, nothing more is set.
void EffectCardView::childBoundsChanged (juce::Component* child)
{
    if (child == card.get() && (child->getWidth() != getWidth() || child->getHeight() != getHeight()))
        setSize (child->getWidth(), child->getHeight());
}

} // namespace qv
