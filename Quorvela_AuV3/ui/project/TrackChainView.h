#pragma once

#include "platform/dispatch/Signal.h"
#include "project/DragSlot.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/project/StripLayout.h"
#include "ui/project/VideoEffectListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class AddEffectButtonView;
class Chain;
class ChainSettingsStartView;
class QuorvelaCardEnderView;
class QuorvelaCardFeedbackStopView;
class Track;
class TrackPrePostFxView;

// The editing row of one chain of a track: the track's locked pre-effects, the chain body on its
// black band (the chain's start card, its items, "+ Add", and while feedback is on the feedback
// marker and the items after it, then the closing piece) and the track's locked post-effects.
// It owns the dragged slot that all of these lists share, so an item drags between any of them.
// Message thread.
class TrackChainView final : public juce::Component, public StripLayout
{
public:
    static constexpr int spacing = 2;
    static constexpr int rowSpacing = 4;
    static constexpr float cornerRadius = 8.0f;

    TrackChainView (std::shared_ptr<Chain> chain, std::shared_ptr<Track> track, ControlEnvironment environment,
                    EffectCardMaker makeCard = VideoEffectListView::plainCardMaker());
    ~TrackChainView() override;

    const std::shared_ptr<Chain>& chain() const noexcept { return shownChain; }
    const std::shared_ptr<DragSlot<VideoEffect>>& dragged() const noexcept { return slot; }

    TrackPrePostFxView& preRow() const noexcept { return *pre; }
    TrackPrePostFxView& postRow() const noexcept { return *post; }
    ChainSettingsStartView& startCard() const noexcept { return *start; }
    VideoEffectListView& effectList() const noexcept { return *effects; }
    AddEffectButtonView& addCard() const noexcept { return *add; }
    // Null while the chain's feedback is off.
    QuorvelaCardFeedbackStopView* feedbackStop() const noexcept { return stop.get(); }
    VideoEffectListView* postFeedbackList() const noexcept { return afterFeedback.get(); }

    int idealWidth() const;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void stripChanged() override;

private:
    void updateFeedback();
    std::vector<juce::Component*> bodyCards() const;

    std::shared_ptr<Chain> shownChain;
    std::shared_ptr<Track> track;
    ControlEnvironment environment;
    EffectCardMaker makeCard;
    std::shared_ptr<DragSlot<VideoEffect>> slot = std::make_shared<DragSlot<VideoEffect>> (DragKind::chainItem);
    std::unique_ptr<TrackPrePostFxView> pre;
    std::unique_ptr<ChainSettingsStartView> start;
    std::unique_ptr<VideoEffectListView> effects;
    std::unique_ptr<AddEffectButtonView> add;
    std::unique_ptr<QuorvelaCardFeedbackStopView> stop;
    std::unique_ptr<VideoEffectListView> afterFeedback;
    std::unique_ptr<QuorvelaCardEnderView> ender;
    std::unique_ptr<TrackPrePostFxView> post;
    Subscription feedbackWatch;
};

} // namespace qv
