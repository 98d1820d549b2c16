#pragma once

#include "platform/dispatch/Signal.h"
#include "project/DragSlot.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/project/StripLayout.h"
#include "ui/project/VideoEffectListView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qv {

class AddEffectButtonView;
class BoolValue;
class QuorvelaCardEnderView;
class QuorvelaCardStarterView;
class Track;

// The row of a track's locked pre- or post-effects, there only while the track's switch of that
// list is on: a lock card with the row's name, the locked items, an "+ Add" card that opens the
// add browser for the list and takes dropped items at its end, and the closing piece, separated
// from the chain body by a short divider on the chain's side. Message thread.
class TrackPrePostFxView final : public juce::Component, public StripLayout
{
public:
    static constexpr int dividerHeight = 48;
    static constexpr int dividerGap = 4;
    static constexpr int spacing = 2;
    static constexpr float cornerRadius = 8.0f;

    // isPost: the post-effects row ("Track Post FX"), else the pre-effects row ("Track Pre FX").
    TrackPrePostFxView (std::shared_ptr<Track> track, bool isPost, std::shared_ptr<DragSlot<VideoEffect>> dragged,
                        ControlEnvironment environment, EffectCardMaker makeCard = VideoEffectListView::plainCardMaker());
    ~TrackPrePostFxView() override;

    bool isShown() const noexcept { return body != nullptr; }
    // Null while the row is not shown.
    VideoEffectListView* effectList() const noexcept { return list.get(); }
    AddEffectButtonView* addCard() const noexcept { return add.get(); }

    int idealWidth() const;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void stripChanged() override;

private:
    void update();

    std::shared_ptr<Track> track;
    bool post;
    std::shared_ptr<DragSlot<VideoEffect>> dragged;
    ControlEnvironment environment;
    EffectCardMaker makeCard;
    std::unique_ptr<juce::Component> body;
    std::unique_ptr<QuorvelaCardStarterView> lockCard;
    std::unique_ptr<VideoEffectListView> list;
    std::unique_ptr<AddEffectButtonView> add;
    std::unique_ptr<QuorvelaCardEnderView> ender;
    Subscription switchWatch;
};

} // namespace qv
