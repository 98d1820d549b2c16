#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/project/VideoEffectListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class VideoEffectView;

// An effect list's card of one item: the item's effect card, its focus and lock following the
// list's inputs in place, its lock, unlock and focus requests and its Cut handed to the list
// (Cut has put the item on the clipboard; the list takes it out). As wide as the effect card.
// Message thread.
class EffectCardView final : public juce::Component, public EffectCardContent
{
public:
    EffectCardView (const EffectCardInputs& inputs, ControlEnvironment environment);
    ~EffectCardView() override;

    // Cards of this kind for the lists of an editor with this environment.
    static EffectCardMaker maker (ControlEnvironment environment);

    VideoEffectView& effectCard() const noexcept { return *card; }

    void show (const EffectCardInputs& inputs) override;
    void focusGained (FocusChangeType cause) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    std::function<void (EffectCardAction)> onAction;
    std::unique_ptr<VideoEffectView> card;
};

} // namespace qv
