/*
 * Links the media player to a row of controls, with position as the value between them. Player
 * progress flows into position through synchroniseProgress, while a drag writes position through
 * the slider's binding and reaches the player only on release, as a seek. The dragging flag keeps
 * the two directions apart. Button looks are never tracked here: refresh reads them back from the
 * player after each change.
 */
#include "ui/audio/MediaPlayerControlView.h"

#include "audio/MediaPlayer.h"
#include "platform/Console.h"
#include "plugin/state/GlobalState.h"
#include "project/AudioFileImport.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qv {

namespace {

constexpr int spacing = 6;

// The icon shows what a click will do, not the present state.
ButtonLabel playLabel (bool playing)
{
    return { {}, playing ? "stop.fill" : "play.fill" };
}

} // namespace

// The initialisers depend on member order: project is moved into owner, so player is taken from
// owner, which must be declared before it. The slider's binding reads position, which is therefore
// declared before the slider.
MediaPlayerControlView::MediaPlayerControlView (std::shared_ptr<Project> project, FilePanel& panel,
                                                std::shared_ptr<GlobalState> globalState, bool showAudioSelector,
                                                const ControlEnvironment& environment)
    : owner (std::move (project)),
      player (owner->mediaPlayer()),
      filePanel (panel),
      global (std::move (globalState)),
      slider (player.currentAudioTimestamp().get(),
              Binding<float> { [this] { return position.get(); },
                               [this] (float next) { position.set (next); },
                               [this] (std::function<void()> slot)
                               { return position.subscribe ([slot = std::move (slot)] (const float&) { slot(); }); } },
              false, environment, true, [this] (FloatSliderView::Action action) { positionAction (action); }),
      play (playLabel (false), ButtonIconStyle {}, [this] { playOrStopClicked(); })
{
    // Without the selector, open stays null, which refresh and resized both check.
    if (showAudioSelector)
    {
        open = std::make_unique<StyledButton> (ButtonLabel { "Open...", {} }, ButtonIconStyle {}, [this] { openClicked(); });
        addAndMakeVisible (*open);
    }
    addAndMakeVisible (slider);
    addAndMakeVisible (play);

    // These callbacks capture a bare this, so the subscriptions must not outlive the view. They
    // are declared after the slider and the buttons, and so are destroyed before them.
    progressWatch = player.currentAudioProgress().subscribe ([this] (const float&) { synchroniseProgress(); });
    timestampWatch = player.currentAudioTimestamp().subscribe ([this] (const std::string& text) { slider.setText (text); });
    clipWatch = player.audioClip().subscribe ([this] (const auto&) { refresh(); });
    playerWatch = player.subscribe ([this] { refresh(); });

    // On showing: where the clip is, and the time stamp kept current.
    synchroniseProgress();
    player.startProgressTimer();
    refresh();
    setSize (maximumWidth, slider.getHeight());
}

MediaPlayerControlView::~MediaPlayerControlView()
{
    // Cleared first, so that a refresh still waiting in the message queue finds null instead of a
    // view being torn down.
    masterReference.clear();
}

void MediaPlayerControlView::synchroniseProgress()
{
    // During a drag, player progress would pull the knob out of the person's hand. At a playback
    // time of 0 the slider stays where it is.
    if (! dragging && player.currentPlaybackTime() > 0.0)
        position.setIfChanged (player.currentAudioProgress().get());
}

void MediaPlayerControlView::refresh()
{
    const bool playing = player.isPlaying();
    if (open != nullptr)
        open->setStyle (ButtonIconStyle { player.audioClip().get() == nullptr, false, false, false });
    play.setLabel (playLabel (playing));
    play.setStyle (ButtonIconStyle { playing, false, false, false });
}

void MediaPlayerControlView::openClicked()
{
    player.pause();
    // The panel answers later: the completion holds the project and the state weakly, as the bar
    // may be gone by then.
    ProjectFileManager::presentOpenPanel (
        filePanel, { FileContentType::audio },
        [project = std::weak_ptr<Project> (owner), state = global] (const std::filesystem::path& chosen)
        {
            // The local shared pointer keeps the project, and with it the player, alive during the
            // call. The state is looked up separately and is saved even if the project has gone.
            if (const auto shown = project.lock())
                copyAudioFile (shown->mediaPlayer(), chosen);
            if (const auto saved = state.lock())
                saved->save();
        });
}

void MediaPlayerControlView::playOrStopClicked()
{
    if (player.isPlaying())
    {
        player.pause();
        refresh();
        return;
    }
    player.playAudioClip();
    player.startProgressTimer();
    player.updateTimestamp();
    // The icon follows once the player has started.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<MediaPlayerControlView> (this)] {
        // The view may have closed before this message runs; the weak reference is then null.
        if (auto* view = weak.get())
            view->refresh();
    });
}

void MediaPlayerControlView::positionAction (FloatSliderView::Action action)
{
    switch (action)
    {
        case FloatSliderView::Action::started:
            dragging = true;
            break;
        case FloatSliderView::Action::changed:
            // Nothing to do: the binding has already stored the new position, and the player is
            // not moved until release.
            break;
        case FloatSliderView::Action::ended:
            consoleLine ("[END] Seek to " + std::to_string (position.get()));
            // The position is a fraction of the clip: 0.25 of a 200 s clip seeks to 50 s. Without
            // a known total there is no seek, but the drag still ends.
            if (const auto total = player.currentTotalAudioTime().get())
                player.seek (*total * static_cast<double> (position.get()));
            // Released only after the seek, so progress reported while seeking cannot move the
            // slider back to the old place.
            dragging = false;
            break;
    }
}

void MediaPlayerControlView::resized()
{
    auto area = getLocalBounds();
    if (open != nullptr)
    {
        // The buttons take their ideal widths from the two ends and the slider gets the rest. In a
        // 300 wide row with buttons of 70 and 24, it is left 300 - 70 - 6 - 24 - 6 = 194.
        const auto width = open->getIdealWidth();
        open->setBounds (area.removeFromLeft (width).withSizeKeepingCentre (width, std::min (area.getHeight(), open->getIdealHeight())));
        area.removeFromLeft (spacing);
    }
    const auto playWidth = play.getIdealWidth();
    play.setBounds (area.removeFromRight (playWidth).withSizeKeepingCentre (playWidth, std::min (area.getHeight(), play.getIdealHeight())));
    area.removeFromRight (spacing);
    slider.setBounds (area);
}

} // namespace qv
