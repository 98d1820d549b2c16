#pragma once

#include "support/TemporaryHome.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace qv::fuzz {

// Decoders of user files may write beside them (the shader files of online shaders, the frame
// server a state file turns on). HOME, every XDG folder and the runtime folder point into one
// temporary folder for the whole run, made at the first input and removed when the process ends
// normally. Each input finds it empty and leaves it empty, so the files of millions of inputs
// neither pile up nor change how the next input reads. Held for the length of one input.
class TemporaryHomeForInput
{
public:
    TemporaryHomeForInput() { (void) home(); }

    ~TemporaryHomeForInput()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator (home().folder.path, ignored))
            std::filesystem::remove_all (entry.path(), ignored);
    }

    TemporaryHomeForInput (const TemporaryHomeForInput&) = delete;
    TemporaryHomeForInput& operator= (const TemporaryHomeForInput&) = delete;

private:
    static qv::testing::TemporaryHome& home()
    {
        static const auto folder = [] {
            auto made = std::make_unique<qv::testing::TemporaryHome>();
            made->environment.set ("XDG_RUNTIME_DIR", (*made / "run").string());
            return made;
        }();
        return *folder;
    }
};

} // namespace qv::fuzz
