/*
 * Offers a choice of texture source in a combo box: the input first, then the project's tracks.
 * listed runs parallel to the box's items, so an index leads from item to source and back. rebuild
 * refills both when the track list changes; a pick writes to the value, and a change of the value
 * returns through showSelection.
 */
#include "ui/controls/TextureParameterView.h"

#include "project/Project.h"
#include "project/Track.h"

namespace qv {

namespace {

std::unique_ptr<juce::ComboBox> makePicker()
{
    auto box = std::make_unique<juce::ComboBox>();
    box->setSize (TextureParameterView::pickerWidth, 24);
    return box;
}

} // namespace

TextureParameterView::TextureParameterView (std::string name, std::shared_ptr<TextureValue> parameter,
                                            std::shared_ptr<Project> owningProject, bool)
    : ParameterWithLabel (std::move (name), false, makePicker()),
      value (std::move (parameter)),
      project (std::move (owningProject)),
      box (static_cast<juce::ComboBox&> (content()))
{
    rebuild();
    box.onChange = [this] {
        const int index = box.getSelectedItemIndex();
        if (index >= 0 && static_cast<std::size_t> (index) < listed.size())
            value->setSelectedSource (listed[static_cast<std::size_t> (index)]);
    };
    observer.observe (value->selectedSource(), [this] { showSelection(); });
    if (project != nullptr)
    {
        tracksChanged = project->tracks().subscribe (
            [safe = juce::Component::SafePointer<TextureParameterView> (this)] (const Project::TrackList&)
            {
                // The SafePointer turns null once the view is deleted, so a late notification does
                // nothing.
                if (safe != nullptr)
                    safe->rebuild();
            });
    }
}

void TextureParameterView::pick (int itemIndex)
{
    // Notifies synchronously, so onChange has already set the value when this returns.
    box.setSelectedItemIndex (itemIndex, juce::sendNotificationSync);
}

void TextureParameterView::rebuild()
{
    box.clear (juce::dontSendNotification);
    listed.clear();
    listed.emplace_back (TextureValue::InputTexture {});
    // ComboBox keeps id 0 for no selection, so ids start at 1 and the first track gets 2.
    box.addItem ("Input", 1);
    if (project != nullptr)
        for (const auto& track : project->tracks().get())
        {
            listed.emplace_back (track->id());
            box.addItem (juce::String (track->name().get()), static_cast<int> (listed.size()));
        }
    showSelection();
}

void TextureParameterView::showSelection()
{
    const auto& selected = value->selectedSource().get();
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i] == selected)
        {
            // Sends no notification, as onChange would otherwise write the selection back to the
            // value.
            box.setSelectedItemIndex (static_cast<int> (i), juce::dontSendNotification);
            return;
        }
    // A source that is not in the list leaves the box blank, while the value itself stays
    // unchanged.
    box.setSelectedId (0, juce::dontSendNotification);
}

} // namespace qv
