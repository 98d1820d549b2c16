/*
 * Measures, paints and animates a button whose appearance comes from lookOf for the current style.
 * The look is fetched anew wherever it is needed, so a style change takes effect at the next
 * paint. Press changes arrive in buttonStateChanged, which gives Flash a target; its timer then
 * moves the opacity and repaints the button until the target is reached. labelSize serves both the
 * ideal size and the placing of the label in paintButton.
 */
#include "ui/controls/StyledButton.h"

#include "ui/controls/Icons.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/OptionalColorModifier.h"
#include "ui/controls/Theme.h"

#include <cmath>

namespace qv {
namespace {

constexpr float symbolSize = 12.0f;
constexpr float symbolSpacing = 8.0f;

juce::Font labelFont() { return Theme::font (TextStyle::caption, true); }

juce::String upperText (const ButtonLabel& label) { return juce::String::fromUTF8 (label.text.c_str()).toUpperCase(); }

// The gap counts only when icon and text are both there: text 40 wide with an icon needs 12 + 8 +
// 40 = 60, an icon alone 12 by 12. An empty label measures zero.
juce::Point<float> labelSize (const ButtonLabel& label)
{
    const auto font = labelFont();
    const auto text = upperText (label);
    auto width = text.isEmpty() ? 0.0f : font.getStringWidthFloat (text);
    auto height = text.isEmpty() ? 0.0f : font.getHeight();
    if (! label.icon.empty())
    {
        width += symbolSize + (text.isEmpty() ? 0.0f : symbolSpacing);
        height = std::max (height, symbolSize);
    }
    return { width, height };
}

// Grey of the same luminance, as a saturation of 0 gives.
juce::Colour greyOf (juce::Colour c)
{
    // The weights add up to 1, so white stays white and black stays black; alpha is passed through
    // unchanged.
    const auto y = 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
    return juce::Colour::fromFloatRGBA (y, y, y, c.getFloatAlpha());
}

// The cubic ease-out curve (control points 0,0 and 0.58,1) at a time share of 0 to 1.
float easeOut (float t)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // Time as a function of the curve parameter s. The first control point lies at 0 and drops
    // out, leaving only the 0.58 term and the end point.
    const auto x = [] (float s) { return 3.0f * (1.0f - s) * s * s * 0.58f + s * s * s; };
    float lo = 0.0f, hi = 1.0f;
    // Time rises steadily with s, so halving the interval closes in on the s that belongs to t.
    // For t = 0.5 it finds s near 0.626, and the curve returns about 0.68.
    for (int i = 0; i < 24; ++i)
    {
        const auto mid = 0.5f * (lo + hi);
        (x (mid) < t ? lo : hi) = mid;
    }
    const auto s = 0.5f * (lo + hi);
    return 3.0f * (1.0f - s) * s * s + s * s * s;
}

void strokeOutline (juce::Graphics& g, const ButtonLook& look, juce::Rectangle<float> shape)
{
    // Dereferences the outline, so callers check first that the look has one.
    g.setColour (*look.outline);
    g.strokePath (layout::roundedRectangle (shape, look.outlineRadius),
                  juce::PathStrokeType (look.outlineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace

// The white flash over a pressed button: follows the pressed state with a 0.1 s ease-out, driven
// by a timer that runs only while it moves. Message thread.
class StyledButton::Flash : private juce::Timer
{
public:
    explicit Flash (juce::Component& button) : owner (button) {}

    void setPressed (bool pressed)
    {
        const auto newTarget = pressed ? pressFlashOpacity : 0.0f;
        // State changes that leave the target as it is, such as hovering, must not restart a
        // running fade.
        if (newTarget == target)
            return;
        // Starts from the opacity shown now, so a release halfway through the fade-in turns back
        // without a jump.
        from = current;
        target = newTarget;
        startMs = juce::Time::getMillisecondCounterHiRes();
        startTimerHz (60);
    }

    float value() const noexcept { return current; }

private:
    void timerCallback() override
    {
        // Progress follows the clock rather than a count of ticks, so late timer calls do not
        // lengthen the fade.
        const auto share = static_cast<float> ((juce::Time::getMillisecondCounterHiRes() - startMs) / (pressFlashDuration * 1000.0));
        current = from + (target - from) * easeOut (share);
        if (share >= 1.0f)
        {
            // Lands exactly on the target, so a finished fade-out leaves an opacity of 0 and
            // paintButton skips the flash.
            current = target;
            stopTimer();
        }
        owner.repaint();
    }

    juce::Component& owner;
    float current = 0.0f;
    float from = 0.0f;
    float target = 0.0f;
    double startMs = 0.0;
};

StyledButton::StyledButton (ButtonLabel label, ButtonStyle style, std::function<void()> actionToRun)
    : juce::Button (juce::String::fromUTF8 (label.text.c_str())),
      currentLabel (std::move (label)),
      currentStyle (style),
      action (std::move (actionToRun)),
      flash (std::make_unique<Flash> (*this))
{
    setSize (getIdealWidth(), getIdealHeight());
}

// Defined here, where Flash is a complete type, because the unique_ptr needs that to delete it.
StyledButton::~StyledButton() = default;

void StyledButton::setStyle (ButtonStyle newStyle)
{
    currentStyle = newStyle;
    // A fresh Flash drops any fade still running along with its timer, so returning to a flashing
    // style starts at zero.
    if (! lookOf (currentStyle).pressFlash)
        flash = std::make_unique<Flash> (*this);
    repaint();
}

void StyledButton::setLabel (ButtonLabel newLabel)
{
    if (newLabel == currentLabel)
        return;
    // The bounds are left alone; a parent that wants the new ideal size has to lay the button out
    // again.
    currentLabel = std::move (newLabel);
    setButtonText (juce::String::fromUTF8 (currentLabel.text.c_str()));
    repaint();
}

int StyledButton::getIdealWidth() const
{
    const auto look = lookOf (currentStyle);
    return static_cast<int> (std::ceil (labelSize (currentLabel).x + 2.0f * look.horizontalMargin));
}

int StyledButton::getIdealHeight() const
{
    const auto look = lookOf (currentStyle);
    return static_cast<int> (std::ceil (labelSize (currentLabel).y + 2.0f * look.verticalMargin));
}

bool StyledButton::fillsWidth() const noexcept
{
    return lookOf (currentStyle).fillsWidth;
}

float StyledButton::pressFlash() const noexcept
{
    return lookOf (currentStyle).pressFlash ? flash->value() : 0.0f;
}

void StyledButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto look = lookOf (currentStyle);
    const auto bounds = getLocalBounds().toFloat();
    // An outline stroked over the clip keeps its outer half inside the component.
    const auto shape = look.outlineOverClip ? bounds.reduced (look.outlineWidth * 0.5f) : bounds;
    const auto shade = [&look] (juce::Colour c) { return look.greyscale ? greyOf (c) : c; };

    {
        // Limits the clip to this block, so that an outline drawn after it is not cut.
        juce::Graphics::ScopedSaveState saved (g);
        if (look.clipRadius)
            g.reduceClipRegion (layout::roundedRectangle (shape, *look.clipRadius));

        if (look.background)
        {
            g.setColour (shade (*look.background));
            g.fillRect (shape);
        }
        if (look.glow)
        {
            const auto corner = shape.getBottomRight();
            // A radial gradient centred on the bottom right corner that reaches its outer colour
            // 130 away.
            g.setGradientFill (juce::ColourGradient (shade (Theme::named (NamedColour::accentDark)), corner,
                                                     shade (Theme::named (NamedColour::bg).withAlpha (look.glowOuterOpacity)),
                                                     corner.translated (130.0f, 0.0f), true));
            g.fillRect (shape);
        }

        const auto colour = shade (OptionalColorModifier { look.foreground }.apply (inheritedForeground (*this)));
        const auto size = labelSize (currentLabel);
        const auto content = shape.reduced (look.horizontalMargin, look.verticalMargin);
        // The label keeps its measured size around the centre, so a button stretched wider does
        // not spread icon and text apart.
        auto area = juce::Rectangle<float> (size.x, size.y).withCentre (content.getCentre());
        if (! currentLabel.icon.empty())
        {
            const auto symbol = area.removeFromLeft (symbolSize).withSizeKeepingCentre (symbolSize, symbolSize);
            Icons::draw (g, currentLabel.icon, symbol, colour);
            area.removeFromLeft (symbolSpacing);
        }
        if (! currentLabel.text.empty())
        {
            g.setColour (colour);
            g.setFont (labelFont());
            // The area is only as wide as the measured text, so one unit more on each side leaves
            // room for rounding.
            g.drawText (upperText (currentLabel), area.expanded (1.0f, 0.0f), juce::Justification::centred, false);
        }

        // This stroke is centred on the component's edge, so only its inner half shows: a width of
        // 2 appears as 1. The flash then covers it too.
        if (look.outline && ! look.outlineOverClip)
            strokeOutline (g, look, shape);

        if (const auto opacity = pressFlash(); opacity > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (opacity));
            g.fillRect (shape);
        }
    }

    // Drawn once the clip is lifted and on top of the flash, so the outline keeps its full width
    // and colour during a press.
    if (look.outline && look.outlineOverClip)
        strokeOutline (g, look, shape);
}

void StyledButton::clicked()
{
    if (action)
        action();
}

void StyledButton::buttonStateChanged()
{
    if (lookOf (currentStyle).pressFlash)
        flash->setPressed (isDown());
}

} // namespace qv
