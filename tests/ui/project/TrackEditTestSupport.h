#pragma once

#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"

#include "support/ComponentTesting.h"
#include "support/ItemLetters.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

namespace qv::test {

// A project of tracks over the given chains (one string of item letters per chain, one list of
// chains per track), connected to a UI state, with the items' letters.
class EditedProject
{
public:
    explicit EditedProject (const std::vector<std::vector<std::string>>& tracks)
    {
        Project::TrackList made;
        for (const auto& chains : tracks)
        {
            Track::ChainList list;
            for (const auto& items : chains)
            {
                auto chain = std::make_shared<Chain> (letters.list (items));
                chain->setName (items.empty() ? "Empty" : items);
                list.push_back (chain);
            }
            made.push_back (Track::make (list, false));
        }
        project->setTracks (made);
        project->connect (appState, nullptr);
        settle();
    }

    // Lets the views follow what the models announced.
    static void settle() { ASSERT_TRUE (testing::runPostedMessages()); }

    const std::shared_ptr<Track>& track (std::size_t index) const { return project->tracks().get().at (index); }
    std::shared_ptr<Chain> chain (std::size_t track, std::size_t index) const { return this->track (track)->modules().get().at (index); }

    ControlEnvironment environment() const { return testing::quietEnvironment (appState, project); }

    ItemLetters letters;
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project = Project::make();
};

// What a drag offers a drop target: its text, from its source component.
inline juce::DragAndDropTarget::SourceDetails dragOf (const std::string& text, juce::Component* source)
{
    return juce::DragAndDropTarget::SourceDetails (juce::var (juce::String::fromUTF8 (text.c_str())), source, {});
}

// The components of a type inside the component, in child order, depth first.
template <class Type>
std::vector<Type*> findAll (juce::Component& root)
{
    std::vector<Type*> found;
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<Type*> (child))
            found.push_back (match);
        const auto deeper = findAll<Type> (*child);
        found.insert (found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

} // namespace qv::test
