#include "ui/filepanel/ProjectOpenPanel.h"

#include "project/FolderKind.h"
#include "project/ProjectFileManager.h"
#include "project/RecentDocuments.h"

#include <utility>

namespace qv {

ProjectOpenPanel::ProjectOpenPanel() : alive (std::make_shared<ProjectOpenPanel*> (this)) {}

ProjectOpenPanel::~ProjectOpenPanel()
{
    alive.reset();
    pending = nullptr;
    showing.reset();
    closed.clear();
}

juce::File ProjectOpenPanel::initialFolder()
{
    if (const auto projects = ProjectFileManager::urlForKind (FolderKind::projects))
        return juce::File (juce::String::fromUTF8 (projects->c_str()));
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void ProjectOpenPanel::present (const std::string& title, Completion completion)
{
    if (showing != nullptr)
        finish (*showing, std::nullopt);

    showing = std::make_unique<OpenProjectWindow> (juce::String::fromUTF8 (title.c_str()), initialFolder(),
                                                   RecentDocuments::existing());
    pending = std::move (completion);
    auto& window = *showing;
    window.view().onFinished = [this, &window] (std::optional<std::filesystem::path> chosen)
    {
        finish (window, std::move (chosen));
    };
    window.centreWithSize (window.getWidth(), window.getHeight());
    window.setVisible (true);
    // The host, not the plug-in, is usually the active application.
    window.toFront (true);
    // The keys move through the list and Return opens, as in any open panel.
    if (auto* list = dynamic_cast<juce::Component*> (window.view().browser().getDisplayComponent()))
        list->grabKeyboardFocus();
}

void ProjectOpenPanel::finish (const OpenProjectWindow& window, std::optional<std::filesystem::path> chosen)
{
    // Only the window showing answers, and only once: a window already answered (its close
    // button pressed after a pick, say) changes nothing.
    if (showing.get() != &window)
        return;

    showing->setVisible (false);
    closed.push_back (std::move (showing));
    juce::MessageManager::callAsync ([weak = std::weak_ptr<ProjectOpenPanel*> (alive)]
    {
        if (const auto owner = weak.lock())
            (*owner)->closed.clear();
    });

    // Taken first: the completion may present the panel again.
    auto completion = std::exchange (pending, nullptr);
    if (completion)
        completion (std::move (chosen));
}

} // namespace qv
