#include "control/ProjectExternalControl.h"

#include "control/LinkManager.h"
#include "control/MIDIModule.h"
#include "project/Project.h"

namespace qv {

ProjectExternalControl::ProjectExternalControl (std::shared_ptr<Project> shown, std::shared_ptr<MIDIModule> midiModule,
                                                std::shared_ptr<LinkManager> linkManager)
    : project (shown), midi (std::move (midiModule)), link (std::move (linkManager))
{
    if (midi != nullptr)
    {
        midi->setProject (shown);
        midi->sendFeedback (std::nullopt, std::nullopt, false);
    }
    if (link != nullptr)
        link->applyEnabledPreference();
}

ProjectExternalControl::~ProjectExternalControl()
{
    if (link != nullptr)
        link->setEnabled (false);
    if (midi != nullptr && midi->project() == project.lock())
    {
        midi->setProject (nullptr);
        // The pads this project lit go dark: each mapped pad gets its Note Off, and no colour
        // follows without a project.
        midi->sendFeedback (std::nullopt, std::nullopt, true);
    }
}

} // namespace qv
