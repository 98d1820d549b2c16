/*
 * Runs one drag at a time for a container and pairs it with an ending held in endCurrent. Each
 * place that runs the ending first swaps it out for null, so it runs once even if it leads back
 * into the container. Targets read the dragged text back through ticketOf.
 */
#include "ui/project/EditorDrag.h"

namespace qv {

bool EditorDragContainer::startEditorDrag (juce::Component& source, const std::string& text, std::function<void()> ended,
                                           int maxPreviewWidth)
{
    // A drag still under way is over once the new one starts.
    if (auto previous = std::exchange (endCurrent, nullptr))
        previous();

    auto area = source.getLocalBounds();
    if (maxPreviewWidth > 0)
        area = area.withWidth (std::min (area.getWidth(), maxPreviewWidth));
    const auto picture = source.createComponentSnapshot (area, true, 1.0f);
    // Stored before the drag starts, so that dragOperationEnded finds it; if no drag becomes
    // active, it is run below instead.
    endCurrent = std::move (ended);
    startDragging (juce::var (juce::String::fromUTF8 (text.c_str())), &source, juce::ScaledImage (picture));
    if (isDragAndDropActive())
        return true;
    if (auto ending = std::exchange (endCurrent, nullptr))
        ending();
    return false;
}

void EditorDragContainer::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (auto ending = std::exchange (endCurrent, nullptr))
        ending();
}

bool EditorDrag::start (juce::Component& source, const std::string& text, std::function<void()> ended, int maxPreviewWidth)
{
    auto* container = source.findParentComponentOfClass<EditorDragContainer>();
    if (container == nullptr)
    {
        // Run here too, so that a slot filled by startFromSlot is emptied although no drag began.
        if (ended)
            ended();
        return false;
    }
    return container->startEditorDrag (source, text, std::move (ended), maxPreviewWidth);
}

bool EditorDrag::offersText (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.isString();
}

std::optional<DragTicket> EditorDrag::ticketOf (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (! offersText (details))
        return std::nullopt;
    return readDragTicket (details.description.toString().toStdString());
}

} // namespace qv
