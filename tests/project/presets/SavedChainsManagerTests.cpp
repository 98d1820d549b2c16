/*
 * Checks SavedChainsManager, which loads the stored presets, shows either the layer presets or the
 * others, clears published ids, takes the chains out of a project document and makes preview
 * copies. The SavedChainsFolder tests start from a prepared chains folder, where the file dates
 * decide the order of the lists and a load has to come before the lists hold anything. The
 * ProjectDocument tests write a project as JSON and hand its path to a manager built with a reader
 * function, without which it reads no document. The remaining tests compare ChainProject values
 * and look inside a preview item.
 */
#include "PresetTestSupport.h"

#include "platform/coding/Json.h"
#include "platform/files/AtomicFile.h"
#include "project/ChainPresetFiles.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/SavedChainsManager.h"
#include "project/Track.h"
#include "render/passes/ISFFeedback.h"
#include "support/RenderQueue.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::namedChain;

void dateNewestFirst (const std::vector<fs::path>& files)
{
    const auto now = fs::file_time_type::clock::now();
    for (std::size_t i = 0; i < files.size(); ++i)
        fs::last_write_time (files[i], now - std::chrono::minutes (static_cast<int> (i)));
}

// Lists are compared by title because presets decoded from files get fresh ids, which a test
// cannot know beforehand.
std::vector<std::string> titlesOf (const SavedChainsManager::PresetList& presets)
{
    std::vector<std::string> titles;
    for (const auto& preset : presets)
        titles.push_back (preset->title());
    return titles;
}

// A chains folder holding, newest first, a preset saved as a layer, a bare chain (with its own
// feedback on) and a preset saved otherwise, with a file that is neither among them.
struct SavedChainsFolder : ::testing::Test
{
    void SetUp() override
    {
        const auto folder = documents.chains();
        ChainPresetFiles::saveChainPreset (ChainPreset (namedChain ("Layer"), true, std::nullopt, true),
                                           folder / "layer.json");
        auto bare = namedChain ("Bare");
        // Feedback is on in this chain so that a test can show the preset made from its file still
        // has it off.
        bare->setFeedback (true);
        fs::create_directories (folder);
        std::ofstream (folder / "bare.json") << bare->transferText();
        std::ofstream (folder / "junk.json") << "{\"neither\": true}";
        ChainPreset other (namedChain ("Other"), false, std::nullopt, false);
        // This is the id that the withdrawal tests look for; no other preset in the folder carries
        // one.
        other.setPublishedId ("shared-1");
        ChainPresetFiles::saveChainPreset (other, folder / "other.json");
        // Dating comes last because each write above stamps its file with the current time. The
        // junk file sits third, between two presets, so skipping it must not end the load early.
        dateNewestFirst ({ folder / "layer.json", folder / "bare.json", folder / "junk.json", folder / "other.json" });
    }

    // Declared before the manager, so the temporary home is in place when the manager is built and
    // outlives it.
    test::TemporaryDocuments documents;
    SavedChainsManager library;
};

TEST_F (SavedChainsFolder, LoadsEveryPresetNewestFirstAndShowsTheLayerList)
{
    // A new manager starts on the layer list, which the tests below rely on when they do not call
    // setIsLayer().
    EXPECT_TRUE (library.isLayer());
    ::testing::internal::CaptureStderr();
    library.loadSavedChains();
    const auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ (printed.find ("Error"), std::string::npos) << "a skipped file prints nothing: " << printed;

    // Four files give three presets. savedItems() holds them all, while items() holds those whose
    // layer flag matches the list being shown.
    EXPECT_EQ (titlesOf (library.savedItems().get()), (std::vector<std::string> { "Layer", "Bare", "Other" }));
    EXPECT_EQ (titlesOf (library.items().get()), std::vector<std::string> { "Layer" });

    // Switching the list filters the presets already loaded, so items() changes without another
    // load.
    library.setIsLayer (false);
    EXPECT_EQ (titlesOf (library.items().get()), (std::vector<std::string> { "Bare", "Other" }));

    // An older bare chain is a preset with feedback and layer off, tied to its file.
    const auto& bare = library.savedItems().get()[1];
    EXPECT_FALSE (bare->isFeedback().get());
    EXPECT_FALSE (bare->isLayer());
    EXPECT_EQ (bare->localURL(), documents.chains() / "bare.json");
    EXPECT_EQ (library.savedItems().get()[0]->localURL(), documents.chains() / "layer.json");
}

TEST_F (SavedChainsFolder, EachLoadReplacesBothLists)
{
    library.loadSavedChains();
    // This is a copy of the list, so the old presets stay alive through the next load. Their
    // addresses cannot be reused, which keeps the pointer comparison at the end meaningful.
    const auto first = library.savedItems().get();
    fs::remove (documents.chains() / "layer.json");
    library.loadSavedChains();
    EXPECT_EQ (titlesOf (library.savedItems().get()), (std::vector<std::string> { "Bare", "Other" }));
    // The layer list is still the one shown, and its only preset has just been removed.
    EXPECT_TRUE (library.items().get().empty());
    // With the layer preset gone, Bare moves from index 1 to index 0, so these two entries stand
    // for the same file before and after the reload.
    EXPECT_NE (library.savedItems().get()[0], first[1]) << "presets are read anew";
}

TEST_F (SavedChainsFolder, WithdrawingASharedCopyClearsTheIdInTheFile)
{
    // The id is looked up among the shown presets only, so the list that contains Other has to be
    // selected first.
    library.setIsLayer (false);
    library.loadSavedChains();
    library.updatePublishedId ("shared-1");

    const auto record = parseJson (readWholeFile (documents.chains() / "other.json"));
    EXPECT_FALSE (record.contains ("published_id"));
    // The rewritten file is now the newest.
    EXPECT_EQ (titlesOf (library.items().get()), (std::vector<std::string> { "Other", "Bare" }));
    EXPECT_FALSE (library.items().get()[0]->publishedId().get().has_value());
}

TEST_F (SavedChainsFolder, AnIdOnlyAHiddenPresetCarriesChangesNothing)
{
    // "Other" is not in the layer list that is shown.
    library.loadSavedChains();
    // The lists hold shared pointers, so the equality below compares addresses. Even a reload of
    // unchanged files would give new objects and fail it.
    const auto before = library.savedItems().get();
    const auto file = readWholeFile (documents.chains() / "other.json");

    library.updatePublishedId ("shared-1");
    library.updatePublishedId ("no-such-id");

    EXPECT_EQ (library.savedItems().get(), before) << "no reload";
    EXPECT_EQ (before[2]->publishedId().get(), std::optional<std::string> ("shared-1"));
    EXPECT_EQ (readWholeFile (documents.chains() / "other.json"), file);
}

//==============================================================================
std::shared_ptr<Project> readProjectJson (const fs::path& path)
{
    // Turns an exception from reading, parsing or decoding into a null project, which the manager
    // answers with an empty result.
    try
    {
        auto project = std::make_shared<Project>();
        JsonCoder<Project>::decodeInto (*project, parseJson (readWholeFile (path)), CodingPath());
        return project;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

// Writes a small project to disk and reads its chains back through a manager that uses
// readProjectJson.
struct ProjectDocument : ::testing::Test
{
    // Two tracks: the first with two chains and its feedback amount up, the second with one
    // chain and no feedback.
    fs::path write (std::optional<ProjectSaveData> info)
    {
        auto first = Track::make (Track::ChainList { namedChain ("A"), namedChain ("B") }, true);
        // An amount above zero is what makes the presets of this track read as having feedback.
        // The second track is left as made.
        first->feedback().dryWet().setValueFromControl (0.4f);
        auto second = Track::make (Track::ChainList { namedChain ("C") }, true);
        auto project = Project::make();
        project->setTracks ({ first, second });
        project->setSaveInfo (std::move (info));
        test::settle();

        const auto path = folder.path / "project.json";
        writeFileAtomically (path, toJson (*project).dump());
        return path;
    }

    qv::testing::TemporaryFolder folder;
    SavedChainsManager library { readProjectJson };
};

TEST_F (ProjectDocument, OffersEveryChainInTrackOrderWithTheTracksFeedback)
{
    const auto path = write (std::nullopt);
    const auto chains = library.loadProjectChains (path);
    ASSERT_TRUE (chains.has_value());
    // Without save information there is no title to use, so the name falls back to "Project".
    EXPECT_EQ (chains->name, "Project");
    EXPECT_EQ (titlesOf (chains->chains), (std::vector<std::string> { "A", "B", "C" }));
    // A and B both come from the track with its amount at 0.4, and C from the track without
    // feedback, which gives on, on, off. The flag follows the track, not the chain.
    EXPECT_TRUE (chains->chains[0]->isFeedback().get());
    EXPECT_TRUE (chains->chains[1]->isFeedback().get());
    EXPECT_FALSE (chains->chains[2]->isFeedback().get());
    for (const auto& preset : chains->chains)
    {
        EXPECT_FALSE (preset->isLayer());
        EXPECT_FALSE (preset->localURL().has_value());
        // These presets are built around the decoded chains, so they carry the chain ids, and they
        // have no file of their own to point to.
        EXPECT_EQ (preset->id(), preset->chain()->id());
    }

    // Fresh ids each time, so two loads of one document differ.
    EXPECT_FALSE (*library.loadProjectChains (path) == *chains);
    test::settle();
}

TEST_F (ProjectDocument, IsNamedAfterItsSaveInformation)
{
    const auto chains = library.loadProjectChains (write (ProjectSaveData { "Live Set", "file:///x", "/x" }));
    ASSERT_TRUE (chains.has_value());
    EXPECT_EQ (chains->name, "Live Set");
    test::settle();
}

TEST_F (ProjectDocument, ADocumentThatCannotBeReadGivesNone)
{
    EXPECT_FALSE (library.loadProjectChains (folder.path / "missing.json").has_value());
    std::ofstream (folder.path / "bad.json") << "{ no";
    EXPECT_FALSE (library.loadProjectChains (folder.path / "bad.json").has_value());
    // The document written here is valid, so the empty result can only come from the manager
    // having no reader.
    EXPECT_FALSE (SavedChainsManager().loadProjectChains (write (std::nullopt)).has_value())
        << "without a reader no document is read";
    test::settle();
}

//==============================================================================
TEST (ChainProject, EqualityComparesIdNameAndThePresetsOneByOne)
{
    const auto a = std::make_shared<ChainPreset> (namedChain ("A"), false, std::nullopt, false);
    const auto b = std::make_shared<ChainPreset> (namedChain ("B"), false, std::nullopt, false);
    const ChainProject base { Uuid::random(), "Set", { a, b } };

    EXPECT_TRUE (base == (ChainProject { base.id, "Set", { a, b } }));
    EXPECT_EQ (base.hashValue(), (ChainProject { base.id, "Set", { a, b } }).hashValue());

    // Each entry differs from the base in one respect: id, name, order or number of presets. The
    // last one, { a }, matches the start of { a, b }, so a comparison that stopped at the end of
    // the shorter list would wrongly call them equal.
    const ChainProject different[] {
        { Uuid::random(), "Set", { a, b } },
        { base.id, "Other", { a, b } },
        { base.id, "Set", { b, a } },
        { base.id, "Set", { a } },
    };
    for (const auto& other : different)
        EXPECT_FALSE (other == base);
}

TEST (SavedChainsPreview, PreviewsACopyOfTheChainAimedAtTheTarget)
{
    const ChainPreset preset (namedChain ("Shown", 2), false, std::nullopt, false);
    const auto target = Uuid::random();
    const auto item = SavedChainsManager::previewItem (preset, target);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->targetId(), std::optional (target));
    // The wrapper is a variant, and this gives null if it holds something other than a chain.
    const auto* copy = std::get_if<std::shared_ptr<Chain>> (&item->wrapper());
    ASSERT_NE (copy, nullptr);
    // A different id with the same number of effects shows that the preview works on a copy and
    // leaves the chain of the preset alone.
    EXPECT_NE ((*copy)->id(), preset.chain()->id());
    EXPECT_EQ ((*copy)->videoEffects().get().size(), 2u);

    // A chain that cannot be copied previews nothing.
    const ChainPreset broken (test::namedChain ("Broken") , false, std::nullopt, false);
    // The preset is const, but the chain it points to can still be edited. An empty effect pointer
    // makes the copy fail, and the preview then has to be null, not a partial chain.
    broken.chain()->setVideoEffects ({ nullptr });
    EXPECT_EQ (SavedChainsManager::previewItem (broken, target), nullptr);
}

} // namespace
} // namespace qv
