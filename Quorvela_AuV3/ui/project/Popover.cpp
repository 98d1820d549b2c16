#include "ui/project/Popover.h"

#include "ui/project/ModalSheet.h"

namespace qv {

Popover::Popover (juce::Component& anchorComponent, std::function<void()> dismissed)
    : anchor (anchorComponent),
      onDismissed (std::move (dismissed)),
      keys (anchorComponent, [this] (const juce::KeyPress& key)
      {
          if (! isOpen() || ! key.isKeyCode (juce::KeyPress::escapeKey))
              return false;
          dismiss();
          return true;
      })
{
}

Popover::~Popover()
{
    close();
}

void Popover::show (std::unique_ptr<juce::Component> content)
{
    close();
    shown = std::move (content);
    auto* host = anchor.getTopLevelComponent();
    const auto area = host->getLocalArea (&anchor, anchor.getLocalBounds());
    box = std::make_unique<juce::CallOutBox> (*shown, area, host);
    box->toFront (false);
    keys.update (true);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

void Popover::close()
{
    if (box == nullptr)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    keys.update (false);
    // The box goes now; the content it showed, which may be running the click that closes it,
    // goes once that event is over.
    box.reset();
    if (shown != nullptr)
    {
        // Its owner may go first: clicks of its buttons already on their way are dropped.
        shown->setEnabled (false);
        juce::MessageManager::callAsync ([closing = std::shared_ptr<juce::Component> (std::move (shown))] {});
    }
}

void Popover::dismiss()
{
    close();
    if (onDismissed)
        onDismissed();
}

void Popover::mouseDown (const juce::MouseEvent& event)
{
    if (box == nullptr || event.eventComponent == nullptr)
        return;
    const auto* target = event.eventComponent;
    if (target == box.get() || box->isParentOf (target) || target == &anchor || anchor.isParentOf (target))
        return;
    // A sheet or alert that the pop-over's content raised stays with it.
    if (dynamic_cast<const ModalSheet*> (target) != nullptr || target->findParentComponentOfClass<ModalSheet>() != nullptr)
        return;
    dismiss();
}

} // namespace qv
