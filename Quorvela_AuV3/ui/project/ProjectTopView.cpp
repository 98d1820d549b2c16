/*
 * Lays out a bar of project controls and keeps it in step with the project, the UI state and the
 * global state. The constructor fills two button lists, hands the given actions to the buttons and
 * observes the states; a change leads to update, which sets styles, images and visibility and then
 * runs the layout. The order in which buttons join the lists is their order on screen. A transport
 * bar can be set later and follows its player's audio source by a subscription of its own.
 */
#include "ui/project/ProjectTopView.h"

#include "audio/MediaPlayer.h"
#include "plugin/appstate/AppState.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "ui/audio/MediaPlayerControlView.h"
#include "ui/control/LinkBPMView.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/panels/ModSourceView.h"

#include <algorithm>

namespace qv {

namespace {

// The symbol buttons, with the name each answers to (its tooltip and button text).
struct SymbolButton
{
    const char* image;
    const char* title;
};

constexpr SymbolButton closeSymbol { "chevron.left", "Close" };
constexpr SymbolButton settingsSymbol { "gearshape", "Settings" };
constexpr SymbolButton audioSymbol { "music.note", "Audio" };
constexpr SymbolButton fullscreenSymbol { "arrow.up.left.and.arrow.down.right", "Full Screen" };
constexpr SymbolButton trackManagerSymbol { "list.bullet.rectangle", "Track Manager" };
constexpr const char* trackManagerOpenImage = "list.bullet.rectangle.fill";
// The project's name takes its text's width, up to this.
constexpr int maximumNameWidth = 200;
constexpr SymbolButton externalSymbol { "macwindow.on.rectangle", "External Screen" };

// The text doubles as an identity: update finds the track manager button by it.
void nameButton (StyledButton& button, const char* title)
{
    button.setButtonText (title);
    button.setTooltip (title);
}

bool showsTrackManager (const AppState& state)
{
    const auto& pane = state.rightPane().get();
    return pane.has_value() && std::holds_alternative<AppState::RightPane::ManageTracks> (pane->pane);
}

} // namespace

ProjectTopView::ProjectTopView (std::shared_ptr<Project> shown, std::shared_ptr<AppState> state,
                                std::shared_ptr<GlobalState> global, const ControlEnvironment& environment, Actions actions)
    : project (std::move (shown)),
      appState (std::move (state)),
      globalState (std::move (global))
{
    const auto text = Theme::named (NamedColour::foreground);
    // A null left puts the button in the right group.
    const auto addSymbol = [this] (SymbolButton symbol, std::function<void()> action, std::vector<std::unique_ptr<StyledButton>>* left)
    {
        auto button = std::make_unique<ButtonImage> (symbol.image, ButtonIconStyle {}, std::move (action));
        nameButton (*button, symbol.title);
        button->setSize (button->getIdealWidth(), button->getIdealHeight());
        addAndMakeVisible (*button);
        if (left != nullptr)
            left->push_back (std::move (button));
        else
            rightButtons.push_back (std::move (button));
    };
    const auto addText = [this] (const char* label, std::function<void()> action, ButtonStyle style)
    {
        auto button = std::make_unique<StyledButton> (ButtonLabel { label, {} }, std::move (style), std::move (action));
        button->setSize (button->getIdealWidth(), button->getIdealHeight());
        addAndMakeVisible (*button);
        leftButtons.push_back (std::move (button));
        // The raw pointer stays good as the list grows, since the vector moves the unique_ptrs and
        // not the buttons. recordButton relies on this.
        return leftButtons.back().get();
    };

    addSymbol (closeSymbol, std::move (actions.close), &leftButtons);
    addSymbol (settingsSymbol, std::move (actions.settings), &leftButtons);
    addText ("Save", std::move (actions.save), ButtonIconStyle {});
    addText ("Duplicate...", std::move (actions.duplicate), ButtonIconStyle {});
    addText ("New", std::move (actions.newProject), ButtonIconStyle {});
    addText ("Open...", std::move (actions.open), ButtonIconStyle {});
    recordButton = addText ("Record", std::move (actions.record), ButtonBaseStyle { Theme::accent(), false });

    macros = std::make_unique<ModSourceView> (project, globalState->linkKit(), environment);
    // Added hidden; update shows it once the project has tracks.
    addChildComponent (*macros);
    name.setColour (juce::Label::textColourId, text);
    name.setFont (Theme::font (TextStyle::subheadline, true));
    name.setJustificationType (juce::Justification::centredLeft);
    name.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (name);

    // This button only opens the audio configuration, while the next two toggle what they control.
    addSymbol (audioSymbol, [this]
    {
        appState->setAudioConfigOpen (true);
    }, nullptr);
    addSymbol (fullscreenSymbol, [this] { appState->setFullscreen (! appState->isFullscreen().get()); }, nullptr);
    addSymbol (trackManagerSymbol, [this] { toggleTrackManager(); }, nullptr);
    addSymbol (externalSymbol, std::move (actions.externalScreen), nullptr);

    observer.observe (project->mediaPlayer().audioSource(), [this] { update(); });
    observer.observe (project->tracks(), [this] { update(); });
    observer.observe (appState->rightPane(), [this] { update(); });
    observer.observe (appState->isFullscreen(), [this] { update(); });
    observer.observe (globalState->skipDefaultRender, [this] { update(); });
    update();
}

ProjectTopView::~ProjectTopView() = default;

// With another pane open, the track manager takes its place.
void ProjectTopView::toggleTrackManager()
{
    if (showsTrackManager (*appState))
        appState->setRightPane (std::nullopt);
    else
        appState->setRightPane (AppState::RightPane::manageTracks());
}

void ProjectTopView::update()
{
    const bool hasSource = project->mediaPlayer().audioSource().get().has_value();
    if (auto* audio = symbolButton (audioSymbol.image))
        audio->setStyle (ButtonIconStyle { hasSource, false, false, false });

    const bool renders = ! globalState->skipDefaultRender.get();
    if (auto* fullscreen = symbolButton (fullscreenSymbol.image))
        fullscreen->setVisible (renders);
    // Searched by text and not with symbolButton, because this button's image changes with the
    // pane.
    for (auto& button : rightButtons)
    {
        if (button->getButtonText() != trackManagerSymbol.title)
            continue;
        button->setLabel ({ {}, showsTrackManager (*appState) ? trackManagerOpenImage : trackManagerSymbol.image });
        // Named again after the new label, as the search above depends on the text.
        nameButton (*button, trackManagerSymbol.title);
        button->setVisible (renders);
    }
    macros->setVisible (! project->tracks().get().empty());
    // Transparent in full screen, where the project view leaves the bar out as well.
    setAlpha (appState->isFullscreen().get() ? 0.0f : 1.0f);
    // Hidden right-hand buttons give up their room, so a change of visibility needs a new layout
    // even at the same size.
    resized();
    repaint();
}

void ProjectTopView::paint (juce::Graphics& g)
{
    g.fillAll (Theme::named (NamedColour::bg));
    g.setColour (Theme::named (NamedColour::grayDark));
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

// Room is handed out in order: right group, left group, name, transport, and the macros get what
// is left. Changing the order changes which controls run short in a narrow bar.
void ProjectTopView::resized()
{
    auto area = getLocalBounds().reduced (padding, 0);
    constexpr int gap = 6;
    // Cuts a slot off one end of the area, centres the component in its height, then takes the gap
    // off too. In an area 44 high starting at 0, a 24 by 20 button placed from the left gets x 0
    // and y 12, and the next item starts at 30.
    const auto place = [&area] (juce::Component& component, int width, int itemHeight, bool fromLeft)
    {
        const auto slot = fromLeft ? area.removeFromLeft (width) : area.removeFromRight (width);
        component.setBounds (slot.withSizeKeepingCentre (width, std::min (area.getHeight(), itemHeight)));
        if (fromLeft)
            area.removeFromLeft (gap);
        else
            area.removeFromRight (gap);
    };
    // The right group from the right edge inwards.
    for (auto it = rightButtons.rbegin(); it != rightButtons.rend(); ++it)
        if ((*it)->isVisible())
            place (**it, (*it)->getIdealWidth(), (*it)->getIdealHeight(), false);
    for (auto& button : leftButtons)
        place (*button, button->getIdealWidth(), button->getIdealHeight(), true);
    // The text's width plus 8, up to the maximum: 120 gives 128, while 250 gives 200.
    const auto nameWidth = std::min (maximumNameWidth, name.getFont().getStringWidth (name.getText()) + 8);
    place (name, nameWidth, area.getHeight(), true);
    if (transport != nullptr && transport->isVisible())
        place (*transport, std::min (MediaPlayerControlView::maximumWidth, area.getWidth() / 2), transport->getHeight(), false);
    // Comes last because it takes the whole remainder; the transport before it is held to half of
    // the room it finds.
    macros->setBounds (area);
}

LinkBPMView& ProjectTopView::tempoControl() const noexcept
{
    return macros->tempoControl();
}

void ProjectTopView::setTransport (std::unique_ptr<MediaPlayerControlView> bar, MediaPlayer* player)
{
    // The old subscription goes before its bar does, as its callback uses transport with no null
    // check. With no bar or no player, no new one is made.
    sourceWatch = {};
    transport = std::move (bar);
    if (transport != nullptr && player != nullptr)
    {
        addChildComponent (*transport);
        const auto follow = [this] (const std::optional<AudioSource>& source)
        {
            // An empty source compares unequal to audioFile, so the bar hides then too.
            transport->setVisible (source == AudioSource::audioFile);
            resized();
        };
        sourceWatch = player->audioSource().subscribe (follow);
        // Applies the current source right away, without waiting for a change.
        follow (player->audioSource().get());
    }
    resized();
}

void ProjectTopView::setProjectName (const juce::String& text)
{
    name.setText (text, juce::dontSendNotification);
    // The name's width follows its text, so what stands beside it has to move.
    resized();
}

void ProjectTopView::setRecording (bool isRecording)
{
    recordButton->setLabel ({ isRecording ? "Stop" : "Record", {} });
    // The two labels differ in width, so the controls after the button shift.
    resized();
}

juce::String ProjectTopView::recordButtonText() const
{
    return juce::String (recordButton->label().text);
}

// The left list mixes image and plain text buttons, hence the cast there; the right list holds
// image buttons only. The result is null when no button has the image, so callers check it.
ButtonImage* ProjectTopView::symbolButton (const std::string& image) const
{
    for (const auto& button : leftButtons)
        if (auto* symbol = dynamic_cast<ButtonImage*> (button.get()); symbol != nullptr && symbol->image() == image)
            return symbol;
    for (const auto& button : rightButtons)
        if (button->image() == image)
            return button.get();
    return nullptr;
}

// Matches the label as it stands: while recording, the record button answers to "Stop" and not to
// "Record".
StyledButton* ProjectTopView::textButton (const std::string& text) const
{
    for (const auto& button : leftButtons)
        if (button->label().text == text)
            return button.get();
    return nullptr;
}

} // namespace qv
