#pragma once

#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class ChainPreset;
class PreviewedEffect;
class Project;
struct AddTarget;

// The chains of one project document, offered as presets. A plain value; the presets it holds
// keep their own thread rules.
struct ChainProject
{
    Uuid id = Uuid::random();
    std::string name;
    std::vector<std::shared_ptr<ChainPreset>> chains;

    // Combines id, name, the number of chains and each preset's id.
    std::size_t hashValue() const noexcept;
    // Equal ids and names, and the chain lists equal preset by preset.
    bool operator== (const ChainProject& other) const noexcept;
};

// The library of chain presets saved in the chains folder, shown as two lists (the presets saved
// as layers, or the others), and the chains of other project documents. One per plug-in
// instance; every operation runs on the main thread, file reading included.
class SavedChainsManager final
{
public:
    using PresetList = std::vector<std::shared_ptr<ChainPreset>>;
    // Reads the project document at a path; null when it is not a readable project.
    using ProjectReader = std::function<std::shared_ptr<Project> (const std::filesystem::path&)>;

    // Reads nothing until loadSavedChains. Without a project reader no project's chains load.
    explicit SavedChainsManager (ProjectReader readProject = {});

    // Every preset of the chains folder, newest first.
    const Published<PresetList>& savedItems() const noexcept { return saved; }
    // Stores the list and recomputes items.
    void setSavedItems (PresetList presets);

    // The members of savedItems whose layer flag equals isLayer, in the same order.
    const Published<PresetList>& items() const noexcept { return shown; }

    bool isLayer() const noexcept { return layer; }
    // Stores the flag and recomputes items.
    void setIsLayer (bool on);

    const Published<std::vector<ChainProject>>& projectItems() const noexcept { return projects; }
    void setProjectItems (std::vector<ChainProject> newItems) { projects = std::move (newItems); }

    // Replaces both lists from the chains folder; files that are neither a chain nor a preset
    // are left out without a line.
    void loadSavedChains();

    // After a shared copy was withdrawn: the first shown preset with that published id loses it,
    // its file is rewritten and the folder is read again. Nothing happens when no shown preset
    // has the id.
    void updatePublishedId (const std::string& publishedId);

    // Every chain of every track of the document, in track order, as presets (feedback on when
    // the track's feedback amount is above 0), named after the document's save information or
    // "Project". None when the document cannot be read.
    std::optional<ChainProject> loadProjectChains (const std::filesystem::path& document) const;

    // Adds the preset's chain to the project at the target, blacked out.
    static void add (Project& project, const ChainPreset& preset, const AddTarget& target);

    // The item that previews the preset: a copy of its chain aimed at the target. None when the
    // chain cannot be copied; the UI state's preview then stays as it was.
    static std::shared_ptr<PreviewedEffect> previewItem (const ChainPreset& preset, std::optional<Uuid> targetId);

private:
    void recomputeItems();

    ProjectReader projectReader;
    Published<PresetList> saved;
    Published<PresetList> shown;
    Published<std::vector<ChainProject>> projects;
    bool layer = true;
};

} // namespace qv
