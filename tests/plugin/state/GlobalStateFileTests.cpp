/*
 * Runs GlobalState's load, save and decode against a real state file, checking the JSON on disk,
 * the backups beside it and the printed messages. Most tests write a file, load it, inspect the
 * state, then save and read the file back, because a load by itself must not rewrite the file. Bad
 * input has two outcomes. A fault in a required member, in render_settings or in local_manager
 * makes the whole file unusable: it is moved aside and a fresh state takes over. A fault in a
 * lenient member, such as saved_presets or dsp_processor, resets just that member.
 */
#include "GlobalStateTestSupport.h"
#include "audio/DSPProcessor.h"
#include "library/ISFSourceManager.h"

#include "platform/coding/DecodingError.h"
#include "online/PayloadGlobalData.h"
#include "platform/coding/JsonCoder.h"
#include "plugin/state/SavedManagerRecords.h"
#include "project/Chain.h"
#include "support/JsonEdits.h"
#include "support/JsonKeys.h"
#include "values/AudioWaveFilter.h"
#include "values/RenderSize.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace qv::test {
namespace {

// A file holding only the two required members.
Json minimalFile()
{
    // The values differ from the fresh ones where tests need to tell "kept from the file" from
    // "made anew", so use this as the base and change one member at a time with with() or
    // without().
    Json file = Json::object();
    file["midi_module"] = savedMidiModule();
    file["auth_a_p_i"] = savedAccount();
    return file;
}

//==============================================================================
using FreshState = GlobalStateFileTest;

TEST_F (FreshState, WithoutAFileWritesNothingUntilSavedThenTheNineKeysPrettyPrinted)
{
    std::shared_ptr<GlobalState> state;
    // The state is assigned inside the lambda but declared outside it, so it outlives the capture
    // and can be saved later in the test.
    const auto printed = printedBy ([&] { state = GlobalState::load(); });

    EXPECT_TRUE (printedLine (printed, "DID INIT GLOBALSTATE")) << printed;
    // A save announces itself with a line starting "File ", so its absence shows that load() did
    // not save.
    EXPECT_EQ (printed.find ("File "), std::string::npos) << printed;
    EXPECT_FALSE (state->loadError().has_value());
    // Gives work queued on the main queue its chance to run first, so the check below would also
    // notice a save that load() had put off.
    MainQueue::shared().pump();
    EXPECT_FALSE (std::filesystem::exists (supportFolder())) << "neither the file nor its folder";

    const auto saving = printedBy ([&] { EXPECT_TRUE (state->save()); });
    EXPECT_TRUE (printedLine (saving, "File " + stateFile().string())) << saving;
    const auto text = stateText();
    // rfind with position 0 is a prefix test. It fixes the two-space indentation and puts
    // midi_module first in the text.
    EXPECT_EQ (text.rfind ("{\n  \"midi_module\": {\n", 0), 0u) << text;
    EXPECT_EQ (keysOf (parseJson (text)), stateKeys);
    EXPECT_TRUE (otherFiles().empty());
}

// What a fresh state writes for the managers it keeps for their owners reads, by their owners'
// rules, as those owners' fresh objects.
TEST_F (FreshState, WritesWhatEachOwnerReadsAsItsFreshForm)
{
    const auto state = GlobalState::create();
    ASSERT_TRUE (state->save());
    const auto saved = savedState();

    EXPECT_EQ (saved["saved_presets"], Json::array());
    EXPECT_EQ (saved["has_added_example"], false);
    EXPECT_EQ (saved["added_examples"], Json::array());
    EXPECT_EQ (saved["ui_update_interval"], 0.125);
    EXPECT_EQ (saved["isf_a_p_i"], parseJson (R"({"added_usernames": [], "selected_source_index": 1})"));
    EXPECT_EQ (saved["auth_a_p_i"], parseJson (R"({"auth": null})"));
    // An absent smoothing would read as 0; the fresh module has 0.4.
    EXPECT_EQ (saved["midi_module"]["controller_smoothing"], 0.4);
    EXPECT_EQ (saved["midi_module"], freshMidiModule()) << "the default mapping set is saved too";

    const auto& settings = saved["render_settings"];
    EXPECT_EQ (fromJson<RenderSize> (settings["render_size"]), RenderSize());
    EXPECT_EQ (settings["fps"], 30);
    EXPECT_EQ (settings["lofi_upscale"], false);
    EXPECT_EQ (settings["syphon_settings"], parseJson (R"({"output_enabled": false})"));

    const auto& analyser = saved["dsp_processor"];
    EXPECT_EQ (analyser["gain"], 0.4);
    ASSERT_EQ (analyser["filters"].size(), 2u);
    // The order of the filters is part of the saved form: low pass at index 0, high pass at index
    // 1.
    const auto low = fromJson<std::shared_ptr<AudioWaveFilter>> (analyser["filters"][0]);
    const auto high = fromJson<std::shared_ptr<AudioWaveFilter>> (analyser["filters"][1]);
    EXPECT_EQ (low->type(), AudioFilterType::lowPass);
    EXPECT_FLOAT_EQ (low->position().get(), 0.25f);
    EXPECT_EQ (high->type(), AudioFilterType::highPass);
    EXPECT_FLOAT_EQ (high->position().get(), 0.6f);

    // And the file a fresh state writes loads again as it is.
    const auto text = stateText();
    // The texts are compared, not the parsed values, so member order, indentation and number
    // formatting must survive the round trip as well.
    const auto reloaded = GlobalState::decode (text);
    EXPECT_EQ (reloaded->encode(), text);
}

TEST_F (FreshState, NeverWritesTheUnsavedFields)
{
    const auto state = GlobalState::create();
    // Both fields are given values of their own before saving, so they cannot be missing from the
    // file merely because nothing was set.
    state->skipDefaultRender = true;
    PayloadGlobalData data;
    data.latestVersionString = "9.0";
    state->setGlobalData (data);
    state->save();

    for (const char* key : { "local_manager", "global_data", "skip_default_render" })
        EXPECT_FALSE (savedState().contains (key)) << key;
}

//==============================================================================
using DecodingState = GlobalStateFileTest;

TEST_F (DecodingState, AFileWithOnlyTheMidiModuleAndTheAccountLoads)
{
    writeStateFile (minimalFile());

    std::shared_ptr<GlobalState> state;
    const auto printed = printedBy ([&] { state = GlobalState::load(); });

    EXPECT_TRUE (printedLine (printed, "Globalstate loaded from saved")) << printed;
    EXPECT_FALSE (printedLine (printed, "DID INIT GLOBALSTATE")) << printed;
    EXPECT_FALSE (state->loadError().has_value());
    EXPECT_TRUE (state->savedPresets().get().empty());
    EXPECT_EQ (state->uiUpdateInterval(), 0.125);
    EXPECT_FALSE (state->hasAddedExample());
    EXPECT_TRUE (state->addedExamples().empty());
    // A member that takes its default on load must not reach the disk until someone saves.
    EXPECT_EQ (savedState(), minimalFile()) << "loading writes nothing";

    // Saved: the two members as they were, every other one fresh.
    ASSERT_TRUE (state->save());
    const auto saved = savedState();
    EXPECT_EQ (keysOf (saved), stateKeys);
    EXPECT_EQ (saved["midi_module"], savedMidiModule());
    EXPECT_EQ (saved["auth_a_p_i"], savedAccount());
    EXPECT_EQ (saved["render_settings"], freshRenderSettings());
    EXPECT_TRUE (otherFiles().empty());
}

TEST_F (DecodingState, MembersFromALaterVersionAreWrittenBackUnchanged)
{
    // Unknown members are placed at two depths. Those inside isf_a_p_i, midi_module and auth_a_p_i
    // must come back on save, while future_manager, at the top level, must not.
    Json file = parseJson (R"({
        "added_examples": ["pointCloud", "base"],
        "isf_a_p_i": {"added_usernames": ["vidvox"], "selected_source_index": 2, "future_sort": {"by": "date"}},
        "midi_module": {"selected_connection": null, "selected_name": null, "controller_smoothing": 0.2,
                        "future_learn": [1, 2, {"pad": true}]},
        "auth_a_p_i": {"auth": null, "future_region": "eu"},
        "local_manager": {"folders": ["/media/clips"]},
        "future_manager": {"kept": false},
        "has_added_example": true,
        "ui_update_interval": 0.5
    })");
    writeStateFile (file);

    const auto state = GlobalState::load();
    EXPECT_FALSE (state->loadError().has_value());
    EXPECT_TRUE (state->hasAddedExample());
    // pointCloud comes before base here, the reverse of their order in the examples table, so the
    // list must keep the file's order and not be sorted.
    EXPECT_EQ (state->addedExamples(), (std::vector { GlobalState::Example::pointCloud, GlobalState::Example::base }));
    EXPECT_EQ (state->uiUpdateInterval(), 0.5);

    ASSERT_TRUE (state->save());
    const auto saved = savedState();
    // Saving writes the fixed set of top-level keys, which leaves out future_manager and
    // local_manager although the file had both.
    EXPECT_EQ (keysOf (saved), stateKeys);
    for (const char* key : { "auth_a_p_i", "isf_a_p_i",
                             "added_examples", "has_added_example", "ui_update_interval" })
        EXPECT_EQ (saved[key], file[key]) << key;
    // The MIDI module writes its own members (the mapping set it made) beside the unknown one.
    auto midiModule = file["midi_module"];
    midiModule["mappings"] = JsonCoder<std::shared_ptr<MIDIMaps>>::encode (MIDIMaps());
    EXPECT_EQ (saved["midi_module"], midiModule);
    // Read, but never written.
    EXPECT_EQ (state->managerRecords().localManager, file["local_manager"]);
}

TEST_F (DecodingState, TheAnalyserTakesItsBandsAndGainAndWritesOnlyThose)
{
    DSPProcessor saved;
    // 0.3 and the gain of 0.9 below differ from the fresh 0.25 and 0.4, so an analyser that had
    // fallen back to its defaults would be noticed.
    saved.filters()[0]->setPosition (0.3f);
    Json analyser = toJson (saved);
    analyser["gain"] = 0.9;
    analyser["future_window"] = "hann";
    writeStateFile (with (minimalFile(), "dsp_processor", analyser));

    const auto state = GlobalState::load();
    EXPECT_FLOAT_EQ (state->dspProcessor()->gain().get(), 0.9f);
    ASSERT_EQ (state->dspProcessor()->filters().size(), 2u);
    EXPECT_FLOAT_EQ (state->dspProcessor()->filters()[0]->position().get(), 0.3f);

    ASSERT_TRUE (state->save());
    // The analyser drops members it does not know, unlike the MIDI module, so the expected JSON
    // loses this one before the comparison.
    analyser.erase ("future_window");
    EXPECT_EQ (savedState()["dsp_processor"], analyser);
}

TEST_F (DecodingState, SavedPresetsLoadAsChains)
{
    Chain chain;
    chain.setName ("Warm Glow");
    writeStateFile (with (minimalFile(), "saved_presets", Json::array ({ toJson (chain) })));

    const auto state = GlobalState::load();
    ASSERT_EQ (state->savedPresets().get().size(), 1u);
    EXPECT_EQ (state->savedPresets().get()[0]->name().get(), "Warm Glow");
    // The id must come from the file. A chain given a new id on load would have the right name and
    // still fail here.
    EXPECT_EQ (state->savedPresets().get()[0]->id(), chain.id());
}

TEST_F (DecodingState, AFailureIsWrongTypeForGlobalStateAfterTheUnderlyingErrorAndSavesNothing)
{
    // Carries a copy of the error out of the lambda, since the checks need both the error and the
    // complete printed text.
    std::optional<DecodingError> thrown;
    const auto printed = printedBy ([&] {
        try
        {
            // decode() gets the text directly and no state file exists, so the last check of this
            // test can show that a failed decode does not create one.
            GlobalState::decode (without (minimalFile(), "auth_a_p_i").dump());
        }
        catch (const DecodingError& error)
        {
            thrown = error;
        }
    });

    ASSERT_TRUE (thrown.has_value());
    EXPECT_EQ (thrown->kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ (thrown->description(), "Wrong type for GlobalState");
    ASSERT_NE (thrown->underlying(), nullptr);
    // The outer error names just GlobalState. The real cause, here the missing auth_a_p_i key, can
    // be reached only through underlying().
    EXPECT_EQ (thrown->underlying()->kind(), DecodingError::Kind::keyNotFound);

    const auto underlyingAt = printed.find (thrown->underlying()->describe());
    const auto markerAt = printed.find ("GLOBALSTATE DECODE ERROR");
    ASSERT_NE (underlyingAt, std::string::npos) << printed;
    ASSERT_NE (markerAt, std::string::npos) << printed;
    // The cause must be printed before the marker, so whoever reads the log from the top meets the
    // detail first.
    EXPECT_LT (underlyingAt, markerAt);
    EXPECT_FALSE (std::filesystem::exists (stateFile()));
}

//==============================================================================
// Files that cannot be used: each is kept byte for byte beside the state file before a fresh
// state replaces it, and the fresh state says so.

struct UnusableFile
{
    // Becomes the last part of the test's name, so it must be unique in the suite and use only
    // characters that GoogleTest accepts there.
    const char* name;
    // Called in the test body, so the JSON is built when the case runs and not while the cases are
    // being registered.
    std::function<std::string()> text;
    bool decodeMessages; // false for text that is no JSON object at all
};

// WithParamInterface adds GetParam() to the ordinary file fixture, so these cases share the
// helpers of the plain tests above.
class UnusableStateFile : public GlobalStateFileTest, public ::testing::WithParamInterface<UnusableFile>
{
};

TEST_P (UnusableStateFile, IsKeptAsABackupAndAFreshStateReplacesIt)
{
    const auto original = GetParam().text();
    writeStateFile (original);

    std::shared_ptr<GlobalState> state;
    const auto printed = printedBy ([&] { state = GlobalState::load(); });

    EXPECT_NE (printed.find ("ERROR LOADING GLOBAL STATE"), std::string::npos) << printed;
    // Comparing two booleans checks both directions: the marker must also be missing where the
    // flag is false. The text "[1, 2]" is valid JSON, so it reaches the decoder and prints the
    // marker, whereas the cut-off object of NotJSON does not parse and never gets that far.
    EXPECT_EQ (printed.find ("GLOBALSTATE DECODE ERROR") != std::string::npos, GetParam().decodeMessages) << printed;
    EXPECT_TRUE (printedLine (printed, "DID INIT GLOBALSTATE")) << printed;

    const auto backups = otherFiles();
    // Must stop the test on failure, because the following lines read backups[0].
    ASSERT_EQ (backups.size(), 1u);
    EXPECT_EQ (backups[0].filename().string().rfind ("globalState (unreadable ", 0), 0u) << backups[0];
    // Compared as text and not as parsed JSON, since some of the cases cannot be parsed at all.
    EXPECT_EQ (readWholeFile (backups[0]), original);

    ASSERT_TRUE (state->loadError().has_value());
    // The error must give the full path of the backup, so that the user can find the old file.
    EXPECT_NE (state->loadError()->find (backups[0].string()), std::string::npos) << *state->loadError();
    EXPECT_FALSE (std::filesystem::exists (stateFile())) << "the fresh state is written by its first save";
    // The old file has been moved away by now, so this save creates a new one. The MIDI module in
    // it must be the fresh one, with nothing salvaged from the unusable file.
    ASSERT_TRUE (state->save());
    EXPECT_EQ (savedState()["midi_module"], freshMidiModule());
}

// Except for the last three, each case starts from minimalFile() and spoils one thing.
// render_settings and local_manager may be left out of a file, but when present they have to
// decode, or the whole file is refused.
INSTANTIATE_TEST_SUITE_P (Files, UnusableStateFile, ::testing::Values (
    UnusableFile { "NoAccount", [] { return without (minimalFile(), "auth_a_p_i").dump(); }, true },
    UnusableFile { "NoMidiModule", [] { return without (minimalFile(), "midi_module").dump(); }, true },
    UnusableFile { "MidiModuleNotAnObject", [] { return with (minimalFile(), "midi_module", "on").dump(); }, true },
    UnusableFile { "AccountNull", [] { return with (minimalFile(), "auth_a_p_i", nullptr).dump(); }, true },
    UnusableFile { "AccountSessionNotAnObject", [] { return with (minimalFile(), "auth_a_p_i", parseJson (R"({"auth": "token"})")).dump(); }, true },
    UnusableFile { "RenderSettingsWithAnUnknownFrameRate", [] {
        // The record is otherwise complete and fresh, so the refusal can only come from the frame
        // rate: 25 is not an accepted value, while 30 is.
        return with (minimalFile(), "render_settings", with (freshRenderSettings(), "fps", 25)).dump(); }, true },
    UnusableFile { "RenderSettingsWithoutASize", [] {
        // render_size is required inside render_settings, even though render_settings itself is
        // optional.
        return with (minimalFile(), "render_settings", without (freshRenderSettings(), "render_size")).dump(); }, true },
    UnusableFile { "RenderSettingsWithABadSyphonSwitch", [] {
        // A fault two levels down still fails the whole file, because neither the inner settings
        // nor render_settings replaces it with a default.
        return with (minimalFile(), "render_settings", with (freshRenderSettings(), "syphon_settings",
                                                             parseJson (R"({"output_enabled": "yes"})"))).dump(); }, true },
    UnusableFile { "LocalFilesNotAnObject", [] { return with (minimalFile(), "local_manager", Json::array()).dump(); }, true },
    UnusableFile { "LocalFilesOfAnUnknownKind", [] {
        // The item has the shape of a saved file entry, but its kind, "sound", is not one the
        // collection can read.
        return with (minimalFile(), "local_manager", parseJson (R"({"items": [{"sound": {"_0": "file:///a.wav"}}]})")).dump(); }, true },
    UnusableFile { "NotAnObject", [] { return std::string ("[1, 2]"); }, true },
    UnusableFile { "NotJSON", [] { return std::string ("{\"midi_module\": {"); }, false },
    UnusableFile { "Empty", [] { return std::string(); }, false }),
    [] (const ::testing::TestParamInfo<UnusableFile>& each) { return std::string (each.param.name); });

TEST_F (GlobalStateFileTest, AStateFileThatCannotBeReadIsMovedAsideToo)
{
    // A folder where the file should be: it opens, but reading it fails.
    std::filesystem::create_directories (stateFile() / "inside");

    const auto state = GlobalState::load();

    const auto backups = otherFiles();
    ASSERT_EQ (backups.size(), 1u);
    // The folder has to be moved whole, so its content must still be there under the backup name.
    EXPECT_TRUE (std::filesystem::is_directory (backups[0] / "inside"));
    ASSERT_TRUE (state->loadError().has_value());
    ASSERT_TRUE (state->save());
    // The state file's name is free again after the move, so an ordinary file can be saved where
    // the folder was.
    EXPECT_EQ (keysOf (savedState()), stateKeys);
}

// Makes a folder refuse new names and renames while it lives: by its permissions, or for a user
// whom permissions do not stop, by the file system's immutable flag. ok() is false when neither
// works here.
class FrozenFolder
{
public:
    // Tries the permissions first and the immutable flag only if they do not work. A chmod that
    // succeeds proves nothing, since a privileged user can write to a 0555 folder anyway, so each
    // attempt is judged by really trying to create a file.
    explicit FrozenFolder (std::filesystem::path folderPath) : folder (std::move (folderPath))
    {
        ::chmod (folder.c_str(), 0555);
        if (refusesNewFiles())
        {
            frozen = true;
            return;
        }
        ::chmod (folder.c_str(), 0755);
        // Stays open after the constructor, because thaw() needs the same descriptor to clear the
        // flag.
        descriptor = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        // The current flags are read first and one bit is added, so the folder's other flags stay
        // as they were. Where the file system does not support these calls, immutable stays false.
        if (descriptor >= 0 && ::ioctl (descriptor, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags |= FS_IMMUTABLE_FL;
            immutable = ::ioctl (descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        }
        // Probes again instead of relying on the call's result, so ok() is true only if new files
        // are really refused.
        frozen = immutable && refusesNewFiles();
    }

    ~FrozenFolder() { thaw(); }

    // A copy would hold the same descriptor, and its destructor would close it and unlock the
    // folder a second time.
    FrozenFolder (const FrozenFolder&) = delete;
    FrozenFolder& operator= (const FrozenFolder&) = delete;

    bool ok() const noexcept { return frozen; }

    // The flag has to go before the chmod, because Linux refuses to change the mode of an
    // immutable folder. A second call finds immutable false and the descriptor at -1, so it merely
    // sets the mode again.
    void thaw()
    {
        if (immutable)
        {
            int flags = 0;
            if (::ioctl (descriptor, FS_IOC_GETFLAGS, &flags) == 0)
            {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl (descriptor, FS_IOC_SETFLAGS, &flags);
            }
            immutable = false;
        }
        // Checked apart from immutable, because the folder may have been opened without the flag
        // being set.
        if (descriptor >= 0)
            ::close (std::exchange (descriptor, -1));
        ::chmod (folder.c_str(), 0755);
    }

private:
    bool refusesNewFiles() const
    {
        // O_CREAT with O_EXCL insists on adding a new name, which is exactly what a frozen folder
        // must refuse. If the file is created after all, it is removed at once, so the probe
        // leaves nothing for otherFiles() to report.
        const auto probe = folder / ".probe";
        const int file = ::open (probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0)
            return true;
        ::close (file);
        ::unlink (probe.c_str());
        return false;
    }

    std::filesystem::path folder;
    // -1 while no descriptor is open, which is also the case when the permissions were enough.
    int descriptor = -1;
    // True only while this object's own flag is set, so thaw() does not clear a flag it never
    // managed to set.
    bool immutable = false;
    bool frozen = false;
};

// When the unusable file cannot be moved aside, the fresh state never writes over it, even once
// the folder would let it.
TEST_F (GlobalStateFileTest, AnUnusableFileThatCannotBeKeptIsNeverOverwritten)
{
    const auto original = without (minimalFile(), "auth_a_p_i").dump();
    writeStateFile (original);

    std::shared_ptr<GlobalState> state;
    {
        // The inner block ends the freeze before save() is called. From then on the folder accepts
        // writes, so the refusal below must come from the state remembering the failed move, not
        // from the file system.
        FrozenFolder frozen (supportFolder());
        // ok() must be checked before loading: in a folder that still allows renames the file
        // would simply be moved aside, and the test would prove nothing.
        if (! frozen.ok())
            GTEST_SKIP() << "this file system lets the test user rename anything";
        state = GlobalState::load();
    }

    ASSERT_TRUE (state->loadError().has_value());
    EXPECT_NE (state->loadError()->find ("not replaced"), std::string::npos) << *state->loadError();

    std::string printed = printedBy ([&] { EXPECT_FALSE (state->save()); });
    // Lets queued work run before the file is compared, so a write made later from the main queue
    // would be caught too.
    MainQueue::shared().pump();
    EXPECT_TRUE (printedLine (printed, "[GLOBALSTATE] Failed to save")) << printed;
    EXPECT_EQ (stateText(), original);
    // Neither a backup nor a leftover temporary file may remain beside the untouched original.
    EXPECT_TRUE (otherFiles().empty());
}

TEST_F (GlobalStateFileTest, AnOversizedStateFileIsMovedAsideUnread)
{
    // The file starts as valid JSON and is then stretched with zero bytes to 65 x 1024 x 1024 =
    // 68,157,440 bytes. Parsing it would fail as well, so the "larger than" message is what shows
    // that the size was the reason.
    writeStateFile (minimalFile());
    // Sparse: it takes no room, but no state file is ever this large.
    std::filesystem::resize_file (stateFile(), 65u * 1024u * 1024u);

    const auto state = GlobalState::load();

    ASSERT_TRUE (state->loadError().has_value());
    EXPECT_NE (state->loadError()->find ("larger than"), std::string::npos) << *state->loadError();
    const auto backups = otherFiles();
    ASSERT_EQ (backups.size(), 1u);
    // The backup keeps the full length, so the file was moved and not cut short.
    EXPECT_EQ (std::filesystem::file_size (backups[0]), 65u * 1024u * 1024u);
    ASSERT_TRUE (state->save());
    EXPECT_EQ (savedState()["midi_module"], freshMidiModule());
}

//==============================================================================
// Members whose failure costs only themselves: the member takes its default and the rest loads.

struct LenientMember
{
    const char* name;
    const char* key;
    // JSON text, parsed before it goes into the file: "5" becomes a number, and a JSON string
    // needs its own quotes, as in R"("yes")".
    const char* badValue;
    // Gets the state and the JSON it saved, so a case can check its default wherever it is easier
    // to see.
    std::function<void (const GlobalState&, const Json& saved)> expectDefault;
};

class LenientStateMember : public GlobalStateFileTest, public ::testing::WithParamInterface<LenientMember>
{
};

TEST_P (LenientStateMember, FallsBackToItsDefaultWhileTheRestLoads)
{
    writeStateFile (with (minimalFile(), GetParam().key, parseJson (GetParam().badValue)));

    const auto state = GlobalState::load();

    // This is the difference from UnusableStateFile: a lenient member that fails raises no load
    // error and leaves no backup.
    EXPECT_FALSE (state->loadError().has_value());
    EXPECT_TRUE (otherFiles().empty());
    ASSERT_TRUE (state->save());
    const auto saved = savedState();
    // Shows that the rest of the file was really used: a fully fresh state would have written
    // freshMidiModule() here.
    EXPECT_EQ (saved["midi_module"], savedMidiModule());
    GetParam().expectDefault (*state, saved);
}

// A member falls back as a whole. In UnknownExample the valid "base" is lost along with "karaoke",
// and in AnalyserWithoutFilters the readable gain of 0.9 is dropped, so the saved analyser equals
// a new DSPProcessor.
INSTANTIATE_TEST_SUITE_P (Members, LenientStateMember, ::testing::Values (
    LenientMember { "PresetsNotAList", "saved_presets", "5",
        [] (const GlobalState& state, const Json&) { EXPECT_TRUE (state.savedPresets().get().empty()); } },
    LenientMember { "PresetWithoutItems", "saved_presets", R"([{"name": "Broken"}])",
        [] (const GlobalState& state, const Json&) { EXPECT_TRUE (state.savedPresets().get().empty()); } },
    LenientMember { "UnknownExample", "added_examples", R"(["base", "karaoke"])",
        [] (const GlobalState& state, const Json&) { EXPECT_TRUE (state.addedExamples().empty()); } },
    LenientMember { "ExampleFlagNotBoolean", "has_added_example", R"("yes")",
        [] (const GlobalState& state, const Json&) { EXPECT_FALSE (state.hasAddedExample()); } },
    LenientMember { "IntervalNotANumber", "ui_update_interval", R"("fast")",
        [] (const GlobalState& state, const Json&) { EXPECT_EQ (state.uiUpdateInterval(), 0.125); } },
    LenientMember { "ShaderSiteNamesNotText", "isf_a_p_i", R"({"added_usernames": [1, 2]})",
        [] (const GlobalState& state, const Json& saved) {
            // The saved form is checked too, because the source index, which this bad value does
            // not mention, must also be the fresh 1.
            EXPECT_TRUE (state.isfAPI()->addedUsernames().empty());
            EXPECT_EQ (saved["isf_a_p_i"], parseJson (R"({"added_usernames": [], "selected_source_index": 1})"));
        } },
    LenientMember { "AnalyserWithoutFilters", "dsp_processor", R"({"gain": 0.9})",
        [] (const GlobalState&, const Json& saved) { EXPECT_EQ (saved["dsp_processor"], toJson (DSPProcessor())); } },
    LenientMember { "AnalyserGainNotANumber", "dsp_processor", R"({"filters": [], "gain": "loud"})",
        [] (const GlobalState&, const Json& saved) { EXPECT_EQ (saved["dsp_processor"], toJson (DSPProcessor())); } }),
    [] (const ::testing::TestParamInfo<LenientMember>& each) { return std::string (each.param.name); });

} // namespace
} // namespace qv::test
