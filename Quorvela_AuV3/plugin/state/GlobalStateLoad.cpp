#include "plugin/state/GlobalState.h"

#include "platform/Console.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/UnreadableBackup.h"

#include <cerrno>
#include <system_error>

namespace qv {

namespace {

// No state file comes near this; a larger one is not read into memory at all.
constexpr std::uintmax_t maxStateFileBytes = JsonLimits {}.maxBytes;

} // namespace

std::shared_ptr<GlobalState> GlobalState::load()
{
    const auto location = file();

    std::string problem;
    std::string text;
    try
    {
        std::error_code sizeError;
        const auto size = std::filesystem::file_size (location, sizeError);
        if (! sizeError && size > maxStateFileBytes)
            problem = "the file is larger than " + std::to_string (maxStateFileBytes) + " bytes";
        else
            text = readWholeFile (location);
    }
    catch (const FileError& error)
    {
        // The first start: nothing to read and nothing to keep.
        if (error.errorNumber() == ENOENT)
            return create();
        problem = error.what();
    }

    if (problem.empty())
    {
        try
        {
            return decode (text);
        }
        catch (const DecodingError& error)
        {
            problem = error.describe();
        }
    }

    consoleLine ("ERROR LOADING GLOBAL STATE " + problem);

    // The fresh state replaces the file as soon as it exists, so the old one goes aside first.
    std::string loadError = location.string() + " could not be used: " + problem + ". ";
    bool refuseSaves = false;
    try
    {
        const auto backup = keepUnreadableFile (location);
        loadError += "It was kept as " + backup.string() + ".";
    }
    catch (const FileError& error)
    {
        loadError += "It could not be kept aside (" + std::string (error.what()) + "), so it is left as it was and not replaced.";
        refuseSaves = true;
    }
    consoleLine (loadError);
    return createAfterFailedLoad (std::move (loadError), refuseSaves);
}

std::shared_ptr<GlobalState> GlobalState::createAfterFailedLoad (std::string loadError, bool refuseSaves)
{
    auto state = std::make_shared<GlobalState> (PassKey {});
    state->connectManagers();
    state->fileLoadError = std::move (loadError);
    state->saveRefused = refuseSaves;
    consoleLine ("DID INIT GLOBALSTATE");
    return state;
}

} // namespace qv
