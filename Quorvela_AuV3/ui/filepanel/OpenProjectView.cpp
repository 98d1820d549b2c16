/*
 * Lays out the open panel's content and brings its endings together into one answer. A click in
 * the recent list, a package picked in the browser and Cancel each reach finish(), which hands a
 * path or none to onFinished. The Open button has no path of its own: it asks the browser to act
 * on its highlighted row, so a package comes back through onPackagePicked while a folder is merely
 * entered. Listener calls from the browser keep that button's state in step with the highlight.
 */
#include "ui/filepanel/OpenProjectView.h"

#include "ui/controls/Theme.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

constexpr int recentWidth = 230;
constexpr int headingHeight = 28;
constexpr int buttonRowHeight = 44;
constexpr int margin = 10;

std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}

} // namespace

// The browser is handed a reference to the filter, so the filter must stay declared before it:
// built first, destroyed last.
OpenProjectView::OpenProjectView (const juce::File& initialFolder, const std::vector<std::filesystem::path>& recentPackages)
    : packageBrowser (initialFolder, filter),
      recentList (recentPackages),
      cancelAction (ButtonLabel { "Cancel", {} }, ButtonBaseStyle { Theme::named (NamedColour::foreground), false },
                    [this] { cancel(); }),
      open (ButtonLabel { "Open", {} }, ButtonBaseStyleFilled { Theme::accent(), juce::Colours::white, false },
            [this] { packageBrowser.openHighlighted(); })
{
    packageBrowser.onPackagePicked = [this] (const juce::File& package) { finish (pathOf (package)); };
    packageBrowser.addListener (this);
    recentList.onPicked = [this] (const std::filesystem::path& package) { finish (package); };

    addAndMakeVisible (recentList);
    addAndMakeVisible (packageBrowser);
    addAndMakeVisible (cancelAction);
    addAndMakeVisible (open);
    updateOpenButton();
    setSize (820, 500);
}

OpenProjectView::~OpenProjectView()
{
    packageBrowser.removeListener (this);
}

void OpenProjectView::cancel()
{
    finish (std::nullopt);
}

void OpenProjectView::finish (std::optional<std::filesystem::path> chosen)
{
    // Nothing here stops a second answer; whoever sets onFinished has to ignore repeats.
    if (onFinished)
        onFinished (std::move (chosen));
}

void OpenProjectView::updateOpenButton()
{
    // Open acts on the highlighted row: a package opens, a folder is entered.
    const bool enabled = packageBrowser.highlightedItem().has_value();
    open.setEnabled (enabled);
    open.setAlpha (enabled ? 1.0f : 0.4f);
}

void OpenProjectView::selectionChanged()
{
    updateOpenButton();
}

// The highlight may have gone with the folder just left, so it is asked for again.
void OpenProjectView::browserRootChanged (const juce::File&)
{
    updateOpenButton();
}

void OpenProjectView::paint (juce::Graphics& g)
{
    g.fillAll (Theme::windowBackground());
    // These cuts must match those in resized(), or the card drawn here and the list placed there
    // drift apart. At 820 by 500 the card is 230 by 436, with the heading in its top 28.
    auto area = getLocalBounds().reduced (margin);
    area.removeFromBottom (buttonRowHeight);
    const auto recentArea = area.removeFromLeft (recentWidth);
    g.setColour (Theme::named (NamedColour::bg));
    g.fillRoundedRectangle (recentArea.toFloat(), 6.0f);
    g.setColour (Theme::named (NamedColour::foreground));
    g.setFont (Theme::font (TextStyle::headline));
    g.drawText ("Recent", recentArea.withHeight (headingHeight).reduced (8, 0), juce::Justification::centredLeft);
}

void OpenProjectView::resized()
{
    auto area = getLocalBounds().reduced (margin);
    auto buttons = area.removeFromBottom (buttonRowHeight).reduced (0, 6);
    // Works inwards from the right edge, so the first button placed is the outermost; each is at
    // least 90 wide with a gap of 8 after it.
    const auto place = [&buttons] (StyledButton& button)
    {
        const auto width = std::max (90, button.getIdealWidth());
        button.setBounds (buttons.removeFromRight (width));
        buttons.removeFromRight (8);
    };
    place (open);
    place (cancelAction);

    auto recentArea = area.removeFromLeft (recentWidth);
    recentArea.removeFromTop (headingHeight);
    recentList.setBounds (recentArea.reduced (2));
    area.removeFromLeft (margin);
    packageBrowser.setBounds (area);
}

} // namespace qv
