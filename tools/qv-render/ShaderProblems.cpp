/*
 * Collects a message for each scene in a project that holds an error. The walk goes track by
 * track: first the effects and post feedback of each chain, then the track's locked effects, then
 * its feedback, and the messages keep that order. Nothing is merged, so a shader that fails in two
 * places is listed twice. An empty result means that no scene reached by the walk reported an
 * error.
 */
#include "ShaderProblems.h"

#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "render/passes/ISFFeedback.h"
#include "render/wrapper/ISFSceneWrapper.h"

namespace qv::tools {

namespace {

void addProblem (const ISFSceneWrapper* scene, std::vector<std::string>& problems)
{
    // An item may have no scene wrapper, and then has nothing to report.
    if (scene == nullptr)
        return;
    if (const auto error = scene->error())
        problems.push_back ("shader \"" + scene->name() + "\": " + error->describe());
}

void addProblems (const std::vector<std::shared_ptr<VideoEffect>>& items, std::vector<std::string>& problems)
{
    // A nested item's scene is the one its innermost item renders.
    for (const auto& item : items)
        addProblem (item->renderer().get().sceneWrapper().get(), problems);
}

} // namespace

std::vector<std::string> shaderProblems (const Project& project)
{
    std::vector<std::string> problems;
    for (const auto& track : project.tracks().get())
    {
        for (const auto& chain : track->modules().get())
        {
            addProblems (chain->videoEffects().get(), problems);
            addProblems (chain->postFeedback().get(), problems);
        }
        addProblems (track->lockedPreEffects().get(), problems);
        addProblems (track->lockedEffects().get(), problems);
        if (const auto& feedback = track->feedbackPointer())
            addProblem (feedback->isfWrapper().get(), problems);
    }
    return problems;
}

} // namespace qv::tools
