/*
 * Checks what Project::addChainPreset does with a saved chain for each kind of AddTarget: which
 * list receives the items, where the preset's separate locked items go, and whether the pane
 * closes. A fixture connects a project to a recording UI state and builds a preset whose items
 * carry different blend modes. The tests add the preset, then compare the result with the
 * originals through expectCopies, since the project must insert copies and leave the preset alone.
 * The last two tests make copying fail by blocking the shader folder in a temporary home.
 */
#include "ProjectTestSupport.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include "platform/files/AtomicFile.h"

#include "project/ChainPreset.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "render/wrapper/ISFShaderResponse.h"
#include "render/wrapper/ShaderFileWriter.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>

namespace qv {
namespace {

using test::RecordingAppState;

// The blend mode serves as a marker: it lets expectCopies tell which original a copy came from and
// in which order.
std::shared_ptr<VideoEffect> itemWithMode (BlendMode mode)
{
    auto item = test::shaderItem();
    item->mixer().setBlendMode (mode);
    return item;
}

// An item over an online shader, whose record reads back only where its files can be written
// again: not in a home whose shader folder is blocked (see PresetFixture::blockShaderFolder).
std::shared_ptr<VideoEffect> onlineShaderItem()
{
    struct AnyPathWriter final : ShaderFileWriter
    {
        // Writes nothing and reports a fixed path, so the item can be built without touching the
        // disk.
        std::optional<std::filesystem::path> writeShaderFiles (const ISFShaderResponse&, bool) const override
        {
            return std::filesystem::path ("online-shader.fs");
        }
    };
    auto shader = fromJson<ISFShaderResponse> (Json::parse (R"({ "id": "0123456789", "title": "Online",
        "rawFragmentSource": "void main() { gl_FragColor = vec4(1.0); }", "rawVertexSource": "" })"));
    return std::make_shared<VideoEffect> (ISFRenderWrapper::isf (std::make_shared<ISFSceneWrapper> (shader, AnyPathWriter())));
}

// A connected project with one track of one chain "Mine" holding one item, and a preset "Saved"
// of three items (add, diff, hue) with one locked item (subtract).
class PresetFixture : public ::testing::Test
{
protected:
    PresetFixture()
    {
        chain->setName ("Mine");
        project->setTracks ({ track });
        project->connect (ui, nullptr);
        // Clearing stops the autosave timer that connect started but also empties the track list,
        // which is why the track is set again afterwards.
        project->clear();
        project->setTracks ({ track });
        test::settle();

        auto presetChain = std::make_shared<Chain> (Chain::EffectList {
            itemWithMode (BlendMode::add), itemWithMode (BlendMode::diff), itemWithMode (BlendMode::hue) });
        presetChain->setName ("Saved");
        preset = std::make_shared<ChainPreset> (presetChain, false, std::nullopt, false);
        preset->setLockedEffects ({ itemWithMode (BlendMode::subtract) });
    }

    // This body runs before the members are destroyed, so outstanding work settles while the
    // project and the temporary home still exist.
    ~PresetFixture() override { test::settle(); }

    // A file where the user's shader folder belongs, like a disk that takes no more: copies of
    // items over online shaders cannot be read back.
    void blockShaderFolder() const
    {
        // The parent folder must exist before a file can be put in it; the file then occupies the
        // name where a folder is needed.
        std::filesystem::create_directories (home.tree());
        writeFileAtomically (home.tree() / "shaders", "not a folder");
    }

    // Declared before the project, so it is set up first and destroyed last.
    testing::TemporaryHome home;

    // The items are new objects with new ids and the preset's settings, in order.
    static void expectCopies (const Chain::EffectList& copies, const Chain::EffectList& originals)
    {
        // A failed assertion leaves only this helper, not the calling test, and it keeps the loop
        // from indexing past the shorter list.
        ASSERT_EQ (copies.size(), originals.size());
        for (std::size_t i = 0; i < copies.size(); ++i)
        {
            EXPECT_NE (copies[i], originals[i]);
            EXPECT_NE (copies[i]->id(), originals[i]->id());
            EXPECT_EQ (copies[i]->mixer().blendMode(), originals[i]->mixer().blendMode());
            EXPECT_EQ (copies[i]->renderer().get().name(), originals[i]->renderer().get().name());
        }
    }

    // count must not exceed the list's size, or the start lies before begin(). With four items and
    // a count of three, it returns those at indexes 1 to 3.
    Chain::EffectList lastOf (const Chain::EffectList& list, std::size_t count)
    {
        return Chain::EffectList (list.end() - static_cast<std::ptrdiff_t> (count), list.end());
    }

    std::shared_ptr<Project> project = Project::make();
    // The project refers to the UI state weakly, so the fixture has to own it.
    std::shared_ptr<RecordingAppState> ui = std::make_shared<RecordingAppState>();
    std::shared_ptr<Chain> chain = std::make_shared<Chain> (Chain::EffectList { test::shaderItem() });
    std::shared_ptr<Track> track = Track::make (Track::ChainList { chain }, false);
    std::shared_ptr<ChainPreset> preset;
};

TEST_F (PresetFixture, IntoAChainTheItemsAndLockedItemsAreAppendedAsCopiesAndTheNameStays)
{
    project->addChainPreset (*preset, AddTarget { AddTarget::Add { chain } }, true);

    // One item was there already and the preset brings three; the locked item is not in this list
    // but in the chain's post feedback.
    ASSERT_EQ (chain->videoEffects().get().size(), 4u);
    expectCopies (lastOf (chain->videoEffects().get(), 3), preset->chain()->videoEffects().get());
    expectCopies (chain->postFeedback().get(), preset->lockedEffects());
    EXPECT_EQ (chain->name().get(), "Mine");
    EXPECT_EQ (ui->paneClosings, 1);
    EXPECT_EQ (preset->chain()->videoEffects().get().size(), 3u) << "the preset is left as it was";
}

TEST_F (PresetFixture, AsPostOrPreEffectsOnlyTheChainsItemsAreAdded)
{
    for (const bool post : { true, false })
    {
        SCOPED_TRACE (post ? "post" : "pre");
        project->addChainPreset (*preset, post ? AddTarget { AddTarget::AddPost { track } } : AddTarget { AddTarget::AddPre { track } }, true);
        const auto& effects = post ? track->lockedEffects().get() : track->lockedPreEffects().get();
        // The preset's locked subtract item has no place in these lists: exactly the three chain
        // items are expected.
        expectCopies (effects, preset->chain()->videoEffects().get());
        EXPECT_TRUE ((post ? track->isPostFXEnabled() : track->isPreFXEnabled()).isOn());
    }
    EXPECT_EQ (ui->paneClosings, 2);
    EXPECT_EQ (track->modules().get().size(), 1u);
}

TEST_F (PresetFixture, IntoAVideoLayersClipListNothingIsInsertedAndThePaneCloses)
{
    project->setTracks ({ track });
    project->addChainPreset (*preset, AddTarget { AddTarget::VideoSource { nullptr, Uuid::random(), chain } }, true);
    EXPECT_EQ (chain->videoEffects().get().size(), 1u);
    EXPECT_TRUE (chain->postFeedback().get().empty());
    EXPECT_TRUE (track->lockedEffects().get().empty());
    EXPECT_EQ (track->modules().get().size(), 1u);
    EXPECT_EQ (project->tracks().get().size(), 1u);
    EXPECT_EQ (ui->paneClosings, 1);
}

TEST_F (PresetFixture, AddedTwiceAsNewChainsItGivesTwoSelectedCopiesAndTheLockedItemsGoToThePostEffects)
{
    project->addChainPreset (*preset, AddTarget { AddTarget::NewChain { track } }, true);
    test::settle();
    project->addChainPreset (*preset, AddTarget { AddTarget::NewChain { track } }, true);
    test::settle();

    const auto& chains = track->modules().get();
    ASSERT_EQ (chains.size(), 3u);
    // Four distinct ids out of three chains and the preset's own chain show that each add makes a
    // new id.
    const std::set<Uuid> ids { chains[0]->id(), chains[1]->id(), chains[2]->id(), preset->chain()->id() };
    EXPECT_EQ (ids.size(), 4u);
    for (std::size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ (chains[i]->name().get(), "Saved");
        expectCopies (chains[i]->videoEffects().get(), preset->chain()->videoEffects().get());
    }
    EXPECT_EQ (track->selectedChain(), chains[2]);
    // Each add contributes the one locked item, so two adds give two separate objects.
    ASSERT_EQ (track->lockedEffects().get().size(), 2u);
    EXPECT_NE (track->lockedEffects().get()[0], track->lockedEffects().get()[1]);
    expectCopies (lastOf (track->lockedEffects().get(), 1), preset->lockedEffects());
    EXPECT_TRUE (track->isPostFXEnabled().isOn());
}

TEST_F (PresetFixture, AsANewTrackItIsNamedAfterTheChainHoldsACopyAndBecomesCurrent)
{
    for (const bool blackOut : { true, false })
    {
        SCOPED_TRACE (blackOut);
        const auto before = project->tracks().get().size();
        // The last argument decides the black-out of the new track's mixer, so both values are
        // tried.
        project->addChainPreset (*preset, AddTarget { AddTarget::NewTrack {} }, blackOut);

        ASSERT_EQ (project->tracks().get().size(), before + 1);
        const auto& added = project->tracks().get().back();
        EXPECT_EQ (added->name().get(), "Saved");
        ASSERT_EQ (added->modules().get().size(), 1u);
        EXPECT_NE (added->modules().get()[0]->id(), preset->chain()->id());
        expectCopies (added->modules().get()[0]->videoEffects().get(), preset->chain()->videoEffects().get());
        expectCopies (added->lockedEffects().get(), preset->lockedEffects());
        EXPECT_TRUE (added->isPostFXEnabled().isOn());
        EXPECT_EQ (added->mixer().blackOut().isOn(), blackOut);
        EXPECT_EQ (ui->currentTrack, added);
    }
}

TEST_F (PresetFixture, AChainThatCannotBeCopiedChangesNothingAndKeepsThePaneOpen)
{
    preset->chain()->setVideoEffects ({ onlineShaderItem() });
    // Blocked only after the item exists; the copies then fail when the record is read back. Both
    // calls must give up before changing anything, so the pane stays open.
    blockShaderFolder();
    project->addChainPreset (*preset, AddTarget { AddTarget::NewTrack {} }, true);
    project->addChainPreset (*preset, AddTarget { AddTarget::Add { chain } }, true);

    EXPECT_EQ (project->tracks().get().size(), 1u);
    EXPECT_EQ (chain->videoEffects().get().size(), 1u);
    EXPECT_EQ (ui->paneClosings, 0);
}

TEST_F (PresetFixture, ALockedItemThatCannotBeCopiedIsLeftOutAndTheOthersAreAdded)
{
    auto good = itemWithMode (BlendMode::top);
    // The item that fails comes first, so the list is right only if the copying goes on after it.
    preset->setLockedEffects ({ onlineShaderItem(), good });
    blockShaderFolder();
    project->addChainPreset (*preset, AddTarget { AddTarget::Add { chain } }, true);

    expectCopies (chain->postFeedback().get(), { good });
    EXPECT_EQ (chain->videoEffects().get().size(), 4u);
}

} // namespace
} // namespace qv
