#pragma once

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/QuorvelaCardCorners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

// The tile the editors build their strips from: a top bar 24 high over a content area, on a
// dark fill whose corner shape says whether the card opens, continues or closes a strip, with a
// one-point outline along the bottom and the rounded outer sides. A folded card shows its
// folded text written upwards in place of the content; a disabled one dims its content area
// (never the top bar). A double click in the content area calls onDoubleTap, while the
// content's own controls still get their clicks. Owns its top bar and content. Message thread.
class QuorvelaCardView : public juce::Component, private juce::ImageEffectFilter
{
public:
    enum class BGStyle
    {
        gradient,
        solid
    };

    struct Look
    {
        bool isEnabled = true;
        bool isFolded = false;
        std::optional<std::string> foldedText;
        BGStyle backgroundStyle = BGStyle::solid;
        QuorvelaCardCorners corners = QuorvelaCardCorners::full;
        // The card's maximum height; a taller parent still gets a card this high.
        double height = layout::cardHeight;

        bool operator== (const Look&) const = default;
    };

    static inline const juce::Colour backgroundColor { 0xff121212 }; // card fill, solid style
    static inline const juce::Colour secondaryColor { 0xff303030 };  // outline, inactive top bar

    static constexpr int topBarHeight = 24;
    static constexpr int minimumWidth = 32;
    static constexpr int contentMargin = 6;
    static constexpr int contentBottomMargin = 2;
    static constexpr int foldedLabelWidth = 20;
    static constexpr int foldedLabelHeight = 90;

    QuorvelaCardView (Look look, std::unique_ptr<juce::Component> content, std::unique_ptr<juce::Component> topBar);
    ~QuorvelaCardView() override;

    void setLook (Look newLook);
    const Look& look() const noexcept { return current; }

    // Called on a double click anywhere in the content area.
    std::function<void()> onDoubleTap;

    juce::Component& content() noexcept { return *contentView; }
    juce::Component& topBar() noexcept { return *topBarView; }

    // The card itself inside the component: its full width, at most height high, centred.
    juce::Rectangle<int> cardBounds() const;
    // The area below the top bar, dimmed when disabled, where double clicks count.
    juce::Rectangle<int> contentAreaBounds() const;
    // Where the folded text is written, in the component's coordinates.
    juce::Rectangle<int> foldedLabelBounds() const;
    // The width the card asks for: the folded minimum, or the content's width plus its margins.
    int idealWidth() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // The card's colours for its style: the outline behind the inner fill.
    static juce::Colour outlineColour (BGStyle style);

private:
    class ContentArea;

    void applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;

    Look current;
    std::unique_ptr<juce::Component> contentView;
    std::unique_ptr<juce::Component> topBarView;
    std::unique_ptr<ContentArea> contentArea;
};

} // namespace qv
