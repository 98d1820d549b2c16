/*
 * Builds the gallery's cards, value meters, section groups and modal sheets from fixed sample
 * data. Each flow makes its controls in its constructor, sizes them and hands them to
 * GalleryFlow::add, which takes ownership and lays them out at that size. The free helpers and the
 * private static ones exist to settle a size before add is called. cardSections() returns titles
 * with factories, so no control is built until a factory runs.
 */
#include "GalleryFlow.h"
#include "GallerySections.h"

#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/HorizontalValueView.h"
#include "ui/controls/QuorvelaBackgroundView.h"
#include "ui/controls/QuorvelaCardEnderView.h"
#include "ui/controls/QuorvelaCardFeedbackStopView.h"
#include "ui/controls/QuorvelaCardStarterView.h"
#include "ui/controls/QuorvelaCardView.h"
#include "ui/controls/QuorvelaTopBar.h"
#include "ui/controls/QuorvelaTopBarTitle.h"
#include "ui/controls/SectionGroup.h"
#include "ui/controls/SheetModalView.h"
#include "ui/controls/Theme.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::gallery {
namespace {

// A line of text in the foreground style of its container.
class TextLine : public juce::Component
{
public:
    // The default width is 0, so a line made without a width shows nothing until its container
    // gives it bounds.
    explicit TextLine (std::string line, int width = 0, int height = 18) : text (std::move (line))
    {
        setSize (width, height);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (ForegroundStyle::of (*this, juce::Colours::white));
        g.setFont (Theme::font (TextStyle::body));
        // The bytes are decoded as UTF-8, and the last argument lets JUCE end a line that is too
        // long with an ellipsis.
        g.drawText (juce::String::fromUTF8 (text.c_str()), getLocalBounds(), juce::Justification::centredLeft, true);
    }

private:
    std::string text;
};

// A stand-in for a card's controls: a few labelled boxes.
class SampleContent : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        // Leaves 8 free above and below the box, so content 100 tall draws a box 84 tall.
        const auto area = getLocalBounds().reduced (0, 8);
        g.setColour (Theme::named (NamedColour::bgSecondary));
        g.fillRoundedRectangle (area.toFloat(), 4.0f);
        g.setColour (Theme::named (NamedColour::foreground));
        g.setFont (Theme::font (TextStyle::caption));
        g.drawText ("content", area, juce::Justification::centred, false);
    }
};

// Assembles a card from a look, sample content and a top bar, then sizes it for the flow. The
// height applies to the view's bounds and is separate from look.height. The look is taken by
// value, so callers can go on using theirs.
std::unique_ptr<QuorvelaCardView> card (QuorvelaCardView::Look look, std::string title, bool active, int width = 120,
                                        int height = 132)
{
    // Read before look is moved into the view, because both the title and the width below still
    // need it.
    const bool folded = look.isFolded;
    auto view = std::make_unique<QuorvelaCardView> (
        std::move (look), std::make_unique<SampleContent>(),
        std::make_unique<QuorvelaTopBar> (active, std::make_unique<QuorvelaTopBarTitle> (std::move (title), folded)));
    // A folded card ignores the width argument and takes the width it asks for itself.
    view->setSize (folded ? view->idealWidth() : width, height);
    return view;
}

// Sets just the corners and the background. The other fields keep their defaults, and callers
// overwrite the ones they want to show, such as isEnabled or isFolded.
QuorvelaCardView::Look look (QuorvelaCardCorners corners, QuorvelaCardView::BGStyle style = QuorvelaCardView::BGStyle::solid)
{
    QuorvelaCardView::Look l;
    l.corners = corners;
    l.backgroundStyle = style;
    return l;
}

// Cards side by side with no gap, as an editor's strip shows them.
class Strip : public juce::Component
{
public:
    // Places the next card at the strip's right edge and grows the strip to hold it. The card must
    // already have its size: a card 110 wide added to a strip 80 wide lands at x 80 and makes the
    // strip 190 wide.
    void append (std::unique_ptr<QuorvelaCardView> next)
    {
        // Has to come before setSize, while getWidth() still gives the old right edge.
        next->setTopLeftPosition (getWidth(), 0);
        setSize (getWidth() + next->getWidth(), std::max (getHeight(), next->getHeight()));
        addAndMakeVisible (*next);
        cards.push_back (std::move (next));
    }

private:
    // Adding a child by reference does not pass ownership in JUCE, so the cards are kept alive
    // here.
    std::vector<std::unique_ptr<QuorvelaCardView>> cards;
};

class CardsFlow : public GalleryFlow
{
public:
    CardsFlow()
    {
        using Corners = QuorvelaCardCorners;
        using Style = QuorvelaCardView::BGStyle;
        add ("full, solid, inactive bar", card (look (Corners::full), "Blur", false));
        add ("full, solid, active bar", card (look (Corners::full), "Blur", true));
        add ("full, gradient", card (look (Corners::full, Style::gradient), "Kaleidoscope", true));
        add ("long title (truncated)", card (look (Corners::full), "Kaleidoscope Feedback Displacement", false, 150));

        auto disabled = look (Corners::full);
        disabled.isEnabled = false;
        add ("disabled", card (disabled, "Bypassed", false));

        auto folded = look (Corners::full);
        folded.isFolded = true;
        folded.foldedText = "Displace";
        add ("folded", card (folded, "Displace", false));

        // Copies the folded look with its text, so this tile differs from the one before in
        // isEnabled alone.
        auto foldedDisabled = folded;
        foldedDisabled.isEnabled = false;
        add ("folded, disabled", card (foldedDisabled, "Displace", false));

        auto foldedEmpty = look (Corners::full);
        foldedEmpty.isFolded = true;
        add ("folded, no text", card (foldedEmpty, "", false));

        auto shortCard = look (Corners::full);
        // The look says 80 while the view's bounds stay 132 tall, so the two heights differ in
        // this tile.
        shortCard.height = 80;
        add ("height 80", card (shortCard, "Short", false, 120, 132));

        // The requested widths are 80, 110, 0, 110 and 40. They add up to 340, to which the
        // feedback stop adds its ideal width, and the starter or ender adds more if its ideal
        // width exceeds the request.
        auto strip = std::make_unique<Strip>();
        strip->append (sized (std::make_unique<QuorvelaCardStarterView> (std::string ("Chain 1"), std::nullopt), 80));
        strip->append (card (look (Corners::mid), "Blur", true, 110));
        strip->append (sized (std::make_unique<QuorvelaCardFeedbackStopView>(), 0));
        strip->append (card (look (Corners::mid), "Mirror", false, 110));
        strip->append (sized (std::make_unique<QuorvelaCardEnderView>(), 40));
        // Added after the last append, when the strip has reached its full width.
        add ("strip: start, mid, feedback, mid, end", std::move (strip));

        add ("starter, text", sized (std::make_unique<QuorvelaCardStarterView> (std::string ("Pre"), std::nullopt), 80));
        add ("starter, folded", sized (std::make_unique<QuorvelaCardStarterView> (std::nullopt, std::string ("Post")), 0));
        add ("ender", sized (std::make_unique<QuorvelaCardEnderView>(), 40));
        add ("feedback stop", sized (std::make_unique<QuorvelaCardFeedbackStopView>(), 0));

        auto backdrop = std::make_unique<QuorvelaBackgroundView>();
        backdrop->setSize (80, 132);
        add ("backdrop", std::move (backdrop));
        auto lowBackdrop = std::make_unique<QuorvelaBackgroundView>();
        lowBackdrop->setSize (80, 40);
        add ("backdrop under 60", std::move (lowBackdrop));
    }

private:
    // The width is a minimum: a view that wants more gets its ideal width, and 0 means the ideal
    // width alone. The height of 132 matches the default of card(), so these pieces line up with
    // the cards in a strip.
    static std::unique_ptr<QuorvelaCardView> sized (std::unique_ptr<QuorvelaCardView> view, int width)
    {
        view->setSize (std::max (width, view->idealWidth()), 132);
        return view;
    }
};

// Shows one meter per table row. The table is local to the constructor, and its values and sources
// are copied into each Look, so the flow needs no model members.
class MetersFlow : public GalleryFlow
{
public:
    MetersFlow()
    {
        struct Meter
        {
            const char* caption;
            float value;
            std::optional<ParameterSource> source;
        };
        const Meter meters[] = {
            { "0", 0.0f, std::nullopt },
            { "0.5, no source", 0.5f, std::nullopt },
            { "1, no source", 1.0f, std::nullopt },
            { "0.7, fader", 0.7f, ParameterSource::fader },
            { "0.4, time", 0.4f, ParameterSource::time },
            { "0.8, audio bass", 0.8f, ParameterSource::audioLow },
            { "0.6, audio highs", 0.6f, ParameterSource::audioHigh },
            { "0.3, lfo", 0.3f, ParameterSource::lfo },
        };
        for (const auto& m : meters)
        {
            auto view = std::make_unique<HorizontalValueView> (HorizontalValueView::Look { m.value, m.source, 16.0 });
            view->setSize (160, 16);
            add (m.caption, std::move (view));
        }
    }
};

class GroupsFlow : public GalleryFlow
{
public:
    GroupsFlow()
    {
        auto plain = std::make_unique<SectionGroup> ("Audio", std::make_unique<TextLine> ("Input gain and bands"));
        // The 40 is the height wanted for the content; the group itself works out the outer height
        // from it.
        plain->setSize (220, plain->heightForContent (40));
        add ("section group", std::move (plain));
        auto shaded = std::make_unique<SectionGroupShaded> ("Output", std::make_unique<TextLine> ("Screens and sharing"));
        shaded->setSize (220, shaded->heightForContent (40));
        add ("section group, shaded", std::move (shaded));

        // Both sheets get the same height and differ in their body: two lines of 18 come to 36,
        // fourteen to 252, before any spacing.
        add ("sheet, short body", sheet (260, 2));
        add ("sheet, tall body (scrolls)", sheet (260, 14));
    }

private:
    // Builds a sheet with numbered body lines, starting at 1, and two buttons. The body and the
    // buttons are moved into the view, which then holds them.
    static std::unique_ptr<SheetModalView> sheet (int height, int lines)
    {
        std::vector<std::unique_ptr<juce::Component>> body;
        for (int i = 1; i <= lines; ++i)
            body.push_back (std::make_unique<TextLine> ("Line " + std::to_string (i) + " of the sheet's body"));
        std::vector<std::unique_ptr<juce::Component>> buttons;
        for (const char* label : { "Cancel", "Save" })
        {
            auto button = std::make_unique<juce::TextButton> (label);
            button->setSize (80, 28);
            buttons.push_back (std::move (button));
        }
        auto view = std::make_unique<SheetModalView> ("Save Chain", height, std::move (body), std::move (buttons));
        // JUCE runs resized() when a size changes, and nothing in this helper sets one, so the
        // layout is asked for directly.
        view->resized();
        return view;
    }
};

} // namespace

std::vector<GallerySection> cardSections()
{
    return {
        { "Cards and top bars", [] { return std::make_unique<CardsFlow>(); } },
        { "Horizontal value view", [] { return std::make_unique<MetersFlow>(); } },
        { "Section groups and modal sheet", [] { return std::make_unique<GroupsFlow>(); } },
    };
}

} // namespace qv::gallery
