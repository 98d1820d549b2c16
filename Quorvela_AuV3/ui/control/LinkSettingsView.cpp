/*
 * Shows and changes the stored Link preference, then passes it on to the link manager. The switch
 * starts from the stored value; a click stores the new one, updates the error line and posts a
 * task that applies it to the session. That task is posted whether or not storing worked, so the
 * session follows the click even when the error shows.
 */
#include "ui/control/LinkSettingsView.h"

#include "control/LinkManager.h"
#include "platform/settings/UserDefaults.h"
#include "ui/controls/Theme.h"

#include <utility>

namespace qv {

namespace {

constexpr int headingHeight = 28;
constexpr int rowHeight = 28;

} // namespace

// The queue is kept by reference and has to outlive the view.
LinkSettingsView::LinkSettingsView (std::shared_ptr<LinkManager> link, MainQueue& mainQueue)
    : settings (std::move (link)), queue (mainQueue)
{
    linkSwitch.setComponentID (enabledID);
    // Set without a notification, so opening the settings neither rewrites the preference nor
    // touches the session.
    linkSwitch.setToggleState (UserDefaults::standard().boolValue (LinkManager::enabledKey), juce::dontSendNotification);
    linkSwitch.onClick = [this] { switched(); };
    saveError.setComponentID (saveErrorID);
    saveError.setColour (juce::Label::textColourId, Theme::system (SystemColour::red));
    saveError.setJustificationType (juce::Justification::centred);
    saveError.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (linkSwitch);
    addAndMakeVisible (saveError);
    setSize (300, preferredHeight);
}

LinkSettingsView::~LinkSettingsView() = default;

void LinkSettingsView::switched()
{
    const bool on = linkSwitch.getToggleState();
    auto defaults = UserDefaults::standard();
    // The start/stop sync follows the Link switch.
    const bool stored = defaults.setValue (LinkManager::enabledKey, on) && defaults.setValue (LinkManager::startStopSyncEnabledKey, on);
    // If the first write fails, the second is not tried; either failure shows the message. A later
    // success empties it again.
    saveError.setText (stored ? juce::String() : juce::String ("The Link setting could not be saved to ") + defaults.file().string() + ".",
                       juce::dontSendNotification);
    // The session follows the switch once the click has been handled.
    queue.post ([weak = std::weak_ptr<LinkManager> (settings), on]
    {
        // The task uses the manager and the copied switch value, never the view, so it still works
        // after the settings close. It does not keep the manager alive.
        if (const auto link = weak.lock())
        {
            // The sync is set first, so it is already in place when Link is enabled.
            link->setStartStopSyncEnabled (on);
            link->setEnabled (on);
        }
    });
}

void LinkSettingsView::paint (juce::Graphics& g)
{
    g.setColour (Theme::named (NamedColour::foreground));
    g.setFont (Theme::font (TextStyle::title3, true));
    g.drawText ("Ableton Link", getLocalBounds().removeFromTop (headingHeight), juce::Justification::centred);
}

void LinkSettingsView::resized()
{
    // Heading 28, switch row 28 and message 36 add up to 92, the preferredHeight in the header;
    // change them together. paint draws the heading in the strip removed here.
    auto area = getLocalBounds();
    area.removeFromTop (headingHeight);
    auto row = area.removeFromTop (rowHeight);
    const int switchWidth = std::min (row.getWidth(), 140);
    linkSwitch.setBounds (row.withSizeKeepingCentre (switchWidth, rowHeight));
    saveError.setBounds (area.removeFromTop (rowHeight + 8));
}

} // namespace qv
