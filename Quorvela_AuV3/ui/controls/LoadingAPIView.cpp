/*
 * Shows or hides a loading overlay by following an observed state. A change of isLoading runs
 * stateChanged, which switches mouse handling, the button, the spinner and the drawing together;
 * the button closes the overlay by writing that same flag rather than hiding anything itself.
 * Title and indicator positions are worked out from the current size whenever asked for, while the
 * button, a child component, is placed in resized.
 */
#include "ui/controls/LoadingAPIView.h"

#include "ui/controls/OptionalColorModifier.h"
#include "ui/controls/Theme.h"

#include <cmath>

namespace qv {
namespace {

constexpr auto titleText = "Fetching data...";
constexpr auto closeText = "Close";

juce::Font titleFont() { return Theme::font (TextStyle::title3, true); }
juce::Font closeFont() { return Theme::font (TextStyle::body); }

// The thin translucent material: a dark veil over what lies below.
juce::Colour materialColour() { return Theme::named (NamedColour::bg).withAlpha (0.8f); }

} // namespace

// The plain "Close" text button, dimmed to half opacity. Message thread.
class LoadingAPIView::CloseButton : public juce::Button
{
public:
    CloseButton() : juce::Button (closeText)
    {
        setAlpha (0.5f);
        // Rounded up with two spare units of width, so the text is not cut off when drawn without
        // an ellipsis.
        setSize (static_cast<int> (std::ceil (closeFont().getStringWidthFloat (closeText))) + 2,
                 static_cast<int> (std::ceil (closeFont().getHeight())));
    }

    void paintButton (juce::Graphics& g, bool, bool isButtonDown) override
    {
        // The pressed factor multiplies with the component's own alpha: 0.6 x 0.5 leaves 0.3 of
        // the inherited colour's opacity.
        g.setColour (inheritedForeground (*this).withMultipliedAlpha (isButtonDown ? 0.6f : 1.0f));
        g.setFont (closeFont());
        g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
    }
};

// The state is held by reference and must outlive the view. The button is added hidden, and the
// final stateChanged brings everything in line with the flag as it stands at construction.
LoadingAPIView::LoadingAPIView (APIState& apiState) : state (apiState), close (std::make_unique<CloseButton>())
{
    addChildComponent (*close);
    close->onClick = [this] { state.setLoading (false); };
    observer.observe (state.isLoading, [this] { stateChanged(); });
    observer.observe (state.error, [this] { repaint(); });
    stateChanged();
}

// Defined here because the unique_ptr needs the complete CloseButton type to delete it.
LoadingAPIView::~LoadingAPIView() = default;

bool LoadingAPIView::isCovering() const noexcept
{
    return state.isLoading.get();
}

juce::Button& LoadingAPIView::closeButton() noexcept
{
    return *close;
}

// With a title 24 high and a button 20 high this gives 24 + 16 + 24 + 16 + 20 = 100, so in a view
// 400 high the title starts at 150.
int LoadingAPIView::stackHeight() const
{
    return static_cast<int> (std::ceil (titleFont().getHeight())) + stackSpacing + indicatorSize + stackSpacing + close->getHeight();
}

juce::Rectangle<int> LoadingAPIView::titleBounds() const
{
    const auto top = (getHeight() - stackHeight()) / 2;
    const auto width = static_cast<int> (std::ceil (titleFont().getStringWidthFloat (titleText))) + 2;
    return { (getWidth() - width) / 2, top, width, static_cast<int> (std::ceil (titleFont().getHeight())) };
}

juce::Rectangle<int> LoadingAPIView::indicatorBounds() const
{
    const auto title = titleBounds();
    return { (getWidth() - indicatorSize) / 2, title.getBottom() + stackSpacing, indicatorSize, indicatorSize };
}

void LoadingAPIView::resized()
{
    const auto indicator = indicatorBounds();
    close->setTopLeftPosition ((getWidth() - close->getWidth()) / 2, indicator.getBottom() + stackSpacing);
}

void LoadingAPIView::paint (juce::Graphics& g)
{
    if (! isCovering())
        return;
    g.fillAll (materialColour());
    const auto colour = inheritedForeground (*this);
    g.setColour (colour);
    g.setFont (titleFont());
    g.drawText (titleText, titleBounds(), juce::Justification::centred, false);
    const auto indicator = indicatorBounds();
    // No phase is passed in, so the movement depends on the spinner repainting this area again and
    // again.
    getLookAndFeel().drawSpinningWaitAnimation (g, colour, indicator.getX(), indicator.getY(), indicator.getWidth(),
                                                indicator.getHeight());
}

void LoadingAPIView::stateChanged()
{
    const auto covering = isCovering();
    // While not loading the overlay is see-through to the mouse as well as to the eye.
    setInterceptsMouseClicks (covering, covering);
    close->setVisible (covering);
    spinner.update();
    // Needed when hiding too: paint then draws nothing, and what lies below shows again.
    repaint();
}

} // namespace qv
