/*
 * Builds and tears down a strip of four components as the track's pre- or post-effects switch
 * turns on and off. update compares the switch with isShown, which only tests whether body exists,
 * so body stands for the whole strip: it is created after the cards and released before them.
 * Width changes go through stripChanged, which sizes the row from idealWidth, lays it out again
 * and then informs the layout around it. The post flag picks the switch, the list binding, the
 * drop position and the side of the divider.
 */
#include "ui/project/TrackPrePostFxView.h"

#include "project/Track.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/QuorvelaCardEnderView.h"
#include "ui/controls/QuorvelaCardStarterView.h"
#include "ui/project/AddEffectButtonView.h"
#include "values/BoolValue.h"

namespace qv {

namespace {

// The black band behind a strip of cards.
class StripBand final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), TrackPrePostFxView::cornerRadius);
    }

    // Lays the children out from left to right in the order they were added, with the widths they
    // already have, so each must be sized before this runs. A child higher than the band is cut to
    // the band's height; a lower one is centred.
    void resized() override
    {
        auto area = getLocalBounds();
        for (auto* child : getChildren())
        {
            child->setBounds (area.removeFromLeft (child->getWidth()).withSizeKeepingCentre (child->getWidth(), std::min (area.getHeight(), child->getHeight())));
            area.removeFromLeft (TrackPrePostFxView::spacing);
        }
    }

    // Adds up the widths with a gap between neighbours: widths of 30, 100, 40 and 20 give 190 + 3
    // * 2 = 196. The loop counts one gap too many, which is taken off again; without children that
    // would give -2, hence the max.
    int idealWidth() const
    {
        int width = 0;
        for (auto* child : getChildren())
            width += child->getWidth() + TrackPrePostFxView::spacing;
        return std::max (0, width - TrackPrePostFxView::spacing);
    }
};

Binding<Track::EffectList> lockedList (const std::shared_ptr<Track>& track, bool post)
{
    return post ? bindPublished (track, &Track::lockedEffects, &Track::setLockedEffects)
                : bindPublished (track, &Track::lockedPreEffects, &Track::setLockedPreEffects);
}

} // namespace

TrackPrePostFxView::TrackPrePostFxView (std::shared_ptr<Track> owner, bool isPost, std::shared_ptr<DragSlot<VideoEffect>> slot,
                                        ControlEnvironment controlEnvironment, EffectCardMaker cardMaker)
    : track (std::move (owner)), post (isPost), dragged (std::move (slot)), environment (std::move (controlEnvironment)),
      makeCard (std::move (cardMaker))
{
    auto& effectSwitch = post ? track->isPostFXEnabled() : track->isPreFXEnabled();
    switchWatch = effectSwitch.subscribe ([safe = juce::Component::SafePointer<TrackPrePostFxView> (this)]
    {
        if (safe != nullptr)
            safe->update();
    });
    update();
}

TrackPrePostFxView::~TrackPrePostFxView()
{
    switchWatch.reset();
    // The band has the cards as its children, so it goes first, while they still exist.
    body.reset();
}

void TrackPrePostFxView::update()
{
    const bool on = (post ? track->isPostFXEnabled() : track->isPreFXEnabled()).isOn();
    // A report of the state already shown must not rebuild the strip, so its components stay as
    // they are.
    if (on == isShown())
        return;
    if (! on)
    {
        body.reset();
        lockCard.reset();
        list.reset();
        add.reset();
        ender.reset();
    }
    else
    {
        const auto position = DragEffectPosition::last (post ? DragEffectPosition::List::trackLocked : DragEffectPosition::List::trackPreLocked);
        lockCard = std::make_unique<QuorvelaCardStarterView> (std::string ("\xf0\x9f\x94\x92"), std::string (post ? "Track Post FX" : "Track Pre FX"));
        lockCard->setSize (lockCard->idealWidth(), juce::roundToInt (layout::cardHeight));
        list = std::make_unique<VideoEffectListView> (lockedList (track, post), dragged, track,
                                                      VideoEffectListView::Settings { position, true, false }, environment, makeCard);
        list->setSize (list->idealWidth(), juce::roundToInt (layout::cardHeight));
        // The callback takes a weak pointer and a copy of the flag, so it neither keeps the track
        // alive nor depends on this view. If the track is gone, the target carries a null owner.
        const std::weak_ptr<Track> weak = track;
        add = std::make_unique<AddEffectButtonView> (environment.appState, [weak, isPost = post]
        {
            const auto owner = weak.lock();
            return isPost ? AddTarget { AddTarget::AddPost { owner } } : AddTarget { AddTarget::AddPre { owner } };
        }, AddEffectButtonView::DropPlace { track, position, dragged });
        ender = std::make_unique<QuorvelaCardEnderView>();
        ender->setSize (ender->idealWidth(), juce::roundToInt (layout::cardHeight));
        body = std::make_unique<StripBand>();
        for (juce::Component* card : { static_cast<juce::Component*> (lockCard.get()), static_cast<juce::Component*> (list.get()),
                                       static_cast<juce::Component*> (add.get()), static_cast<juce::Component*> (ender.get()) })
            body->addAndMakeVisible (*card);
        addAndMakeVisible (*body);
    }
    stripChanged();
}

void TrackPrePostFxView::stripChanged()
{
    if (list != nullptr)
        list->setSize (list->idealWidth(), list->getHeight());
    // A row without a height yet takes the card height; otherwise the height it was given stays.
    setSize (idealWidth(), getHeight() > 0 ? getHeight() : juce::roundToInt (layout::cardHeight));
    // setSize calls resized only when the size changes, so the layout is also run directly.
    resized();
    repaint();
    StripLayout::changedAround (*this);
}

int TrackPrePostFxView::idealWidth() const
{
    if (body == nullptr)
        return 0;
    // A band of 196 gives 196 + 2 * 4 + 1 = 205: the divider line with a gap on either side of it.
    return dynamic_cast<StripBand&> (*body).idealWidth() + 2 * dividerGap + 1;
}

void TrackPrePostFxView::paint (juce::Graphics& g)
{
    if (body == nullptr)
        return;
    // The divider on the chain's side: after the pre row, before the post row.
    const auto x = static_cast<float> (post ? dividerGap : getWidth() - dividerGap - 1);
    const auto middle = static_cast<float> (getHeight()) * 0.5f;
    // In a row lower than 48 the divider shrinks to the row's height.
    const auto half = std::min (static_cast<float> (dividerHeight), static_cast<float> (getHeight())) * 0.5f;
    g.setColour (juce::Colour (48, 48, 48));
    g.drawLine (x, middle - half, x, middle + half);
}

void TrackPrePostFxView::resized()
{
    if (body == nullptr)
        return;
    auto area = getLocalBounds();
    if (post)
        area.removeFromLeft (2 * dividerGap + 1);
    else
        area.removeFromRight (2 * dividerGap + 1);
    // The list must have its new width before the band lays out its children, because the band
    // keeps the widths it finds.
    if (list != nullptr)
        list->setSize (list->idealWidth(), area.getHeight());
    body->setBounds (area);
    // setBounds skips the layout when the band's size is unchanged, yet the list inside may have a
    // new size.
    body->resized();
}

} // namespace qv
