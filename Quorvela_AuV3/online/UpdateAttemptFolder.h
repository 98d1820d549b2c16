#pragma once

#include <filesystem>

namespace qv {

// The folder of one update attempt: made fresh (mkdtemp) under the updates folder and locked
// (flock) for the attempt's life, so no other attempt of this or another process ever uses it;
// removed with everything in it when the object goes. Making one first removes the folders of
// earlier attempts that nothing holds any more (a crashed or killed process's), so a package or
// an unpacked folder left there is never taken for this attempt's. Move-only; any thread.
class UpdateAttemptFolder
{
public:
    // Throws std::filesystem::filesystem_error when the folder cannot be made or locked.
    static UpdateAttemptFolder create (const std::filesystem::path& updatesFolder);

    UpdateAttemptFolder (UpdateAttemptFolder&& other) noexcept;
    UpdateAttemptFolder& operator= (UpdateAttemptFolder&& other) noexcept;
    UpdateAttemptFolder (const UpdateAttemptFolder&) = delete;
    UpdateAttemptFolder& operator= (const UpdateAttemptFolder&) = delete;
    ~UpdateAttemptFolder();

    const std::filesystem::path& path() const noexcept { return folder; }

    // The name pattern of attempt folders and of the lock file inside each.
    static constexpr const char* namePrefix = "attempt-";
    static constexpr const char* lockName = ".lock";

private:
    UpdateAttemptFolder (std::filesystem::path made, int lock) noexcept;
    void release() noexcept;

    std::filesystem::path folder;
    int lockDescriptor = -1;
};

} // namespace qv
