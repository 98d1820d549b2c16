#pragma once

#include <filesystem>

namespace qv {

// Where the program keeps its files, after the XDG base-directory rules. Each folder is
// resolved from the environment at every call, so tests point them at a temporary home.
// A variable that is unset, empty or not an absolute path falls back to its default.
namespace AppFolders {

// $HOME, or the account's home directory when HOME is unset.
std::filesystem::path home();

// $XDG_CONFIG_HOME, default ~/.config.
std::filesystem::path configHome();
// $XDG_DATA_HOME, default ~/.local/share.
std::filesystem::path dataHome();
// $XDG_CACHE_HOME, default ~/.cache.
std::filesystem::path cacheHome();
// $XDG_DOCUMENTS_DIR, default ~/Documents.
std::filesystem::path documents();
// $XDG_RUNTIME_DIR, default a per-user folder in the temporary directory.
std::filesystem::path runtimeDir();

// The program's application-support folder: <config>/Quorvela (holds globalState.json).
std::filesystem::path applicationSupport();
// The program's cache folder: <cache>/Quorvela.
std::filesystem::path caches();
// The user folder tree: <documents>/Quorvela.
std::filesystem::path documentsTree();

} // namespace AppFolders

} // namespace qv
