#pragma once

#include "project/DragSlot.h"
#include "project/DragTransfer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

// The drag-and-drop container of the editor's lists (the track editor, the track overview): it
// carries their drags and runs the ending a drag was started with once the drag is over, dropped
// or cancelled, also when its source component went away meanwhile. Message thread.
class EditorDragContainer : public juce::DragAndDropContainer
{
public:
    // Starts a drag of the text (a transfer form) from the component, with a picture of it at
    // most maxPreviewWidth wide (0: whole); ended runs when the drag is over. False when no
    // drag could start (ended has run then too).
    bool startEditorDrag (juce::Component& source, const std::string& text, std::function<void()> ended, int maxPreviewWidth = 0);

protected:
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

private:
    std::function<void()> endCurrent;
};

namespace EditorDrag {

// How far the mouse moves with the button down before a row starts a drag.
inline constexpr int startDistance = 4;

// Starts the drag through the editor container around the component; false without one.
bool start (juce::Component& source, const std::string& text, std::function<void()> ended, int maxPreviewWidth = 0);

// Starts a drag of the object from its row: the slot takes the object and the drag carries the
// object's transfer form; the slot empties when the drag is over, also after the row went with
// an object that moved. The transfer text, or none when no drag could start.
template <class T>
std::optional<std::string> startFromSlot (juce::Component& source, const std::shared_ptr<DragSlot<T>>& slot, const std::shared_ptr<T>& object, int maxPreviewWidth = 0)
{
    const auto ticket = slot->begin (object);
    auto text = dragTransferText (ticket, *object);
    if (! start (source, text, [slot, ticket] { slot->end (ticket); }, maxPreviewWidth))
        return std::nullopt;
    return text;
}

// The ticket of an offered drag. The editor's targets take plain text only; anything else, or
// text that is no drag of the editor, has none.
std::optional<DragTicket> ticketOf (const juce::DragAndDropTarget::SourceDetails& details);

// Whether the drag offers plain text, the only kind the editor's targets accept.
bool offersText (const juce::DragAndDropTarget::SourceDetails& details);

} // namespace EditorDrag

} // namespace qv
