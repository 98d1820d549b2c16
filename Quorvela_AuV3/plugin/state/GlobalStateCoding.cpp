#include "plugin/state/GlobalState.h"

#include "audio/DSPProcessor.h"
#include "control/MIDIModule.h"
#include "library/ISFSourceManager.h"
#include "library/LocalSourceManager.h"
#include "online/AuthAPI.h"
#include "platform/Console.h"
#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/secrets/SecretStore.h"
#include "plugin/state/ExampleProjects.h"
#include "plugin/state/SavedManagerRecords.h"
#include "plugin/state/ShaderLibrarySetup.h"
#include "project/Chain.h"
#include "render/loop/RenderSettings.h"
#include "sources/generated/scene/SceneSources.h"
#include "sources/video/VideoSources.h"

#include <functional>

namespace qv {

namespace {

// What a globalState.json holds, read with the rules of each key before any manager is made.
struct DecodedState
{
    SavedManagerRecords records = SavedManagerRecords::fresh();
    // None when the file has no render settings: the state makes fresh ones.
    std::shared_ptr<RenderSettings> renderSettings;
    std::vector<std::shared_ptr<Chain>> savedPresets;
    bool hasAddedExample = false;
    std::vector<GlobalState::Example> addedExamples;
    std::optional<double> uiUpdateInterval;
    // None when the file has none, or none that decodes: the state makes a fresh one.
    std::shared_ptr<DSPProcessor> analyser;
    std::shared_ptr<MIDIModule> midiModule;
    // None when the file has no shader library record that is an object: the state makes a fresh one.
    std::shared_ptr<ISFSourceManager> shaderLibrary;
    // The local files' list as read from "local_manager".
    std::vector<LocalSource> localFiles;
    // The session the account record holds, read before the state is made.
    std::shared_ptr<AuthAPI> account;
};

using RecordCheck = void (*) (const Json&, const CodingPath&);

// A member that must be present and readable.
Json requiredRecord (const Json& object, std::string_view key, const CodingPath& path, RecordCheck check)
{
    auto record = decodeMember<Json> (object, key, path);
    check (record, path.child (key));
    return record;
}

// A member that, when present, must be readable: absent or null gives none.
std::optional<Json> presentRecord (const Json& object, std::string_view key, const CodingPath& path, RecordCheck check)
{
    auto record = decodeMemberIfPresent<Json> (object, key, path);
    if (record)
        check (*record, path.child (key));
    return record;
}

// A member whose absence or failure leaves the default.
template <class V>
std::optional<V> lenientMember (const Json& object, std::string_view key, const CodingPath& path)
{
    try
    {
        return decodeMemberIfPresent<V> (object, key, path);
    }
    catch (const DecodingError&)
    {
        return std::nullopt;
    }
}

DecodedState decodeState (const Json& object, const CodingPath& path)
{
    requireObject (object, path);

    DecodedState state;
    state.records.midiModule = requiredRecord (object, "midi_module", path, SavedRecordCheck::midiModule);
    state.midiModule = MIDIModule::decode (state.records.midiModule, path.child ("midi_module"));
    state.records.authAPI = requiredRecord (object, "auth_a_p_i", path, SavedRecordCheck::account);
    state.account = std::make_shared<AuthAPI> (MainQueue::shared(), secretStore());
    state.account->decode (state.records.authAPI, path.child ("auth_a_p_i"));
    // The session writes its own member over this one: no token stays in the record.
    if (state.records.authAPI.contains ("auth"))
        state.records.authAPI["auth"] = nullptr;
    consoleLine ("Globalstate loaded from saved");

    state.uiUpdateInterval = lenientMember<double> (object, "ui_update_interval", path);
    if (const auto settings = decodeMemberIfPresent<Json> (object, "render_settings", path))
    {
        // Decoding applies the size and rate as it goes, as the settings window's changes do.
        state.renderSettings = std::make_shared<RenderSettings>();
        JsonCoder<RenderSettings>::decodeInto (*state.renderSettings, *settings, path.child ("render_settings"));
    }
    state.records.localManager = presentRecord (object, "local_manager", path, SavedRecordCheck::localFiles);
    if (state.records.localManager)
    {
        const auto reader = LocalSourceManager::create();
        JsonCoder<LocalSourceManager>::decodeInto (*reader, *state.records.localManager, path.child ("local_manager"));
        state.localFiles = reader->items().get();
    }
    if (auto presets = lenientMember<std::vector<std::shared_ptr<Chain>>> (object, "saved_presets", path))
        state.savedPresets = std::move (*presets);
    state.hasAddedExample = lenientMember<bool> (object, "has_added_example", path).value_or (false);
    if (auto examples = lenientMember<std::vector<GlobalState::Example>> (object, "added_examples", path))
        state.addedExamples = std::move (*examples);
    // The library passes over members of the wrong type; one that is no object gives a fresh one.
    if (auto site = lenientMember<Json> (object, "isf_a_p_i", path); site && site->is_object())
    {
        state.shaderLibrary = ISFSourceManager::decode (*site, path.child ("isf_a_p_i"), shaderLibrarySetup());
        state.records.isfAPI = std::move (*site);
    }
    // A bad analyser costs only its bands and gain: its own decoding prints why.
    try
    {
        if (const auto analyser = decodeMemberIfPresent<Json> (object, "dsp_processor", path))
            state.analyser = fromJson<std::shared_ptr<DSPProcessor>> (*analyser);
    }
    catch (const DecodingError&)
    {
        state.analyser = nullptr;
    }
    return state;
}

// Adds one member; an encoding failure names the member it came from.
template <class V>
void encodeMember (Json& object, const char* key, const V& value)
{
    try
    {
        object[key] = toJson (value);
    }
    catch (const EncodingError& error)
    {
        throw error.within (std::string (key));
    }
}

} // namespace

std::shared_ptr<GlobalState> GlobalState::decode (std::string_view text)
{
    // Saved tracks and chains may hold video layers and 3-D scenes.
    installVideoSources();
    installSceneSources();
    const auto document = parseJson (text);
    const CodingPath root;

    DecodedState decoded;
    try
    {
        decoded = decodeState (document, root);
    }
    catch (const DecodingError& underlying)
    {
        if (! underlying.isReported())
            consoleLine (underlying.describe());
        consoleLine ("GLOBALSTATE DECODE ERROR");
        throw DecodingError::recordFailure (root, "Wrong type for GlobalState", underlying);
    }

    auto state = std::make_shared<GlobalState> (PassKey {}, std::move (decoded.renderSettings), std::move (decoded.midiModule),
                                                std::move (decoded.shaderLibrary));
    state->connectManagers();
    *state->records = std::move (decoded.records);
    state->account = std::move (decoded.account);
    state->account->link (state->serviceClient);
    state->presets = std::move (decoded.savedPresets);
    state->localFiles->setItems (std::move (decoded.localFiles));
    state->addedExample = decoded.hasAddedExample;
    state->examplesAdded = std::move (decoded.addedExamples);
    if (decoded.uiUpdateInterval)
        state->interfaceInterval = *decoded.uiUpdateInterval;
    if (decoded.analyser != nullptr)
        state->analyser = std::move (decoded.analyser);
    return state;
}

// The nine keys in their fixed order; "local_manager", the global data and the renderer switch
// are never written.
std::string GlobalState::encode() const
{
    // One report for the whole file, however many members wrote a default.
    const NonFiniteReport::Scope report;
    Json object = Json::object();
    // The module's own members over the record as read, so members it does not know are kept.
    Json midiRecord = records->midiModule.is_object() ? records->midiModule : Json::object();
    const Json moduleMembers = midi->encode();
    for (const auto& [key, value] : moduleMembers.items())
        midiRecord[key] = value;
    object["midi_module"] = std::move (midiRecord);
    // The session's own members over the record as read; its token never goes into the file.
    Json accountRecord = records->authAPI.is_object() ? records->authAPI : Json::object();
    const Json sessionMembers = account->encode();
    for (const auto& [key, value] : sessionMembers.items())
        accountRecord[key] = value;
    object["auth_a_p_i"] = std::move (accountRecord);
    encodeMember (object, "saved_presets", presets.get());
    encodeMember (object, "dsp_processor", *analyser);
    encodeMember (object, "render_settings", *settings);
    object["has_added_example"] = addedExample;
    encodeMember (object, "added_examples", examplesAdded);
    encodeMember (object, "ui_update_interval", interfaceInterval);
    Json siteRecord = records->isfAPI.is_object() ? records->isfAPI : Json::object();
    const Json libraryMembers = shaderLibrary->encode();
    for (const auto& [key, value] : libraryMembers.items())
        siteRecord[key] = value;
    object["isf_a_p_i"] = std::move (siteRecord);
    return prettyJson (object);
}

} // namespace qv
