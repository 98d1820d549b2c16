#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The compact pop-up menu: a small black button showing the current choice in capitals (cut at
// 18 user-perceived characters + "..."); clicking opens a menu of the upper-cased caption and the
// caller's items, and choosing one runs its action. The caller passes the new selection text.
// Message thread.
class DropDownMenu : public juce::Component
{
public:
    struct Item
    {
        // A choice runs its action; a divider is a line and a notice a greyed text, neither chosen.
        enum class Kind
        {
            choice,
            divider,
            notice
        };

        std::string title;
        std::function<void()> action;
        bool ticked = false;
        Kind kind = Kind::choice;
    };

    static constexpr int height = 20;
    static constexpr std::size_t maximumTitleLength = 18;

    DropDownMenu (std::string label, std::string selection, bool growing, std::vector<Item> items);

    // A new selection text: the button's title follows at once; the same text changes nothing.
    void setSelection (std::string newSelection);
    void setItems (std::vector<Item> newItems);

    const std::string& label() const noexcept { return caption; }
    // The shortened selection the button shows (before upper-casing).
    const std::string& title() const noexcept { return shownTitle; }
    const std::vector<Item>& items() const noexcept { return menuItems; }
    bool isGrowing() const noexcept { return growing; }

    // Runs the item's action as choosing it from the open menu does; an index past the end, a
    // divider or a notice does nothing.
    void choose (std::size_t index);
    // The menu the button opens: the caption (disabled) and then the items, item i with id i + 1.
    juce::PopupMenu buildMenu() const;

    int getIdealWidth() const;

    // Drops leading and trailing tabs and Unicode spaces (not line breaks), then keeps at most 18
    // user-perceived characters and appends "..." when it cut. UTF-8 in and out.
    static std::string shortenedTitle (std::string_view selection);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    std::string caption;
    std::string selectionText;
    std::string shownTitle;
    bool growing;
    std::vector<Item> menuItems;
};

} // namespace qv
