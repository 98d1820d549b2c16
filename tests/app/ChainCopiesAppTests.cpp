// The running instance with a project open in a temporary home: chains that hold online shaders
// survive every copy a person makes of them (duplicate, a saved preset applied from the library,
// the chain preview, shared chain code, pasted text), a value that is not finite does not fail a
// save, and chain items nested to the decoder's bound open, render, save and reopen.

#include "AppInstanceSupport.h"
#include "plugin/AudioUnitModel.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/AddTarget.h"
#include "project/Chain.h"
#include "project/ChainCode.h"
#include "project/ChainPreset.h"
#include "project/ChainPresetFiles.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/SavedChainsManager.h"
#include "project/SharedChainReader.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "render/isf/ISFScene.h"
#include "render/loop/RenderSettings.h"
#include "render/renderer/ChainPreview.h"
#include "render/wrapper/ISFSceneWrapper.h"

#include "../plugin/PluginTestSupport.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::SilentPanel;
using test::firstScene;
using test::renders;
using test::waitUntil;

// Binary mode hands the bytes back unchanged, so a shader file can be compared exactly with its
// source. A file that cannot be opened gives an empty string, which makes a comparison with a real
// source fail instead of throwing.
std::string readText (const fs::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}

// Counts occurrences rather than lines, so two on one line count as two. The search resumes one
// character after each hit, which lets overlapping hits count as well: "aa" in "aaa" gives 2.
std::size_t linesHolding (const std::string& console, const std::string& text)
{
    std::size_t count = 0;
    for (auto at = console.find (text); at != std::string::npos; at = console.find (text, at + 1))
        ++count;
    return count;
}

class AppInstance : public test::SmallInstanceTest<>
{
protected:
    // Opens a copy of the shipped example, whose two tracks each hold an online shader
    // ("Plasma", "Rings"), as the user's own package.
    std::shared_ptr<Project> openExampleCopy() { return open (exampleCopy ("Mine")); }

    // A failure is recorded with EXPECT, because ASSERT cannot be used in a function that returns
    // a value. The function therefore goes on after a refused package and returns whatever project
    // the instance then has, which may be null or the one open before. Callers check the pointer
    // themselves.
    std::shared_ptr<Project> open (const fs::path& package)
    {
        const auto result = instance->openPackage (package);
        EXPECT_TRUE (result) << (result ? "" : result.error().message);
        test::settle();
        return instance->project();
    }



};

//==============================================================================
// Every copy of a chain over an online shader writes the shader's files again and holds the
// same shader.

struct CopyCase
{
    // Becomes the last part of the test's name through the naming lambda at the end of the suite,
    // so it has to be unique among the cases and hold only letters and digits.
    const char* what;
    // Makes the copy of the track's first chain the way a person does, and gives it.
    std::function<std::shared_ptr<Chain> (PluginInstance&, Project&, const std::shared_ptr<Track>&,
                                          const std::shared_ptr<Chain>&)> copy;
    // Whether the copy becomes the track's chain that the main renderer renders.
    bool rendersOnTheTrack;
};

class ChainCopies : public AppInstance, public ::testing::WithParamInterface<CopyCase>
{
};

// The same body runs for each way of copying. The shader folder is emptied between opening the
// project and making the copy, so a shader file found afterwards can only have been written after
// that point, not left over from opening the example.
TEST_P (ChainCopies, HoldTheOnlineShaderAndWriteItsFiles)
{
    const auto project = openExampleCopy();
    ASSERT_NE (project, nullptr);
    const auto track = project->tracks().get().front();
    // Holding the chain and its scene by shared pointer keeps both alive when a case puts another
    // chain in their place, so the comparisons further down still have the original to read.
    const auto original = track->modules().get().front();
    const auto originalScene = firstScene (*original);
    ASSERT_NE (originalScene, nullptr);
    ASSERT_EQ (originalScene->name(), "Plasma");
    // The path is noted before the folder is removed. The copy has to arrive at this same path, so
    // the file name must depend on the shader and not on which chain or scene holds it.
    const auto shaderFile = fs::path (originalScene->filename());
    EXPECT_EQ (shaderFile.parent_path(), shaderFolder());

    // The files are gone (a cleaned folder, another machine): the copy must write them again.
    fs::remove_all (shaderFolder());

    const auto copy = GetParam().copy (*instance, *project, track, original);
    ASSERT_NE (copy, nullptr) << "the chain was not copied";
    // Chains and scenes are compared by pointer here: the copy must own a chain and a scene of its
    // own. A case that takes the last chain of the track after nothing was added would hand back
    // the original and fail on this line.
    EXPECT_NE (copy, original);
    const auto copiedScene = firstScene (*copy);
    ASSERT_NE (copiedScene, nullptr);
    EXPECT_NE (copiedScene, originalScene);
    EXPECT_EQ (copiedScene->name(), "Plasma");
    EXPECT_EQ (toJson (copiedScene->source()), toJson (originalScene->source())) << "the same online shader";
    EXPECT_EQ (fs::path (copiedScene->filename()), shaderFile);
    ASSERT_TRUE (fs::is_regular_file (shaderFile));
    // std::get throws when the source holds another alternative, so this line also requires that
    // the original's source is an online shader response. The file must match its fragment source
    // byte for byte.
    EXPECT_EQ (readText (shaderFile), std::get<ISFShaderResponse> (originalScene->source()).rawFragmentSource());

    // The chain preview keeps its copy on a track of its own, outside the project, so that case
    // stops here. For the others, becoming the active chain and rendering are waited for, since
    // neither has to be done when the copy function returns.
    if (GetParam().rendersOnTheTrack)
    {
        EXPECT_TRUE (waitUntil ([&] { return track->activeModule() == copy; })) << "the copy is the track's chain";
        EXPECT_TRUE (waitUntil ([&] { return renders (copiedScene); })) << "the copy renders its shader";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryCopy, ChainCopies, ::testing::Values (
    CopyCase { "Duplicate",
        [] (PluginInstance&, Project&, const std::shared_ptr<Track>& track, const std::shared_ptr<Chain>& chain) {
            // The new chain is not returned by the call, so it is picked up from the end of the
            // track's list, where a duplicate is expected to land.
            track->duplicateChain (*chain);
            return track->modules().get().back();
        }, true },
    CopyCase { "SavedPresetReloadedAndApplied",
        [] (PluginInstance&, Project& project, const std::shared_ptr<Track>& track, const std::shared_ptr<Chain>& chain) -> std::shared_ptr<Chain> {
            // The preset goes to disk and is read by a library object made afterwards, so the
            // chain that is applied comes from the file and shares nothing in memory with the
            // original.
            ChainPresetFiles::saveChainPreset (ChainPreset (chain, false, std::nullopt, false), std::nullopt);
            SavedChainsManager library;
            library.setIsLayer (false);
            library.loadSavedChains();
            // The temporary home starts without saved chains, so exactly one item is expected. Any
            // other number returns null, which the test reports as a chain that was not copied.
            if (library.items().get().size() != 1)
                return nullptr;
            SavedChainsManager::add (project, *library.items().get().front(),
                                     AddTarget { AddTarget::NewChain { track } });
            return track->modules().get().back();
        }, true },
    CopyCase { "PresetAppliedToTheTrack",
        [] (PluginInstance&, Project&, const std::shared_ptr<Track>& track, const std::shared_ptr<Chain>& chain) {
            track->applyChainPreset (ChainPreset (chain, false, std::nullopt, false));
            // Taken from the front, unlike the cases that add a chain. As the test demands a chain
            // other than the original, the preset must have taken the first place on the track.
            return track->modules().get().front();
        }, true },
    CopyCase { "PresetShownInTheChainPreview",
        [] (PluginInstance& instance, Project&, const std::shared_ptr<Track>&, const std::shared_ptr<Chain>& chain) -> std::shared_ptr<Chain> {
            const auto& preview = *instance.globalState()->chainPreview();
            instance.globalState()->chainPreview()->setPreset (std::make_shared<ChainPreset> (chain, false, std::nullopt, false));
            const auto& chains = preview.trackMain()->modules().get();
            // The preview's track is expected to hold the preset's chain and nothing else; with
            // none or several, null makes the test fail instead of picking one of them.
            return chains.size() == 1 ? chains.front() : nullptr;
        }, false },
    CopyCase { "SharedChainCodeRoundTrip",
        [] (PluginInstance&, Project& project, const std::shared_ptr<Track>& track, const std::shared_ptr<Chain>& chain) -> std::shared_ptr<Chain> {
            const ChainPreset preset (chain, false, std::nullopt, false);
            // The preset travels as one string: JSON, compressed, then base64. The reader gets
            // only that text, so whatever the chain needs to rebuild its shader must be inside it.
            // A failure to encode or to read ends in null.
            const auto code = compressToBase64 (CompressionAlgorithm::lzfse, toJson (preset).dump());
            if (! code.has_value())
                return nullptr;
            const auto read = SharedChainReader::readSharedChain (*code);
            if (read == nullptr)
                return nullptr;
            project.addChainPreset (*read, AddTarget { AddTarget::NewChain { track } }, true);
            return track->modules().get().back();
        }, true },
    CopyCase { "ChainPastedAsText",
        [] (PluginInstance&, Project&, const std::shared_ptr<Track>& track, const std::shared_ptr<Chain>& chain) {
            auto pasted = Chain::fromTransferText (chain->transferText());
            // The text was written from a chain that is still on this track, so the pasted one
            // gets new identifiers before it joins. Doing it after addChain would put it on the
            // track first with what the text gave it.
            pasted->regenerateIdentifiers();
            track->addChain (pasted, true);
            return pasted;
        }, true },
    CopyCase { "ItemPastedAsText",
        [] (PluginInstance&, Project&, const std::shared_ptr<Track>& track, const std::shared_ptr<Chain>& chain) {
            auto item = VideoEffect::fromTransferText (chain->videoEffects().get().front()->transferText());
            item->setId (Uuid::random());
            // A single item cannot stand on a track by itself, so it is wrapped in a new chain.
            // The item gets a fresh id first, because the one it was written from is still in the
            // project.
            auto pasted = std::make_shared<Chain> (Chain::EffectList { item });
            track->addChain (pasted, true);
            return pasted;
        }, true }),
    [] (const ::testing::TestParamInfo<CopyCase>& info) { return std::string (info.param.what); });

TEST_F (AppInstance, AChainKeptInTheAppWideStateComesBackWithItsShaderInTheNextInstance)
{
    const auto project = openExampleCopy();
    ASSERT_NE (project, nullptr);
    const auto chain = project->tracks().get().front()->modules().get().front();
    // No save is called in this test. The preset has to reach the disk by the time the instance is
    // gone, and the shader folder is removed only after that, so the next instance must write the
    // shader file again while it loads.
    instance->globalState()->setSavedPresets ({ chain });
    instance.reset();
    test::settle();
    fs::remove_all (shaderFolder());

    // The next instance reads globalState.json, whose preset holds the online shader.
    ::testing::internal::CaptureStderr();
    // The error stream is captured only around the start, so whatever is printed while the state
    // loads can be shown beside a failed expectation. The capture must be ended before another one
    // may begin.
    instance = std::make_unique<PluginInstance> (panel, hostModel);
    const auto console = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE (instance->globalState()->loadError().has_value()) << console;
    const auto& presets = instance->globalState()->savedPresets().get();
    ASSERT_EQ (presets.size(), 1u);
    const auto scene = firstScene (*presets.front());
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->name(), "Plasma");
    EXPECT_TRUE (fs::is_regular_file (scene->filename()));
    EXPECT_EQ (fs::path (scene->filename()).parent_path(), shaderFolder());
}

//==============================================================================
// A value that is not finite.

TEST_F (AppInstance, AValueThatIsNotFiniteSavesAsItsDefaultAndIsReportedOnce)
{
    const auto project = openExampleCopy();
    ASSERT_NE (project, nullptr);
    const auto track = project->tracks().get().front();
    RenderSize broken (RenderSize::Size::p640x360, RenderSize::AspectRatio::r4x3);
    // JSON has no form for either value, so both would be lost without a replacement. The named
    // size and aspect ratio stay valid; only the two numbers are spoiled, one with NaN and one
    // with infinity, to cover both kinds.
    broken.width = std::numeric_limits<double>::quiet_NaN();
    broken.height = std::numeric_limits<double>::infinity();
    track->setOverrideRenderSize (broken);

    ::testing::internal::CaptureStderr();
    const auto saved = instance->fileManager().saveProject (home / "Mine.qvl");
    const auto console = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE (saved) << saved.error();
    // Two fields are broken but one report is expected: the message appears once and names both
    // fields in the order width, height.
    EXPECT_EQ (linesHolding (console, "Wrote the default in place of a number that is not finite"), 1u) << console;
    EXPECT_NE (console.find ("not finite: width, height"), std::string::npos) << console;

    // The project is closed before the package is opened again, so the size checked below comes
    // from the file and not from the track still held here. It must equal a freshly built 640 x
    // 360 size at 4:3.
    instance->fileManager().closeProject();
    test::settle();
    const auto reopened = open (home / "Mine.qvl");
    ASSERT_NE (reopened, nullptr);
    const auto size = reopened->tracks().get().front()->overrideRenderSize().get();
    EXPECT_EQ (size, RenderSize (RenderSize::Size::p640x360, RenderSize::AspectRatio::r4x3));
    EXPECT_EQ (reopened->tracks().get().size(), 2u) << "nothing else was lost";
}

//==============================================================================
// Chain items nested in each other to the decoder's bound, and one level past it.

// The package's first chain item wrapped in `levels` items, each the only item of the one
// around it, written as a package of its own.
fs::path writeNestedPackage (const fs::path& example, const fs::path& package, int levels)
{
    // Without an overwrite option the copy throws if a file already exists at the target, so each
    // caller passes a package name not yet used in the home.
    fs::copy (example, package, fs::copy_options::recursive);
    auto record = parseJson (readText (package / "project"));
    auto& items = record["tracks"][0]["modules"][0]["video_effects"];
    auto item = items[0];
    // Wraps from the inside out. With levels = 2 the original item goes into a first outer item,
    // and that one into a second; with 0 the package keeps its item as it was. Starting from an
    // encoded default VideoEffect gives each wrapper a complete record. The moved-from item is
    // assigned again at once, so the next round starts from the new wrapper.
    for (int i = 0; i < levels; ++i)
    {
        Json outer = toJson (VideoEffect());
        outer["renderer"] = Json { { "effect", Json { { "_0", std::move (item) } } } };
        item = std::move (outer);
    }
    items[0] = std::move (item);
    std::ofstream (package / "project", std::ios::binary | std::ios::trunc) << record.dump();
    return package;
}

TEST_F (AppInstance, ItemsNestedToTheBoundOpenRenderSaveAndReopen)
{
    const auto example = GlobalState::url (GlobalState::Example::base);
    ASSERT_TRUE (example.has_value());
    // Exactly the bound, so this is the deepest package that must still open. The scene sits in
    // the innermost item, and finding it as "Plasma" shows that no level was cut off while
    // decoding.
    const auto package = writeNestedPackage (*example, home / "Deep.qvl", ISFRenderWrapper::maxNestingDepth);

    const auto project = open (package);
    ASSERT_NE (project, nullptr);
    ASSERT_EQ (project->tracks().get().size(), 2u);
    const auto deepChain = project->tracks().get().front()->modules().get().front();
    const auto scene = firstScene (*deepChain);
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->name(), "Plasma");
    EXPECT_TRUE (waitUntil ([&] { return renders (scene); })) << "the render thread renders every level";

    const auto saved = instance->fileManager().saveProject (package);
    ASSERT_TRUE (saved) << saved.error();
    EXPECT_FALSE (ProjectFileManager::hasUnsavedChanges (*project));
    instance->fileManager().closeProject();
    test::settle();

    const auto reopened = open (package);
    ASSERT_NE (reopened, nullptr);
    const auto reread = reopened->tracks().get().front()->modules().get().front()->videoEffects().get().front();
    int depth = 0;
    // Walks inwards from the outermost item and counts those whose renderer is another effect. The
    // innermost holds the shader and ends the loop uncounted, so the result is the number of
    // wrappers and must equal the levels written before the save.
    for (auto* each = reread.get(); each->renderer().get().kind() == RendererKind::effect;
         each = each->renderer().get().nestedEffect())
        ++depth;
    EXPECT_EQ (depth, ISFRenderWrapper::maxNestingDepth);
}

TEST_F (AppInstance, ItemsNestedPastTheBoundAreRefusedWithOneLineAndTheOpenProjectStays)
{
    const auto project = openExampleCopy();
    ASSERT_NE (project, nullptr);
    const auto example = GlobalState::url (GlobalState::Example::base);
    ASSERT_TRUE (example.has_value());
    const auto package = writeNestedPackage (*example, home / "TooDeep.qvl", ISFRenderWrapper::maxNestingDepth + 1);

    ::testing::internal::CaptureStderr();
    // Called directly rather than through open(), which would record the expected refusal as a
    // failure. The project opened first must then still be the instance's project, compared by
    // pointer.
    const auto result = instance->openPackage (package);
    test::settle();
    const auto console = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE (result);
    // On failure only the length of the output is shown, since the output itself could be very
    // long. The limit of 64 KiB below makes sure that the refusal does not print the nested record
    // or a message for each level.
    EXPECT_EQ (linesHolding (console, "nested more than 256 levels deep"), 1u) << console.size() << " characters printed";
    EXPECT_LT (console.size(), 64u * 1024u);
    EXPECT_EQ (instance->project(), project) << "the open project stays open";
}

} // namespace
} // namespace qv
