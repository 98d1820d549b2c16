/*
 * Lays out the chain's opening card and keeps it in step with two published values, the chain's
 * feedback flag and its name. A change of the flag first has the project update its modulation
 * usage, then shows or hides the amount slider. A change of the name rewrites the title in the top
 * bar.
 */
#include "ui/project/ChainSettingsStartView.h"

#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/passes/ISFFeedback.h"
#include "ui/controls/BoolView.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/QuorvelaTopBarTitle.h"

namespace qv {

namespace {

constexpr int sliderHeight = 24;

QuorvelaCardView::Look startLook()
{
    // Solid and of the card height, as every card of the row.
    QuorvelaCardView::Look look;
    look.corners = QuorvelaCardCorners::start;
    return look;
}

} // namespace

// The switch at the top and the amount at the bottom of the card.
class ChainSettingsStartView::Content final : public juce::Component
{
public:
    void resized() override
    {
        // Each part cuts its strip off the remaining area, the switch from the top and the slider
        // from the bottom. The slider gets its bounds even while hidden, so it is in place when
        // shown.
        auto area = getLocalBounds();
        if (feedbackSwitch != nullptr)
            feedbackSwitch->setBounds (area.removeFromTop (feedbackSwitch->getHeight()).withSizeKeepingCentre (std::min (area.getWidth(), feedbackSwitch->getWidth()), feedbackSwitch->getHeight()));
        if (feedbackAmount != nullptr)
            feedbackAmount->setBounds (area.removeFromBottom (sliderHeight));
    }

    std::unique_ptr<BoolView> feedbackSwitch;
    std::unique_ptr<FloatValueSliderView> feedbackAmount;
};

// The title reads the name from the argument before it is moved into the member, as the base is
// initialised first.
ChainSettingsStartView::ChainSettingsStartView (std::shared_ptr<Chain> shown, std::shared_ptr<Track> owner, ControlEnvironment controlEnvironment)
    : QuorvelaCardView (startLook(), std::make_unique<Content>(),
                        std::make_unique<QuorvelaTopBar> (false, std::make_unique<QuorvelaTopBarTitle> (shown->name().get(), false))),
      chain (std::move (shown)),
      track (std::move (owner)),
      environment (std::move (controlEnvironment))
{
    auto& area = dynamic_cast<Content&> (content());
    area.setSize (contentWidth, juce::roundToInt (layout::cardHeight) - topBarHeight);

    auto toggle = std::make_unique<BoolView> ("Feedback", bindPublished (chain, &Chain::isFeedback, &Chain::setFeedback));
    feedback = toggle.get();
    area.addAndMakeVisible (*toggle);
    area.feedbackSwitch = std::move (toggle);

    // This shared pointer points at the amount inside the track but shares ownership of the track
    // itself, so the slider keeps the whole track alive. The amount belongs to the track, not to
    // this chain.
    auto slider = std::make_unique<FloatValueSliderView> (std::shared_ptr<FloatValue> (track, &track->feedback().dryWet()), environment,
                                                          std::nullopt, nullptr, false, false, "Feedback", true, true);
    amount = slider.get();
    // Added without being made visible; update() at the end of the constructor decides whether it
    // shows.
    area.addChildComponent (*slider);
    area.feedbackAmount = std::move (slider);

    watches.push_back (chain->isFeedback().subscribe ([safe = juce::Component::SafePointer<ChainSettingsStartView> (this)] (const bool&)
    {
        if (safe == nullptr)
            return;
        if (safe->environment.project != nullptr)
            safe->environment.project->updateModUsage();
        safe->update();
    }));
    watches.push_back (chain->name().subscribe ([safe = juce::Component::SafePointer<ChainSettingsStartView> (this)] (const std::string& text)
    {
        if (safe != nullptr)
            if (auto* title = dynamic_cast<QuorvelaTopBarTitle*> (&dynamic_cast<QuorvelaTopBar&> (safe->topBar()).content()))
                title->setText (text);
    }));
    update();
}

ChainSettingsStartView::~ChainSettingsStartView()
{
    // The safe pointers turn null only in the Component base's destructor, so the subscriptions
    // are dropped here, before the members their handlers use.
    watches.clear();
}

FloatValueSliderView* ChainSettingsStartView::feedbackAmount() const
{
    // The slider exists for the card's whole life; its visibility tells whether feedback is on.
    return amount->isVisible() ? amount : nullptr;
}

void ChainSettingsStartView::update()
{
    amount->setVisible (chain->isFeedback().get());
    content().resized();
    repaint();
}

} // namespace qv
