/*
 * Builds the row of cards for one chain and keeps the row as wide as its contents ask. A list that
 * grows or shrinks reaches stripChanged(), which measures the lists again, resizes and lays out
 * the row and then tells the next strip outwards. The feedback flag makes or drops two more cards
 * in updateFeedback(), which ends in the same call. bodyCards() gives the order of the body for
 * measuring, painting and placing alike, so a new card has to be entered there.
 */
#include "ui/project/TrackChainView.h"

#include "project/Chain.h"
#include "project/Track.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/QuorvelaCardEnderView.h"
#include "ui/controls/QuorvelaCardFeedbackStopView.h"
#include "ui/project/AddEffectButtonView.h"
#include "ui/project/ChainSettingsStartView.h"
#include "ui/project/TrackPrePostFxView.h"

namespace qv {

namespace {

int cardHeight()
{
    return juce::roundToInt (layout::cardHeight);
}

} // namespace

TrackChainView::TrackChainView (std::shared_ptr<Chain> chain, std::shared_ptr<Track> owner, ControlEnvironment controlEnvironment,
                                EffectCardMaker cardMaker)
    : shownChain (std::move (chain)), track (std::move (owner)), environment (std::move (controlEnvironment)), makeCard (std::move (cardMaker))
{
    using List = DragEffectPosition::List;
    pre = std::make_unique<TrackPrePostFxView> (track, false, slot, environment, makeCard);
    start = std::make_unique<ChainSettingsStartView> (shownChain, track, environment);
    start->setSize (start->idealWidth(), cardHeight());
    effects = std::make_unique<VideoEffectListView> (bindPublished (shownChain, &Chain::videoEffects, &Chain::setVideoEffects), slot, track,
                                                     VideoEffectListView::Settings { DragEffectPosition::last (List::chainEffects), false, false },
                                                     environment, makeCard);
    // The button holds the chain weakly and so does not keep it alive; once the chain has gone,
    // the target carries a null chain.
    add = std::make_unique<AddEffectButtonView> (environment.appState, [weak = std::weak_ptr<Chain> (shownChain)]
    {
        return AddTarget { AddTarget::Add { weak.lock() } };
    });
    ender = std::make_unique<QuorvelaCardEnderView>();
    ender->setSize (ender->idealWidth(), cardHeight());
    post = std::make_unique<TrackPrePostFxView> (track, true, slot, environment, makeCard);

    // The casts give the differently typed pointers the one common type that the list needs.
    for (juce::Component* part : { static_cast<juce::Component*> (pre.get()), static_cast<juce::Component*> (start.get()),
                                   static_cast<juce::Component*> (effects.get()), static_cast<juce::Component*> (add.get()),
                                   static_cast<juce::Component*> (ender.get()), static_cast<juce::Component*> (post.get()) })
        addAndMakeVisible (*part);

    feedbackWatch = shownChain->isFeedback().subscribe ([safe = juce::Component::SafePointer<TrackChainView> (this)] (const bool&)
    {
        if (safe != nullptr)
            safe->updateFeedback();
    });
    // Takes up the flag's present value and, through stripChanged(), gives the row its first size.
    updateFeedback();
}

TrackChainView::~TrackChainView()
{
    // Ends the subscription before the cards that its callback would touch are destroyed.
    feedbackWatch.reset();
}

void TrackChainView::updateFeedback()
{
    const bool on = shownChain->isFeedback().get();
    // Only a real switch builds or removes cards; a repeated value keeps the existing ones.
    if (on && stop == nullptr)
    {
        stop = std::make_unique<QuorvelaCardFeedbackStopView>();
        stop->setSize (stop->idealWidth(), cardHeight());
        afterFeedback = std::make_unique<VideoEffectListView> (
            bindPublished (shownChain, &Chain::postFeedback, &Chain::setPostFeedback), slot, track,
            VideoEffectListView::Settings { DragEffectPosition::last (DragEffectPosition::List::chainPostFeedback), true, true },
            environment, makeCard);
        addAndMakeVisible (*stop);
        addAndMakeVisible (*afterFeedback);
    }
    else if (! on && stop != nullptr)
    {
        stop.reset();
        afterFeedback.reset();
    }
    stripChanged();
}

std::vector<juce::Component*> TrackChainView::bodyCards() const
{
    std::vector<juce::Component*> cards { start.get(), effects.get(), add.get() };
    if (stop != nullptr)
    {
        cards.push_back (stop.get());
        cards.push_back (afterFeedback.get());
    }
    cards.push_back (ender.get());
    return cards;
}

// A card without width, such as an empty list, adds neither width nor gap. With cards of 100, 0,
// 60 and 20 the body is 102 + 62 + 22 = 186, and the two row gaps add 8 to that and the outer
// rows.
int TrackChainView::idealWidth() const
{
    int body = 0;
    for (auto* card : bodyCards())
        if (card->getWidth() > 0)
            body += card->getWidth() + spacing;
    return pre->idealWidth() + body + post->idealWidth() + 2 * rowSpacing;
}

void TrackChainView::stripChanged()
{
    // The lists take their new widths first, because idealWidth() adds up the widths the cards
    // have at that moment.
    effects->setSize (effects->idealWidth(), cardHeight());
    if (afterFeedback != nullptr)
        afterFeedback->setSize (afterFeedback->idealWidth(), cardHeight());
    // A height already given by the owner is kept; the card height serves only until there is one.
    setSize (idealWidth(), getHeight() > 0 ? getHeight() : cardHeight());
    resized();
    repaint();
    // Comes last, so that the strip around finds the new width. The search begins at the parent
    // and so cannot find this row itself.
    StripLayout::changedAround (*this);
}

void TrackChainView::paint (juce::Graphics& g)
{
    // The chain body's black band, from its first card to its last.
    const auto cards = bodyCards();
    // The first and last cards are the start card and the closing piece, so their union spans
    // everything between, feedback cards included.
    const auto band = cards.front()->getBounds().getUnion (cards.back()->getBounds());
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (band.toFloat(), cornerRadius);
}

void TrackChainView::resized()
{
    auto area = getLocalBounds();
    const auto place = [&area] (juce::Component& part, int gapAfter)
    {
        const auto width = part.getWidth();
        // The part keeps its width and is centred vertically, no higher than a card or the row,
        // whichever is less.
        part.setBounds (area.removeFromLeft (width).withSizeKeepingCentre (width, std::min (area.getHeight(), cardHeight())));
        if (width > 0)
            area.removeFromLeft (gapAfter);
    };
    place (*pre, rowSpacing);
    for (auto* card : bodyCards())
        place (*card, spacing);
    // The closing piece has already left a gap of 2, so 2 more make up the row gap of 4 before the
    // post-effects.
    area.removeFromLeft (rowSpacing - spacing);
    place (*post, 0);
}

} // namespace qv
