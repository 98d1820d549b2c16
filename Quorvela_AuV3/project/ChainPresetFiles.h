#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ChainPreset;

// The chains folder of the user's folder tree (ProjectFileManager): one JSON file per saved chain
// preset (or, from older saves, per bare chain). No state; each call resolves the folder anew from
// the environment and creates it when missing. Runs on the caller's thread; failures are printed and
// reported through the result, never thrown.
namespace ChainPresetFiles {

// Documents/Quorvela/chains, created with its parents; none (with a line printed) when it
// cannot be made.
std::optional<std::filesystem::path> chainsFolder();

// Every entry of the chains folder, hidden ones too, without descending, newest modification
// first; entries of equal date keep their listing order, entries without a readable date come
// last. Empty (with a line printed) when the folder cannot be read.
std::vector<std::filesystem::path> listSavedChains();

// A chain name reduced to one safe file name (qv::safeFileName); an empty name becomes "Chain".
std::string safeFileName (std::string_view name);

// Writes the preset, pretty-printed, to the existing file or to a new file named after its
// chain; prints "Wrote preset to file" or "Error = <reason>". The preset's localURL is not
// changed. Replacing a file is atomic, so a failed write keeps the old one.
void saveChainPreset (const ChainPreset& preset, const std::optional<std::filesystem::path>& existing);

// The same write, telling the caller where the preset went or why it did not: a new file is
// named after the chain (one safe file name inside the chains folder, "-1", "-2" ... added when
// the name is taken) and never replaces another file.
Result<std::filesystem::path, std::string> writeChainPreset (const ChainPreset& preset,
                                                             const std::optional<std::filesystem::path>& existing);

// Reads the chain or preset file, sets its image and rewrites it as a preset; an unreadable file
// or one that is neither is left alone without a line.
void setChainImage (const std::filesystem::path& file, const std::string& imageText);

// Reads one file of the folder: a bare chain becomes a preset around it (feedback and layer off),
// else a preset record; either gets the file as its localURL. None, silently, otherwise.
std::shared_ptr<ChainPreset> readPresetFile (const std::filesystem::path& file);

} // namespace ChainPresetFiles

} // namespace qv
