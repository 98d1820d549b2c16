/*
 * Draws a compact button with a shortened, upper-cased selection and opens a popup menu when it is
 * clicked. The full selection text is kept beside its shortened title, which is recomputed only
 * when the selection changes. Menu ids are item indexes plus one; the asynchronous result is
 * turned back into an index and passed to choose, which runs the item's action. Choosing does not
 * alter the title by itself: the caller reports the new text through setSelection.
 */
#include "ui/controls/DropDownMenu.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace qv {
namespace {

constexpr float padding = 4.0f;
constexpr float leadingPadding = 4.0f;
// The caption row of the menu never comes back as a choice.
constexpr int captionItemId = -1;

juce::Colour menuGrey() { return Theme::darker (juce::Colours::white, 0.15f); }
juce::Font titleFont() { return Theme::font (TextStyle::caption, true); }

// Tabs and the Unicode space separators; line breaks are kept.
bool isTrimmedSpace (UChar32 c) { return c == U'\t' || u_charType (c) == U_SPACE_SEPARATOR; }

// The root locale keeps capitals the same whatever the user's language. The result can be longer
// than the input, as German sharp s becomes SS, so widths are measured on this text.
juce::String upperCased (const std::string& text)
{
    auto unicode = icu::UnicodeString::fromUTF8 (text);
    unicode.toUpper (icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String (out);
    return juce::String::fromUTF8 (out.c_str());
}

} // namespace

DropDownMenu::DropDownMenu (std::string label, std::string selection, bool isGrowing, std::vector<Item> items)
    : caption (std::move (label)), growing (isGrowing), menuItems (std::move (items))
{
    selectionText = std::move (selection);
    shownTitle = shortenedTitle (selectionText);
    setSize (getIdealWidth(), height);
}

// Only the title is redrawn; the component keeps its size, and getIdealWidth gives the width the
// new title needs.
void DropDownMenu::setSelection (std::string newSelection)
{
    if (newSelection == selectionText)
        return;
    selectionText = std::move (newSelection);
    shownTitle = shortenedTitle (selectionText);
    repaint();
}

// Needs no repaint, since the items are read only when a menu is built or a choice is run.
void DropDownMenu::setItems (std::vector<Item> newItems)
{
    menuItems = std::move (newItems);
}

void DropDownMenu::choose (std::size_t index)
{
    // A choice may have no action, and calling an empty std::function would throw.
    if (index < menuItems.size() && menuItems[index].kind == Item::Kind::choice && menuItems[index].action)
        menuItems[index].action();
}

juce::PopupMenu DropDownMenu::buildMenu() const
{
    juce::PopupMenu menu;
    juce::PopupMenu::Item heading (upperCased (caption));
    heading.itemID = captionItemId;
    heading.isEnabled = false;
    heading.colour = menuGrey().withAlpha (0.5f);
    menu.addItem (std::move (heading));
    // Dividers use up an index too, so ids may skip: choice, divider, choice gives ids 1 and 3.
    // Ids start at 1 because JUCE reports 0 for a dismissed menu.
    for (std::size_t i = 0; i < menuItems.size(); ++i)
    {
        const auto& item = menuItems[i];
        if (item.kind == Item::Kind::divider)
            menu.addSeparator();
        else
            menu.addItem (static_cast<int> (i) + 1, juce::String::fromUTF8 (item.title.c_str()), item.kind == Item::Kind::choice,
                          item.ticked);
    }
    return menu;
}

int DropDownMenu::getIdealWidth() const
{
    const auto textWidth = titleFont().getStringWidthFloat (upperCased (shownTitle));
    // Rounded up so the text is not clipped: a 50.3 point title gives 4 + 8 + 50.3 = 62.3, so 63.
    return static_cast<int> (std::ceil (leadingPadding + 2.0f * padding + textWidth));
}

std::string DropDownMenu::shortenedTitle (std::string_view selection)
{
    auto text = icu::UnicodeString::fromUTF8 (icu::StringPiece (selection.data(), static_cast<int32_t> (selection.size())));

    // Both ends move by whole code points, so a surrogate pair is never split. A text of spaces
    // alone ends with start equal to end and gives an empty title.
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && isTrimmedSpace (text.char32At (start)))
        start = text.moveIndex32 (start, 1);
    while (end > start && isTrimmedSpace (text.char32At (text.moveIndex32 (end, -1))))
        end = text.moveIndex32 (end, -1);
    text = icu::UnicodeString (text, start, end - start);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters (icu::BreakIterator::createCharacterInstance (icu::Locale::getRoot(), status));
    if (U_FAILURE (status) || characters == nullptr)
        throw std::runtime_error ("No character break rules for the menu title");
    // The iterator refers to text rather than owning a copy, so text must stay unchanged from here
    // on; that is why trimming comes first.
    characters->setText (text);

    std::size_t count = 0;
    int32_t cut = characters->first();
    for (auto boundary = characters->next(); boundary != icu::BreakIterator::DONE; boundary = characters->next())
    {
        // Remembers the end of the 18th character but goes on counting, to learn whether more
        // follow. With exactly 18 the count stops there and the text stays whole; with 19 the
        // first 18 are kept and the dots added.
        if (++count == maximumTitleLength)
            cut = boundary;
    }

    std::string out;
    if (count > maximumTitleLength)
    {
        icu::UnicodeString (text, 0, cut).toUTF8String (out);
        out += "...";
    }
    else
        text.toUTF8String (out);
    return out;
}

void DropDownMenu::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    area.removeFromLeft (leadingPadding);
    // Unless growing, the button is no wider than its title needs. The ideal width includes the
    // leading gap already removed from area, so it is subtracted here.
    if (! growing)
        area = area.withWidth (std::min (area.getWidth(), static_cast<float> (getIdealWidth()) - leadingPadding));

    const auto shape = layout::roundedRectangle (area, static_cast<float> (layout::smallCornerRadius));
    g.setColour (juce::Colours::black);
    g.fillPath (shape);
    g.setColour (menuGrey().withAlpha (0.5f));
    g.strokePath (shape, juce::PathStrokeType (0.5f));

    g.setColour (menuGrey());
    g.setFont (titleFont());
    g.drawText (upperCased (shownTitle), area.reduced (padding, 0.0f), juce::Justification::centredLeft, false);
}

void DropDownMenu::mouseUp (const juce::MouseEvent& event)
{
    // A release after a drag or outside the button opens nothing.
    if (! isEnabled() || event.mouseWasDraggedSinceMouseDown() || ! getLocalBounds().contains (event.getPosition()))
        return;
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [safe = juce::Component::SafePointer<DropDownMenu> (this)] (int result)
                               {
                                   // The menu outlives this call, so the button may be gone when
                                   // the result arrives; the safe pointer is then null. Result 3
                                   // runs the item at index 2, while 0 or the caption's negative
                                   // id runs nothing.
                                   if (safe != nullptr && result > 0)
                                       safe->choose (static_cast<std::size_t> (result - 1));
                               });
}

} // namespace qv
