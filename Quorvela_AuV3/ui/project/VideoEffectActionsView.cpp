/*
 * Shows three switches and a title whose state comes from two bindings and a Look. Clicks write
 * the bindings or call the handler; they don't touch the drawing themselves. A changed binding or
 * Look leads to update(), which sets images and visibility and then lays the bar out. The title
 * has no component: paint() places it from the switches' current bounds, so layout has to come
 * before drawing.
 */
#include "ui/project/VideoEffectActionsView.h"

#include "ui/controls/ButtonImage.h"
#include "ui/controls/ButtonImagePlain.h"
#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/Theme.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

juce::Font titleFont()
{
    return Theme::font (TextStyle::subheadline, true);
}

} // namespace

VideoEffectActionsView::VideoEffectActionsView (Binding<bool> settingsMode, Binding<bool> enabled, Look look,
                                                std::function<void (VideoEffectAction)> handler)
    : viewSettings (std::move (settingsMode)), isEnabled (std::move (enabled)), current (std::move (look)), onAction (std::move (handler))
{
    power = std::make_unique<ButtonImagePlain> ("power", [this] { isEnabled.set (! isEnabled()); });
    power->setTooltip ("On / Off");
    addAndMakeVisible (*power);
    settings = std::make_unique<ButtonImage> ("dial.medium.fill", ButtonIconStyle {}, [this] { viewSettings.set (! viewSettings()); });
    settings->setTooltip ("Clock");
    addChildComponent (*settings);
    lock = std::make_unique<ButtonImagePlain> ("lock.open.fill", [this]
    {
        // The lock state is read at click time, so the request matches the latest Look. The image
        // turns only when the owner answers with a new Look.
        if (onAction)
            onAction (current.isLocked ? VideoEffectAction::unlock : VideoEffectAction::lock);
    });
    lock->setTooltip ("Lock");
    addChildComponent (*lock);
    observer.observe (viewSettings, [this] { update(); });
    observer.observe (isEnabled, [this] { update(); });
    // Sets the first images and visibility, as the observers report later changes.
    update();
}

VideoEffectActionsView::~VideoEffectActionsView() = default;

bool VideoEffectActionsView::setLook (Look newLook)
{
    if (newLook == current)
        return false;
    current = std::move (newLook);
    update();
    return true;
}

void VideoEffectActionsView::update()
{
    const bool settingsMode = viewSettings();
    power->setImage (isEnabled() ? "power" : "circle.slash");
    settings->setStyle (ButtonIconStyle { settingsMode, true, false, ! settingsMode });
    settings->setVisible (! current.isFolded);
    lock->setImage (current.isLocked ? "lock.fill" : "lock.open.fill");
    lock->setVisible (! current.isFolded && ! current.lockDisabled);
    // Showing or hiding a child doesn't make JUCE call resized(), so the layout is redone by hand.
    resized();
    repaint();
}

ButtonImagePlain* VideoEffectActionsView::lockSwitch() const noexcept
{
    return lock->isVisible() ? lock.get() : nullptr;
}

juce::Rectangle<int> VideoEffectActionsView::titleBounds() const
{
    if (current.isFolded)
        return {};
    const auto ideal = static_cast<int> (std::ceil (titleFont().getStringWidthFloat (juce::String::fromUTF8 (current.title.c_str()))));
    const auto left = power->getRight() + spacing;
    auto right = getWidth();
    if (settings->isVisible())
        right = settings->getX() - spacing;
    // With a 16-wide settings switch and no lock, a 100-wide bar puts that switch at 84, so the
    // title runs from 22 to at most 78. The floor of 0 covers bars too narrow for a title.
    return { left, 0, std::max (0, std::min ({ ideal, titleWidth, right - left })), getHeight() };
}

int VideoEffectActionsView::idealWidth() const
{
    if (current.isFolded)
        return switchSize;
    const auto ideal = static_cast<int> (std::ceil (titleFont().getStringWidthFloat (juce::String::fromUTF8 (current.title.c_str()))));
    // An 80-wide title and a 20-wide settings switch ask for 16 + 6 + 80 + 6 + 20 = 128, or 150
    // with the lock. These sums must match the gaps in resized() and titleBounds(), or the title
    // is cut at the ideal width.
    int width = switchSize + spacing + std::min (ideal, titleWidth) + spacing + settings->getIdealWidth();
    if (lock->isVisible())
        width += spacing + switchSize;
    return width;
}

void VideoEffectActionsView::paint (juce::Graphics& g)
{
    const auto area = titleBounds();
    if (area.isEmpty())
        return;
    g.setFont (titleFont());
    g.setColour (ForegroundStyle::of (*this, juce::Colours::white));
    g.drawText (juce::String::fromUTF8 (current.title.c_str()), area, juce::Justification::centred, true);
}

void VideoEffectActionsView::resized()
{
    auto area = getLocalBounds();
    const auto centred = [&area] (juce::Rectangle<int> slot, int width, int height)
    {
        return slot.withSizeKeepingCentre (width, std::min (height, area.getHeight()));
    };
    power->setBounds (centred (area.removeFromLeft (switchSize), switchSize, switchSize));
    // The lock takes the right edge before the settings switch does; when it is hidden, the
    // settings switch moves into its place.
    if (lock->isVisible())
    {
        lock->setBounds (centred (area.removeFromRight (switchSize), switchSize, switchSize));
        area.removeFromRight (spacing);
    }
    if (settings->isVisible())
        settings->setBounds (centred (area.removeFromRight (settings->getIdealWidth()), settings->getIdealWidth(), settings->getIdealHeight()));
}

} // namespace qv
