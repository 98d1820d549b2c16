/*
 * Builds a scrolling column of buttons, one for each package path it is given, and passes the path
 * of a clicked button to onPicked. The set of buttons is fixed at construction; afterwards
 * resized() only stacks them inside the viewport. When there are none, the component paints a
 * short message itself.
 */
#include "ui/filepanel/RecentProjectsList.h"

#include "project/ProjectSaveLocation.h"
#include "ui/controls/Theme.h"

namespace qv {

// One recent package: its project's name, and below it the package's path with the home folder
// as "~".
class RecentProjectsList::Entry final : public juce::Button
{
public:
    explicit Entry (const std::filesystem::path& file)
        : juce::Button (juce::String::fromUTF8 (saveName (file).c_str())),
          package (file),
          place (juce::String::fromUTF8 (abbreviatedPath (file).c_str()))
    {
        // The full path, since the line drawn in the row is shortened and may be squeezed to fit.
        setTooltip (juce::String::fromUTF8 (file.c_str()));
    }

    const std::filesystem::path package;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override
    {
        // The name takes one line's height from the top and the path gets what remains: a row 44
        // high leaves 36 for both after the inset.
        auto area = getLocalBounds().reduced (8, 4);
        if (isMouseOverButton || isButtonDown)
        {
            g.setColour (Theme::accent().withAlpha (isButtonDown ? 0.6f : 0.3f));
            g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (2.0f), 4.0f);
        }
        const auto nameFont = Theme::font (TextStyle::body, true);
        g.setFont (nameFont);
        g.setColour (Theme::named (NamedColour::foreground));
        g.drawFittedText (getButtonText(), area.removeFromTop (juce::roundToInt (nameFont.getHeight())),
                          juce::Justification::centredLeft, 1);
        g.setFont (Theme::font (TextStyle::caption));
        g.setColour (Theme::named (NamedColour::foregroundDark));
        g.drawFittedText (place, area, juce::Justification::centredLeft, 1);
    }

private:
    const juce::String place;
};

RecentProjectsList::RecentProjectsList (const std::vector<std::filesystem::path>& packages)
{
    for (const auto& package : packages)
    {
        // The reference captured below stays good while the vector grows, because the vector moves
        // only the owning pointers and not the entries themselves.
        auto& entry = *buttons.emplace_back (std::make_unique<Entry> (package));
        entry.onClick = [this, &entry]
        {
            if (onPicked)
                onPicked (entry.package);
        };
        column.addAndMakeVisible (entry);
    }
    // False leaves ownership with this class: the column is a member, so the viewport must not
    // delete it.
    viewport.setViewedComponent (&column, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

// Defined here because destroying the buttons needs the complete Entry type, which the header only
// declares.
RecentProjectsList::~RecentProjectsList() = default;

std::vector<juce::Button*> RecentProjectsList::entries() const
{
    // The pointers are borrowed; the list keeps ownership, so they must not outlive it.
    std::vector<juce::Button*> shown;
    for (const auto& button : buttons)
        shown.push_back (button.get());
    return shown;
}

void RecentProjectsList::paint (juce::Graphics& g)
{
    if (! buttons.empty())
        return;
    g.setColour (Theme::named (NamedColour::foregroundDark));
    g.setFont (Theme::font (TextStyle::callout));
    g.drawFittedText ("No recent projects", getLocalBounds().reduced (8).removeFromTop (entryHeight),
                      juce::Justification::centredLeft, 2);
}

void RecentProjectsList::resized()
{
    // The viewport is sized first because the column's width is read from it. Five entries make a
    // column 220 high, which scrolls once the viewport is shorter.
    viewport.setBounds (getLocalBounds());
    const auto width = viewport.getMaximumVisibleWidth();
    column.setSize (width, entryHeight * static_cast<int> (buttons.size()));
    int y = 0;
    for (auto& button : buttons)
    {
        button->setBounds (0, y, width, entryHeight);
        y += entryHeight;
    }
}

} // namespace qv
