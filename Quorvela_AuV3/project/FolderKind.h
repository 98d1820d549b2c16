#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qv {

// The sub-folders of the user's Documents/Quorvela tree, in their fixed order.
enum class FolderKind
{
    projects,    // packages whose save location lay inside the plug-in's own bundle
    groups,      // reserved; nothing is kept there
    recordings,  // recorded clips and exported movies
    music,       // imported audio files
    video,       // reserved; nothing is kept there
    cache,       // downloaded remote media
    tracks,      // saved tracks, one file each
    chains,      // saved chain presets and chains, one JSON file each
    vortelle,    // the one kind whose root can differ
    favorites,   // "giphy" and "pexels", one JSON file per favourite
    mappings,    // MIDI mapping files
    projectTmp,  // the autosave package
    shaders,     // shader files of online shaders
    shadersTemp, // the same shader files, written on request as temporary ones
};

// One row of the folder table: the kind and the name of its folder.
struct FolderKindName
{
    FolderKind kind;
    std::string_view folderName;
};

// Every kind in order with its folder name, which is the case name as text.
inline constexpr std::array<FolderKindName, 14> folderKinds {{
    { FolderKind::projects, "projects" },
    { FolderKind::groups, "groups" },
    { FolderKind::recordings, "recordings" },
    { FolderKind::music, "music" },
    { FolderKind::video, "video" },
    { FolderKind::cache, "cache" },
    { FolderKind::tracks, "tracks" },
    { FolderKind::chains, "chains" },
    { FolderKind::vortelle, "vortelle" },
    { FolderKind::favorites, "favorites" },
    { FolderKind::mappings, "mappings" },
    { FolderKind::projectTmp, "projectTmp" },
    { FolderKind::shaders, "shaders" },
    { FolderKind::shadersTemp, "shadersTemp" },
}};

constexpr bool folderKindsAreInOrder()
{
    for (std::size_t i = 0; i < folderKinds.size(); ++i)
        if (static_cast<std::size_t> (folderKinds[i].kind) != i)
            return false;
    return true;
}
static_assert (folderKindsAreInOrder(), "the table lists every kind at its own raw value");

constexpr std::string_view folderName (FolderKind kind)
{
    return folderKinds[static_cast<std::size_t> (kind)].folderName;
}

} // namespace qv
