#pragma once

#include <memory>

namespace qv {

class LinkManager;
class MIDIModule;
class Project;

// What external control does for the project on screen, for as long as the object lives: made
// when the project connects, it tells the MIDI module of the project (whose tracks take the
// controller smoothing) and turns the Link session on as the user's preference says; destroyed
// when the project detaches, it turns Link off and the MIDI module forgets the project, sending
// every mapped pad of the controller its Note Off.
// Main thread.
class ProjectExternalControl
{
public:
    ProjectExternalControl (std::shared_ptr<Project> project, std::shared_ptr<MIDIModule> midi, std::shared_ptr<LinkManager> link);
    ~ProjectExternalControl();

    ProjectExternalControl (const ProjectExternalControl&) = delete;
    ProjectExternalControl& operator= (const ProjectExternalControl&) = delete;

private:
    std::weak_ptr<Project> project;
    std::shared_ptr<MIDIModule> midi;
    std::shared_ptr<LinkManager> link;
};

} // namespace qv
