/*
 * Checks the bottom panel, which shows an editor for the current track or a plain strip when it
 * has none. The tests change the shared AppState and expect the panel to react within the call,
 * without running messages. An editor appears only when both a factory and a current track are
 * set. Sizes flow both ways: the panel gives the editor its width, and the editor's height decides
 * that of the panel.
 */
#include "plugin/appstate/AppState.h"
#include "project/Track.h"
#include "ui/controls/Theme.h"
#include "ui/panels/ProjectBottomView.h"

#include "project/project/ProjectTestSupport.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// An editor that remembers its track.
class FakeEditor final : public juce::Component
{
public:
    // The width of 300 is expected to be replaced by the panel's, while the height of 120 is kept
    // and shapes the panel.
    explicit FakeEditor (std::shared_ptr<Track> editedTrack) : track (std::move (editedTrack)) { setSize (300, 120); }
    std::shared_ptr<Track> track;
};

class BottomPanel : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the panel can already be asked for its
    // height.
    BottomPanel() { panel.setSize (800, panel.preferredHeight()); }

    // Kept out of the constructor so that a test can also look at the panel without a factory.
    void hostEditors()
    {
        panel.setEditorFactory ([this] (const std::shared_ptr<Track>& track)
        {
            ++made;
            return std::make_unique<FakeEditor> (track);
        });
    }

    // Gives null both when there is no editor and when it is of another type.
    FakeEditor* editor() { return dynamic_cast<FakeEditor*> (panel.editor()); }

    // Must stay above the panel, whose initialiser takes it.
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::vector<std::shared_ptr<Track>> tracks = test::plainTracks (2);
    ProjectBottomView panel { appState };
    int made = 0;
};

TEST_F (BottomPanel, WithoutACurrentTrackOrAFactoryItIsThe140PointStripBelow8OfSpace)
{
    EXPECT_EQ (panel.editor(), nullptr);
    EXPECT_EQ (panel.preferredHeight(), ProjectBottomView::emptyHeight + ProjectBottomView::padding);
    // 140 for the strip and 8 above it.
    EXPECT_EQ (panel.getHeight(), 148);
    const auto image = testing::paintComponent (panel);
    EXPECT_EQ (image.getPixelAt (400, 3).getAlpha(), 0) << "the space above is clear";
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (400, 80), Theme::named (NamedColour::bgSecondary)));
    // The strip reaches the bottom row and runs close to the left edge, so the padding is only
    // above it.
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (5, 147), Theme::named (NamedColour::bgSecondary)));

    // A current track with no factory yet keeps the strip; full screen does not touch it.
    appState->setCurrentTrack (tracks[0]);
    appState->setFullscreen (true);
    EXPECT_EQ (panel.editor(), nullptr);
    EXPECT_EQ (panel.getHeight(), 148);
}

TEST_F (BottomPanel, HostsTheCurrentTracksEditorAtItsHeightAndSwapsItWithTheTrack)
{
    hostEditors();
    EXPECT_EQ (made, 0) << "no current track, no editor";
    appState->setCurrentTrack (tracks[0]);
    ASSERT_NE (editor(), nullptr);
    EXPECT_EQ (editor()->track, tracks[0]);
    EXPECT_EQ (panel.getHeight(), 120 + 2 * ProjectBottomView::padding);
    // The width is 800 less 8 on each side, so 784. The height stays the editor's own 120, which
    // makes the panel 136 high.
    EXPECT_EQ (editor()->getBounds(), juce::Rectangle<int> (8, 8, 784, 120)) << "as wide as offered, 8 in";

    appState->setCurrentTrack (tracks[1]);
    ASSERT_NE (editor(), nullptr);
    EXPECT_EQ (editor()->track, tracks[1]);
    EXPECT_EQ (made, 2);
    appState->setCurrentTrack (tracks[1]);
    EXPECT_EQ (made, 2) << "the same track keeps its editor";

    // The editor asks for another height: the panel follows.
    editor()->setSize (editor()->getWidth(), 90);
    EXPECT_EQ (panel.getHeight(), 90 + 2 * ProjectBottomView::padding);

    appState->setCurrentTrack (nullptr);
    EXPECT_EQ (panel.editor(), nullptr);
    EXPECT_EQ (panel.getHeight(), 148);
}

TEST_F (BottomPanel, FullScreenFadesTheEditorInItsPlace)
{
    hostEditors();
    appState->setCurrentTrack (tracks[0]);
    // Taken before the fade, since hiding must change only the opacity and leave the layout as it
    // was.
    const auto place = editor()->getBounds();
    appState->setFullscreen (true);
    EXPECT_EQ (editor()->getAlpha(), 0.0f);
    EXPECT_EQ (editor()->getBounds(), place);
    appState->setFullscreen (false);
    EXPECT_EQ (editor()->getAlpha(), 1.0f);
}

} // namespace
} // namespace qv
