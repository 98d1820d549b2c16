/*
 * Lays out one track's controls as a card and a chains column, and keeps their visibility and size
 * in step with the model. The panel owns the controls, while Bar, Parameters and Column are
 * containers that reach them through a reference to it and arrange them. Signals from the track
 * and the project lead to updateLater(), whose posted update() decides what is visible, then
 * measures the card from that, then sets the panel's own size. The controls must therefore exist
 * before the containers that adopt them are built.
 */
#include "ui/project/EditTrackSourceView.h"

#include "platform/dispatch/MainQueue.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "ui/controls/BoolParameterView.h"
#include "ui/controls/ButtonImagePlain.h"
#include "ui/controls/FloatParameterView.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/ParameterWithLabel.h"
#include "ui/controls/QuorvelaCardView.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/QuorvelaTopBarTitle.h"
#include "ui/controls/Theme.h"
#include "ui/project/AutoPlayerView.h"
#include "ui/project/EditTrackChainSettingsView.h"
#include "ui/project/EditTrackListView.h"
#include "ui/project/RenamableTextView.h"
#include "values/AutoPlayer.h"
#include "values/BoolValue.h"

#include <algorithm>

namespace qv {

namespace {

const juce::Colour panelGrey { 18, 18, 18 };
const juce::Colour frameGrey { 48, 48, 48 };
constexpr float columnRadius = 8.0f;
// Both the name's first width and the width update() reserves for it; layOutRow() may stretch it
// further.
constexpr int nameWidth = 150;
constexpr int gap = 4;
constexpr int controlSpacing = 4;
constexpr int stripHeight = 24;

// A value the track owns, held with the track.
template <class Value>
std::shared_ptr<Value> held (const std::shared_ptr<Track>& track, Value& value)
{
    // The aliasing constructor points at the value but shares ownership of the track, so a control
    // that keeps this pointer keeps the whole track alive.
    return std::shared_ptr<Value> (track, &value);
}

// Lays its visible children out in a row from the left, each at its own width, centred in the
// height; the component it names (if any) takes the width left.
void layOutRow (juce::Component& row, juce::Component* stretch, int spacing)
{
    auto area = row.getLocalBounds();
    int fixed = 0;
    int shown = 0;
    for (auto* child : row.getChildren())
        if (child->isVisible())
        {
            ++shown;
            if (child != stretch)
                fixed += child->getWidth();
        }
    // In a row 200 wide with spacing 4, a stretched child beside three of 20, 16 and 16 gets 200 -
    // 52 - 12 = 136. When the fixed children do not fit, it gets 0 rather than a negative width.
    const int left = std::max (0, area.getWidth() - fixed - std::max (0, shown - 1) * spacing);
    for (auto* child : row.getChildren())
    {
        if (! child->isVisible())
            continue;
        const int width = child == stretch ? left : child->getWidth();
        // A child that has no height yet is given the full height of the row.
        child->setBounds (area.removeFromLeft (width).withSizeKeepingCentre (width, std::min (area.getHeight(), child->getHeight() > 0 ? child->getHeight() : area.getHeight())));
        area.removeFromLeft (spacing);
    }
}

} // namespace

//==============================================================================
// The card's top bar content: menu, arrows, name.
class EditTrackSourceView::Bar final : public juce::Component
{
public:
    explicit Bar (EditTrackSourceView& owner) : panel (owner) {}

    // The name is the stretched child, so it takes up the width that hidden arrows leave.
    void resized() override { layOutRow (*this, panel.name.get(), gap); }

private:
    EditTrackSourceView& panel;
};

// The card's content: the parameter row over the mixer strip.
class EditTrackSourceView::Parameters final : public juce::Component
{
public:
    explicit Parameters (EditTrackSourceView& owner) : panel (owner) {}

    int rowWidth() const
    {
        // Each visible control adds a trailing gap and one is taken off at the end: widths 60 and
        // 40 give 64 + 44 - 4 = 104. With none visible the result would be -4, hence the maximum.
        int width = 0;
        for (auto* control : controls())
            if (control->isVisible())
                width += control->getWidth() + controlSpacing;
        return std::max (0, width - controlSpacing);
    }

    std::vector<juce::Component*> controls() const
    {
        // This order is the order on screen. Feedback comes last, so showing or hiding it moves no
        // other parameter.
        return { panel.dryWet.get(), panel.blackout.get(), panel.preFX.get(), panel.postFX.get(), panel.feedbackAmount.get() };
    }

    void resized() override
    {
        auto area = getLocalBounds();
        auto row = area.removeFromTop (ParameterWithLabel::cellHeight);
        for (auto* control : controls())
        {
            if (! control->isVisible())
                continue;
            control->setBounds (row.removeFromLeft (control->getWidth()));
            row.removeFromLeft (controlSpacing);
        }
        // The strip keeps its own size, at the foot of the card.
        if (panel.mixerStrip != nullptr)
            panel.mixerStrip->setBounds (area.removeFromBottom (panel.mixerStrip->getHeight()).withWidth (panel.mixerStrip->getWidth()));
    }

private:
    EditTrackSourceView& panel;
};

// The chains column: its top bar over the chain list, on the framed grey shape.
class EditTrackSourceView::Column final : public juce::Component
{
public:
    explicit Column (EditTrackSourceView& owner) : panel (owner)
    {
        auto barContent = std::make_unique<juce::Component>();
        title = std::make_unique<QuorvelaTopBarTitle> (chainsTitle, false);
        barContent->addAndMakeVisible (*title);
        barContent->addAndMakeVisible (*panel.autoPlay);
        barContent->addChildComponent (*panel.nextChain);
        // Kept as a plain pointer because the next line hands ownership to the bar; resized()
        // needs it to place the bar's children.
        content = barContent.get();
        bar = std::make_unique<QuorvelaTopBar> (false, std::move (barContent));
        addAndMakeVisible (*bar);
        // Neither scroll bar is shown, but vertical scrolling still works without one.
        scroller.setScrollBarsShown (false, false, true, false);
        scroller.setViewedComponent (panel.chains.get(), false);
        addAndMakeVisible (scroller);
    }

    ~Column() override
    {
        scroller.setViewedComponent (nullptr, false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour (frameGrey);
        g.fillRoundedRectangle (bounds, columnRadius);
        g.setColour (panelGrey);
        // The inner fill is trimmed by one pixel at the left, right and bottom but not at the top,
        // so the frame shows on three sides.
        g.fillRoundedRectangle (bounds.withTrimmedLeft (1.0f).withTrimmedRight (1.0f).withTrimmedBottom (1.0f), columnRadius);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        bar->setBounds (area.removeFromTop (QuorvelaTopBar::height));
        title->setSize (juce::roundToInt (title->idealWidth()), QuorvelaTopBar::height);
        panel.autoPlay->setSize (panel.autoPlay->getIdealWidth(), DropDownMenu::height);
        panel.nextChain->setSize (ButtonImagePlain::symbolSize, ButtonImagePlain::symbolSize);
        // This method does not size the content itself, so the bar must be given its bounds first.
        auto line = content->getLocalBounds();
        title->setBounds (line.removeFromLeft (title->getWidth()));
        line.removeFromLeft (gap);
        panel.autoPlay->setBounds (line.removeFromLeft (panel.autoPlay->getWidth()).withSizeKeepingCentre (panel.autoPlay->getWidth(), DropDownMenu::height));
        panel.nextChain->setBounds (line.removeFromRight (ButtonImagePlain::symbolSize).withSizeKeepingCentre (ButtonImagePlain::symbolSize, ButtonImagePlain::symbolSize));
        scroller.setBounds (area);
        // The list is at least as tall as the viewport and grows past it with more chains, which
        // is what makes it scroll: in an area 100 high, a preferred 130 leaves 30 to scroll.
        panel.chains->setBounds (0, 0, listWidth, std::max (area.getHeight(), panel.chains->preferredHeight()));
    }

private:
    EditTrackSourceView& panel;
    std::unique_ptr<QuorvelaTopBarTitle> title;
    juce::Component* content = nullptr;
    std::unique_ptr<QuorvelaTopBar> bar;
    juce::Viewport scroller;
};

//==============================================================================
EditTrackSourceView::EditTrackSourceView (std::shared_ptr<Track> track, ControlEnvironment controlEnvironment, MixerStripFactory makeStrip)
    : item (std::move (track)), environment (std::move (controlEnvironment))
{
    menu = std::make_unique<EditTrackChainSettingsView> (item, environment);
    up = std::make_unique<ButtonImagePlain> ("arrowshape.up", [this]
    {
        if (environment.project != nullptr)
            environment.project->moveTrackUp (*item);
    });
    down = std::make_unique<ButtonImagePlain> ("arrowshape.down", [this]
    {
        if (environment.project != nullptr)
            environment.project->moveTrackDown (*item);
    });
    for (auto* arrow : { up.get(), down.get() })
        arrow->setSize (ButtonImagePlain::symbolSize, ButtonImagePlain::symbolSize);
    name = std::make_unique<RenamableTextView> (bindPublished (item, &Track::name, &Track::setName), 2, true);
    name->setFont (Theme::font (TextStyle::subheadline, true));
    name->setSize (nameWidth, QuorvelaTopBar::height);

    dryWet = std::make_unique<FloatParameterView> ("Dry/Wet", held (item, item->mixer().dryWet()), false, 1.0f, environment);
    // The new value is not used here: the callback has the mixer run blendModeDidSet(), and does
    // nothing if the track is gone.
    blackout = std::make_unique<BoolParameterView> ("Blackout", held (item, item->mixer().blackOut()),
                                                    [weak = std::weak_ptr<Track> (item)] (bool)
                                                    {
                                                        if (const auto owner = weak.lock())
                                                            owner->mixer().blendModeDidSet();
                                                    });
    preFX = std::make_unique<BoolParameterView> ("Pre FX", held (item, item->isPreFXEnabled()));
    postFX = std::make_unique<BoolParameterView> ("Post FX", held (item, item->isPostFXEnabled()));
    feedbackAmount = std::make_unique<FloatParameterView> ("Feedback", held (item, item->feedback().dryWet()), false, 1.0f, environment);
    if (makeStrip)
        mixerStrip = makeStrip (item);

    autoPlay = std::make_unique<AutoPlayerView> (held (item, item->trackAutoPlay()));
    nextChain = std::make_unique<ButtonImagePlain> ("forward.end", [weak = std::weak_ptr<Track> (item)]
    {
        // The change of chain is posted, not made inside the click, and the weak pointer covers a
        // track that goes away before it runs.
        MainQueue::shared().post ([weak]
        {
            if (const auto owner = weak.lock())
                owner->selectNextChain();
        });
    });
    chains = std::make_unique<EditTrackListView> (item, environment, true);

    auto bar = std::make_unique<Bar> (*this);
    bar->addAndMakeVisible (*menu);
    bar->addChildComponent (*up);
    bar->addChildComponent (*down);
    bar->addAndMakeVisible (*name);
    auto parameters = std::make_unique<Parameters> (*this);
    for (auto* control : parameters->controls())
        parameters->addAndMakeVisible (*control);
    // The loop above made it visible; update() shows it again once the track uses feedback.
    feedbackAmount->setVisible (false);
    if (mixerStrip != nullptr)
        parameters->addAndMakeVisible (*mixerStrip);

    // The card owns the two containers, not the controls inside. Members are destroyed in reverse
    // order, so the card and the column go before the controls they hold.
    trackCard = std::make_unique<QuorvelaCardView> (QuorvelaCardView::Look {}, std::move (parameters), std::make_unique<QuorvelaTopBar> (false, std::move (bar)));
    addAndMakeVisible (*trackCard);
    column = std::make_unique<Column> (*this);
    addAndMakeVisible (*column);

    const auto later = [this] (auto&&...) { updateLater(); };
    watches.push_back (item->modules().subscribe (later));
    watches.push_back (item->activeMods().subscribe (later));
    if (environment.project != nullptr)
        watches.push_back (environment.project->tracks().subscribe (later));
    update();
}

EditTrackSourceView::~EditTrackSourceView()
{
    watches.clear();
}

void EditTrackSourceView::updateLater()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<EditTrackSourceView> (this)]
    {
        if (safe != nullptr)
            safe->update();
    });
}

void EditTrackSourceView::update()
{
    // Visibility is settled first, because rowWidth() below counts visible controls only.
    const bool severalTracks = environment.project != nullptr && environment.project->tracks().get().size() >= 2;
    up->setVisible (severalTracks);
    down->setVisible (severalTracks);
    nextChain->setVisible (item->modules().get().size() >= 2);
    feedbackAmount->setVisible (item->activeMods().get().feedback);

    auto& parameters = trackCard->content();
    const auto stripWidth = mixerStrip != nullptr ? mixerStrip->getWidth() : 0;
    // A strip 40 high makes this 40; one 10 high, or none, leaves 24.
    const auto underRow = mixerStrip != nullptr ? std::max (stripHeight, mixerStrip->getHeight()) : stripHeight;
    // The card is as wide as its widest part: the parameter row, the strip, or the menu, name and
    // arrows of the top bar. The cast relies on the card's content being the Parameters given to
    // it in the constructor.
    parameters.setSize (std::max ({ dynamic_cast<Parameters&> (parameters).rowWidth(), stripWidth,
                                    menu->getWidth() + 2 * gap + nameWidth + 2 * ButtonImagePlain::symbolSize }),
                        ParameterWithLabel::cellHeight + underRow);
    setSize (idealWidth(), juce::roundToInt (layout::cardHeight));
    // setSize() lays out only when the size changes, but a control may have come or gone at the
    // same size.
    resized();
    repaint();
}

ButtonImagePlain* EditTrackSourceView::upButton() const
{
    return up->isVisible() ? up.get() : nullptr;
}

ButtonImagePlain* EditTrackSourceView::downButton() const
{
    return down->isVisible() ? down.get() : nullptr;
}

ButtonImagePlain* EditTrackSourceView::nextChainButton() const
{
    return nextChain->isVisible() ? nextChain.get() : nullptr;
}

FloatParameterView* EditTrackSourceView::feedbackControl() const
{
    return feedbackAmount->isVisible() ? feedbackAmount.get() : nullptr;
}

int EditTrackSourceView::idealWidth() const
{
    // A card 300 wide gives 300 + 4 + 1 + 4 + 168 = 477; resized() must split the width in the
    // same way.
    return trackCard->idealWidth() + gap + 1 + gap + columnWidth;
}

void EditTrackSourceView::paint (juce::Graphics& g)
{
    // The divider between the card and the column, at most 48 high.
    const auto x = static_cast<float> (trackCard->getRight() + gap);
    const auto middle = static_cast<float> (getHeight()) * 0.5f;
    // At a height of 100 the line runs from 26 to 74; at 30 it spans the full height.
    const auto half = std::min (static_cast<float> (dividerHeight), static_cast<float> (getHeight())) * 0.5f;
    g.setColour (frameGrey);
    g.drawLine (x, middle - half, x, middle + half);
}

void EditTrackSourceView::resized()
{
    auto area = getLocalBounds();
    trackCard->setBounds (area.removeFromLeft (trackCard->idealWidth()));
    // The same 9 pixels as in idealWidth(); paint() draws the divider in them, 4 past the card.
    area.removeFromLeft (2 * gap + 1);
    column->setBounds (area.removeFromLeft (columnWidth));
}

} // namespace qv
