/*
 * Loads chain presets from files, filters them by the layer flag and turns the chains of a project
 * document into presets. The full list and the flag are the source, and the shown list is derived
 * from them, so both setters end in recomputeItems. loadSavedChains feeds the full list through
 * setSavedItems, and updatePublishedId goes back through loadSavedChains after changing a preset.
 * Project chains come from the reader given at construction and are returned to the caller, not
 * stored here.
 */
#include "project/SavedChainsManager.h"

#include "platform/Hashing.h"
#include "project/AddTarget.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "project/ChainPresetFiles.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/passes/ISFFeedback.h"
#include "values/FloatValue.h"

#include <functional>

namespace qv {

std::size_t ChainProject::hashValue() const noexcept
{
    auto seed = std::hash<Uuid> {} (id);
    seed = combineHashOf (seed, name);
    seed = combineHashOf (seed, chains.size());
    for (const auto& preset : chains)
        seed = combineHash (seed, preset != nullptr ? preset->hashValue() : 0);
    return seed;
}

bool ChainProject::operator== (const ChainProject& other) const noexcept
{
    if (id != other.id || name != other.name || chains.size() != other.chains.size())
        return false;
    for (std::size_t i = 0; i < chains.size(); ++i)
    {
        const auto& a = chains[i];
        const auto& b = other.chains[i];
        // The same pointer on both sides, two nulls included, is equal without a look inside; one
        // null against a preset is a difference.
        if (a != b && (a == nullptr || b == nullptr || ! (*a == *b)))
            return false;
    }
    return true;
}

//==============================================================================
SavedChainsManager::SavedChainsManager (ProjectReader readProject) : projectReader (std::move (readProject)) {}

void SavedChainsManager::setSavedItems (PresetList presets)
{
    saved = std::move (presets);
    recomputeItems();
}

void SavedChainsManager::setIsLayer (bool on)
{
    layer = on;
    recomputeItems();
}

void SavedChainsManager::recomputeItems()
{
    PresetList filtered;
    // Nulls are dropped here, which is why updatePublishedId can use the shown presets without a
    // check.
    for (const auto& preset : saved.get())
        if (preset != nullptr && preset->isLayer() == layer)
            filtered.push_back (preset);
    shown = std::move (filtered);
}

void SavedChainsManager::loadSavedChains()
{
    PresetList presets;
    for (const auto& file : ChainPresetFiles::listSavedChains())
        if (auto preset = ChainPresetFiles::readPresetFile (file))
            presets.push_back (std::move (preset));
    setSavedItems (std::move (presets));
}

void SavedChainsManager::updatePublishedId (const std::string& publishedId)
{
    for (const auto& preset : shown.get())
    {
        if (preset->publishedId().get() != publishedId)
            continue;
        preset->setPublishedId (std::nullopt);
        // A preset without a file is changed in memory only, and the reload below then lists just
        // what the folder holds.
        if (preset->localURL().has_value())
            ChainPresetFiles::saveChainPreset (*preset, preset->localURL());
        loadSavedChains();
        // The reload has replaced the list this loop walks, so the loop must not go on; a second
        // preset with the same id keeps it until another call.
        return;
    }
}

std::optional<ChainProject> SavedChainsManager::loadProjectChains (const std::filesystem::path& document) const
{
    // Calling an empty std::function would throw, so a manager without a reader answers as for an
    // unreadable document.
    if (! projectReader)
        return std::nullopt;
    const auto project = projectReader (document);
    if (project == nullptr)
        return std::nullopt;

    // The id is random for each result, so loading one document twice gives two values that
    // compare unequal.
    ChainProject result;
    for (const auto& track : project->tracks().get())
    {
        // Decided once per track and given to each of its chains: an amount of 0.3 turns feedback
        // on for them all, exactly 0 leaves it off.
        const bool withFeedback = track->feedback().dryWet().inputValue() > 0.0f;
        for (const auto& chain : track->modules().get())
            result.chains.push_back (std::make_shared<ChainPreset> (chain, withFeedback, std::nullopt, false));
    }
    const auto& info = project->saveInfo().get();
    result.name = info.has_value() ? info->name : std::string ("Project");
    return result;
}

void SavedChainsManager::add (Project& project, const ChainPreset& preset, const AddTarget& target)
{
    project.addChainPreset (preset, target, true);
}

std::shared_ptr<PreviewedEffect> SavedChainsManager::previewItem (const ChainPreset& preset,
                                                                  std::optional<Uuid> targetId)
{
    // The preview gets a duplicate, so what happens to it does not reach the preset's own chain.
    auto copy = preset.chain()->duplicate();
    if (copy == nullptr)
        return nullptr;
    return std::make_shared<PreviewedEffect> (targetId, PreviewedEffect::Wrapper (std::move (copy)));
}

} // namespace qv
