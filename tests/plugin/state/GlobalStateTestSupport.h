#pragma once

#include "control/MIDIMaps.h"
#include "online/AuthAPI.h"
#include "platform/secrets/SecretStore.h"
#include "platform/coding/Json.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/files/AtomicFile.h"
#include "plugin/state/GlobalState.h"
#include "render/loop/SharedRenderSettings.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"
#include "values/RenderSize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// The keys a saved state holds, in the order they are written.
inline const std::vector<std::string> stateKeys {
    "midi_module", "auth_a_p_i", "saved_presets", "dsp_processor", "render_settings",
    "has_added_example", "added_examples", "ui_update_interval", "isf_a_p_i"
};

// A MIDI module and an account as a user's file holds them: one fader learnt.
inline Json savedMidiModule()
{
    MIDIMaps maps;
    maps.dryWetConnections[0]->controller = 7;
    maps.dryWetConnections[0]->channel = 0;
    auto record = parseJson (R"({"selected_connection": 42, "selected_name": "Pad Controller", "controller_smoothing": 0.7})");
    record["mappings"] = JsonCoder<std::shared_ptr<MIDIMaps>>::encode (maps);
    return record;
}

// The MIDI module record a fresh state saves: the fresh record, then the default mapping set.
inline Json freshMidiModule()
{
    auto record = parseJson (R"({"selected_connection": null, "selected_name": null, "controller_smoothing": 0.4})");
    record["mappings"] = JsonCoder<std::shared_ptr<MIDIMaps>>::encode (MIDIMaps());
    return record;
}

// The account's session as a file saves it: no token, which the secret store keeps.
inline Json savedAccount()
{
    return parseJson (R"({"auth": {"exp": 1900000000, "user": {"username": "vj", "email": "vj@example.com", "id": "u1", "createdAt": "2024-01-01"}}})");
}

// The render settings a fresh state writes: 1280 x 720 at 16:9, thirty, lo-fi and output off.
inline Json freshRenderSettings()
{
    return Json { { "render_size", toJson (RenderSize()) },
                  { "fps", 30 },
                  { "lofi_upscale", false },
                  { "syphon_settings", Json { { "output_enabled", false } } } };
}

// Every test runs in a temporary home, so the state file, the settings and the frame servers are
// its own; the work a state posts to the main queue runs before the home goes away, and the
// process-wide render size and rate are left as they were found.
class GlobalStateFileTest : public ::testing::Test
{
protected:
    GlobalStateFileTest()
    {
        home.environment.set ("XDG_RUNTIME_DIR", (home / "run").string());
        // Each test's own secrets, holding the token of the saved account.
        secrets->store (AuthAPI::tokenSecretName, "saved-token");
        installSecretStore (secrets);
    }

    ~GlobalStateFileTest() override
    {
        installSecretStore (nullptr);
        settle();
        setSharedFPS (savedFPS);
        setSharedRenderSize (savedSize);
    }

    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

    std::filesystem::path stateFile() const { return home.applicationSupport() / "globalState.json"; }
    std::filesystem::path supportFolder() const { return stateFile().parent_path(); }

    void writeStateFile (const std::string& text) const { writeFileAtomically (stateFile(), text); }
    void writeStateFile (const Json& record) const { writeStateFile (record.dump()); }
    std::string stateText() const { return readWholeFile (stateFile()); }
    Json savedState() const { return parseJson (stateText()); }

    // The files in the application-support folder other than the state file.
    std::vector<std::filesystem::path> otherFiles() const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator (supportFolder()))
            if (entry.path() != stateFile())
                found.push_back (entry.path());
        return found;
    }

    testing::TemporaryHome home;
    FrameRate savedFPS = sharedFPS();
    RenderSize savedSize = sharedRenderSize();
};

// Runs the block with standard error captured and gives what it printed.
template <class Block>
std::string printedBy (Block&& block)
{
    ::testing::internal::CaptureStderr();
    block();
    return ::testing::internal::GetCapturedStderr();
}

inline bool printedLine (const std::string& printed, const std::string& line)
{
    return ("\n" + printed).find ("\n" + line + "\n") != std::string::npos;
}

} // namespace qv::test
