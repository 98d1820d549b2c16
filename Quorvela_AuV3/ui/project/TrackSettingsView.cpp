/*
 * Edits a track's own render size, aspect ratio and background rendering, in rows that appear as
 * the choices need them. The controls write straight to the track; the track's signals then call
 * for update, which sets the controls, their visibility and the view's height from the stored
 * values. A change made elsewhere therefore shows up in the same way as one made here. shownRows
 * gives the same rows to the height calculation and to resized, so the two agree.
 */
#include "ui/project/TrackSettingsView.h"

#include "project/Track.h"
#include "ui/controls/ButtonImageText.h"
#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/Theme.h"
#include "ui/project/MenuStyle.h"
#include "values/RenderSize.h"

namespace qv {

namespace {

constexpr int labelWidth = 60;

} // namespace

TrackSettingsView::TrackSettingsView (std::shared_ptr<Track> shown, std::function<void()> onDelete)
    : track (std::move (shown)), showDelete (std::move (onDelete))
{
    // Item ids start at 1 because a ComboBox uses id 0 for no selection. The handlers below work
    // with indexes instead: index i is entry i of the table.
    for (std::size_t i = 0; i < renderSizePresets.size(); ++i)
        sizes.addItem (juce::String::fromUTF8 (std::string (renderSizePresets[i].label).c_str()), static_cast<int> (i) + 1);
    for (std::size_t i = 0; i < aspectRatioCases.size(); ++i)
        aspects.addItem (juce::String::fromUTF8 (std::string (aspectRatioCases[i].label).c_str()), static_cast<int> (i) + 1);

    customSizeToggle.onClick = [this] { track->setOverrideRendering (customSizeToggle.getToggleState()); };
    customAspectToggle.onClick = [this] { track->setOverrideAspectRatio (customAspectToggle.getToggleState()); };
    backgroundToggle.onClick = [this] { track->setBackgroundRender (backgroundToggle.getToggleState()); };
    // A copy of the size with one member chosen, stored whole: the pixel size follows the choice.
    sizes.onChange = [this]
    {
        const auto chosen = sizes.getSelectedItemIndex();
        // The index is -1 when no item is selected, and the cast below would turn that into a huge
        // array index.
        if (chosen < 0)
            return;
        const auto current = track->overrideRenderSize().get();
        track->setOverrideRenderSize (RenderSize (renderSizePresets[static_cast<std::size_t> (chosen)].size, current.aspectRatio));
    };
    aspects.onChange = [this]
    {
        const auto chosen = aspects.getSelectedItemIndex();
        if (chosen < 0)
            return;
        const auto current = track->overrideRenderSize().get();
        track->setOverrideRenderSize (RenderSize (current.renderSize, aspectRatioCases[static_cast<std::size_t> (chosen)].ratio));
    };

    // The view deletes nothing itself: it calls the function it was given, which may be empty.
    deleteTrack = std::make_unique<ButtonImageText> ("Delete Track", "trash.fill", [this]
    {
        if (showDelete)
            showDelete();
    }, menuCommandStyle());
    ForegroundStyle::set (*deleteTrack, Theme::system (SystemColour::pink));

    for (auto* toggle : { &customSizeToggle, &customAspectToggle, &backgroundToggle })
        toggle->setColour (juce::ToggleButton::tickColourId, Theme::globalAccent());
    // All of them start hidden; the update at the end of the constructor decides which ones show.
    for (auto* component : std::initializer_list<juce::Component*> { &customSizeToggle, &sizeLabel, &sizes, &customAspectToggle,
                                                                     &aspectLabel, &aspects, &backgroundToggle, deleteTrack.get() })
        addChildComponent (*component);

    // The update is posted to the message queue, so it runs after the signal's call and reads the
    // values current by then. The view may be deleted in between, which the SafePointer detects.
    const auto watch = [this] (const auto&)
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TrackSettingsView> (this)]
        {
            if (safe != nullptr)
                safe->update();
        });
    };
    watches.push_back (track->overrideRendering().subscribe (watch));
    watches.push_back (track->overrideAspectRatio().subscribe (watch));
    watches.push_back (track->overrideRenderSize().subscribe (watch));
    watches.push_back (track->backgroundRender().subscribe (watch));
    update();
}

TrackSettingsView::~TrackSettingsView()
{
    // The watch callbacks hold a plain this, so the subscriptions must end before the view does.
    watches.clear();
}

void TrackSettingsView::update()
{
    const bool custom = track->overrideRendering().get();
    // The aspect row depends on both switches: turning the custom size off hides it, while the
    // track keeps its stored aspect switch.
    const bool aspect = custom && track->overrideAspectRatio().get();
    const auto size = track->overrideRenderSize().get();

    // dontSendNotification keeps these calls from running the handlers set in the constructor,
    // which would write back to the track.
    customSizeToggle.setToggleState (custom, juce::dontSendNotification);
    customAspectToggle.setToggleState (track->overrideAspectRatio().get(), juce::dontSendNotification);
    backgroundToggle.setToggleState (track->backgroundRender().get(), juce::dontSendNotification);
    // The enum value serves as the item index, so the tables must keep the order of their enums:
    // value 2 selects the third item.
    sizes.setSelectedItemIndex (static_cast<int> (size.renderSize), juce::dontSendNotification);
    aspects.setSelectedItemIndex (static_cast<int> (size.aspectRatio), juce::dontSendNotification);

    customSizeToggle.setVisible (true);
    sizeLabel.setVisible (custom);
    sizes.setVisible (custom);
    customAspectToggle.setVisible (custom);
    aspectLabel.setVisible (aspect);
    aspects.setVisible (aspect);
    backgroundToggle.setVisible (true);
    deleteTrack->setVisible (true);

    // There are 3 rows with the custom size off, 5 with it on and 6 with the custom aspect ratio
    // on as well. Six rows take six row heights and five gaps, plus the padding at top and bottom.
    const auto rows = static_cast<int> (shownRows().size());
    setSize (width, 2 * padding + rows * rowHeight + std::max (0, rows - 1) * spacing);
    resized();
}

// Lists the rows from top to bottom by their visible flags, so update must set those first. The
// labels are left out because each shares a row with its box.
std::vector<juce::Component*> TrackSettingsView::shownRows()
{
    std::vector<juce::Component*> shown;
    for (auto* component : std::initializer_list<juce::Component*> { &customSizeToggle, &sizes, &customAspectToggle, &aspects,
                                                                     &backgroundToggle, deleteTrack.get() })
        if (component->isVisible())
            shown.push_back (component);
    return shown;
}

void TrackSettingsView::resized()
{
    auto area = getLocalBounds().reduced (padding);
    for (auto* row : shownRows())
    {
        auto line = area.removeFromTop (rowHeight);
        area.removeFromTop (spacing);
        // A box gives the first 60 of its row to its label; the other controls take the full
        // width.
        if (row == &sizes || row == &aspects)
        {
            (row == &sizes ? sizeLabel : aspectLabel).setBounds (line.removeFromLeft (labelWidth));
            row->setBounds (line);
        }
        else
        {
            row->setBounds (line);
        }
    }
}

} // namespace qv
