/*
 * Keeps the plugin's root view in step with the open project: the editor while there is one, the
 * start placeholder otherwise. Buttons act on the instance's file manager, and the project
 * subscription brings the change back through rebuild, which swaps the content and restores the
 * stacking. Actions that replace or close the project go through askBeforeClosing, which runs them
 * at once or holds them in an unsaved-changes prompt until promptAnswered. When their own buttons
 * close them, the prompt and the playback view are destroyed later, from the message loop. Save
 * and open callbacks hold a SafePointer, as the view may be gone by then.
 */
#include "ui/root/QuorvelaRootView.h"

#include "plugin/appstate/AppState.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/ExampleProjects.h"
#include "plugin/state/GlobalState.h"
#include "plugin/state/MouseManager.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "audio/DSPProcessor.h"
#include "audio/MediaPlayer.h"
#include "ui/audio/MediaPlayerControlView.h"

#include "online/APIManager.h"
#include "ui/control/LinkBPMView.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/LoadingAPIView.h"
#include "ui/controls/ManagedPointerHider.h"
#include "ui/controls/MouseEventMonitors.h"
#include "ui/controls/QuorvelaLookAndFeel.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/playback/PlaybackView.h"
#include "ui/renderview/MainRenderView.h"
#include "ui/renderview/RenderViewComponent.h"
#include "ui/project/ProjectTopView.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackEditorFactory.h"
#include "ui/root/AppearanceWatcher.h"
#include "ui/screens/WindowManager.h"
#include "ui/update/UpdateManagerView.h"

namespace qv {

namespace {

juce::Colour textColour()
{
    return Theme::named (NamedColour::foreground);
}

// The plain actions of the bars and the start placeholder.
ButtonStyle actionStyle (bool block = false)
{
    return ButtonBaseStyle { textColour(), block };
}

std::unique_ptr<StyledButton> actionButton (const std::string& text, std::function<void()> action, ButtonStyle style)
{
    // The ideal size set below is only a start: a parent's layout may replace it, as the start
    // placeholder does with its 220 by 32 cells.
    auto button = std::make_unique<StyledButton> (ButtonLabel { text, {} }, std::move (style), std::move (action));
    button->setSize (button->getIdealWidth(), button->getIdealHeight());
    return button;
}

// A render view of the instance's main renderer on the project, and of nothing else.
std::unique_ptr<RenderViewComponent> makeRenderView (PluginInstance& instance, const std::shared_ptr<Project>& project, bool isMain)
{
    const auto& state = *instance.globalState();
    return makeMainRenderView (project, state.renderManager(), state.renderer(), instance.notifications(), isMain);
}

// What the editor's controls share: the UI state, the project, and the instance's mouse manager,
// through which their drags hide the pointer.
ControlEnvironment controlEnvironment (PluginInstance& instance, std::shared_ptr<Project> project)
{
    ControlEnvironment environment { instance.appState(), std::move (project) };
    // Each environment gets its own hider, but all of them work on the one mouse manager, the same
    // one the destructor calls endHold on.
    environment.pointerHider = std::make_shared<ManagedPointerHider> (instance.globalState()->mouseManager());
    return environment;
}

} // namespace

//==============================================================================
// What shows while no project is open: the new and open actions and the shipped examples, with
// the update screens over them, which show nothing until they have something to offer.
class QuorvelaRootView::StartPlaceholder final : public juce::Component
{
public:
    // The button actions keep a reference to root, which holds because root owns this placeholder
    // and so outlives its buttons.
    explicit StartPlaceholder (QuorvelaRootView& root)
    {
        newButton = actionButton ("New Project", [&root] { root.newClicked(); },
                                  ButtonBaseStyleFilled { Theme::accent(), juce::Colours::white, true });
        openButton = actionButton ("Open...", [&root] { root.openClicked(); }, actionStyle (true));
        addAndMakeVisible (*newButton);
        addAndMakeVisible (*openButton);

        // Only the examples the program carries.
        for (const auto& example : GlobalState::examples)
        {
            if (! GlobalState::url (example.example).has_value())
                continue;
            const std::string title (example.title);
            // The title is captured by value: both the string and the loop variable are gone by
            // the time the button is clicked.
            auto& button = *exampleButtons.emplace_back (actionButton (title, [&root, title] { root.exampleClicked (title); },
                                                                       actionStyle (true)));
            addAndMakeVisible (button);
        }

        // Added last, so it lies above the buttons, and resized gives it the whole area. The
        // address callback reads root.urlOpener at the time of the click, so an opener set after
        // this placeholder was built is still used.
        updates = std::make_unique<UpdateManagerView> (root.pluginInstance.globalState(),
                                                       [&root] (const std::string& address) { root.urlOpener (address); });
        addAndMakeVisible (*updates);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (textColour());
        g.setFont (Theme::font (TextStyle::largeTitle, true));
        // The title's box ends 60 points above the middle and the first button starts 40 above it.
        // At a height of 600 the text sits on y 240 and the button begins at y 260.
        g.drawText ("Quorvela", getLocalBounds().withHeight (getHeight() / 2 - 60), juce::Justification::centredBottom);
        if (! exampleButtons.empty())
        {
            g.setColour (Theme::named (NamedColour::foregroundDark));
            g.setFont (Theme::font (TextStyle::headline));
            g.drawText ("Examples", exampleLabelArea, juce::Justification::centred);
        }
    }

    void resized() override
    {
        constexpr int width = 220, height = 32, gap = 8;
        // Only the x from withCentre survives, since withY then puts the top back. In an 800 by
        // 600 view the column starts at x 290, y 260: New at 260, Open at 300, the Examples label
        // at 340 and the first example at 372, as no gap follows the label.
        auto column = juce::Rectangle<int> (0, getHeight() / 2 - 40, width, getHeight()).withCentre ({ getWidth() / 2, 0 })
                          .withY (getHeight() / 2 - 40);
        const auto place = [&] (juce::Component& component)
        {
            component.setBounds (column.removeFromTop (height));
            column.removeFromTop (gap);
        };
        place (*newButton);
        place (*openButton);
        exampleLabelArea = column.removeFromTop (height);
        for (auto& button : exampleButtons)
            place (*button);
        updates->setBounds (getLocalBounds());
    }

    std::unique_ptr<StyledButton> newButton, openButton;
    std::vector<std::unique_ptr<StyledButton>> exampleButtons;
    std::unique_ptr<UpdateManagerView> updates;

private:
    juce::Rectangle<int> exampleLabelArea;
};

//==============================================================================
// One message at the top until the person dismisses it.
class QuorvelaRootView::MessageBanner final : public juce::Component
{
public:
    explicit MessageBanner (QuorvelaRootView& root)
    {
        text.setColour (juce::Label::textColourId, juce::Colours::white);
        dismiss.setAction ([&root] { root.dismissMessage(); });
        addAndMakeVisible (text);
        addAndMakeVisible (dismiss);
    }

    void paint (juce::Graphics& g) override { g.fillAll (Theme::named (NamedColour::accentDark)); }

    void resized() override
    {
        auto area = getLocalBounds().reduced (4);
        // The button takes its ideal width off the right edge first and is centred in the banner's
        // height; the label gets what is left, so a long message cannot push the button out.
        dismiss.setBounds (area.removeFromRight (dismiss.getIdealWidth()).withSizeKeepingCentre (dismiss.getIdealWidth(), dismiss.getIdealHeight()));
        text.setBounds (area);
    }

    juce::Label text;
    StyledButton dismiss { ButtonLabel { "Dismiss", {} }, ButtonBaseStyle { juce::Colours::white, false } };
};

//==============================================================================

QuorvelaRootView::QuorvelaRootView (PluginInstance& instance, WindowManager& screens, std::function<double()> sampleRate)
    : pluginInstance (instance),
      externalScreens (screens),
      hostSampleRate (std::move (sampleRate)),
      look (std::make_unique<QuorvelaLookAndFeel>()),
      urlOpener (UpdateManagerView::openInDefaultHandler)
{
    // Set on the root before children are added, so that they inherit it through their parent.
    setLookAndFeel (look.get());
    // Tells JUCE that nothing behind this view needs drawing, so paint has to cover the whole
    // area; its fillAll does.
    setOpaque (true);

    // Made before anything that can show a message or lay out the view: showMessage, message and
    // resized use the banner without a null check.
    banner = std::make_unique<MessageBanner> (*this);
    addChildComponent (*banner);

    // The click handlers never call rebuild themselves. They change the instance's project, and
    // this subscription makes the view follow.
    projectWatch = instance.fileManager().project().subscribe ([this] (const auto&) { rebuild(); });
    skipRenderWatch = instance.globalState()->skipDefaultRender.subscribe ([this] (const bool&) { rebuild(); });
    recordingWatch = instance.subscribeRecording ([this] { updateTopBar(); });

    // Without an API client there is no loading view, which is why its uses elsewhere check for
    // null.
    if (const auto& client = instance.globalState()->quorvelaAPI())
    {
        loading = std::make_unique<LoadingAPIView> (client->state());
        addAndMakeVisible (*loading);
    }

    if (const auto& error = instance.globalState()->loadError())
        showMessage (*error);
    // Explicit first build, so that either the placeholder or the editor exists once the
    // constructor returns.
    rebuild();

    // Created last and reset first in the destructor, so that appeared only runs while the rest of
    // the view stands.
    appearance = std::make_unique<AppearanceWatcher> (*this, [this] { appeared(); });
}

QuorvelaRootView::~QuorvelaRootView()
{
    appearance.reset();
    // The monitors are this window's; a drag under way gives the pointer back.
    pluginInstance.globalState()->mouseManager()->removeMonitors();
    pluginInstance.globalState()->mouseManager()->endHold();
    // The prompts, the playback view and the editor go here, while the look and the other members
    // they were built with still exist.
    prompt.reset();
    closedPrompt.reset();
    playback.reset();
    editor.reset();
    // Detached before the look is destroyed with the members: JUCE expects no component to be
    // using a LookAndFeel when it goes.
    setLookAndFeel (nullptr);
}

void QuorvelaRootView::paint (juce::Graphics& g)
{
    g.fillAll (Theme::windowBackground());
}

void QuorvelaRootView::resized()
{
    auto area = getLocalBounds();
    // The overlays take the full area before the banner cuts its strip off the top, so they cover
    // the banner too. The editor and the placeholder share what remains and move down by
    // bannerHeight while a message shows.
    if (loading != nullptr)
        loading->setBounds (area);
    if (playback != nullptr)
        playback->setBounds (area);
    if (prompt != nullptr)
        prompt->setBounds (area);
    if (banner->isVisible())
        banner->setBounds (area.removeFromTop (bannerHeight));
    if (editor != nullptr)
        editor->setBounds (area);
    if (placeholder != nullptr)
        placeholder->setBounds (area);
}

void QuorvelaRootView::rebuild()
{
    auto& instance = pluginInstance;
    // Holds its own reference, so the project stays alive for the whole rebuild, whatever the old
    // editor lets go of.
    const auto project = instance.project();

    // The render view goes first: it holds the project and subscribes to the render loop.
    mainView = nullptr;
    editor.reset();
    // Unsubscribed before shownProject releases the old project, whose save info it observes.
    saveInfoWatch = {};
    shownProject = project;
    editorShown = project != nullptr;

    if (project == nullptr)
    {
        // An existing placeholder is kept, so a rebuild caused by skipDefaultRender alone leaves
        // its buttons and update screens as they were.
        if (placeholder == nullptr)
        {
            placeholder = std::make_unique<StartPlaceholder> (*this);
            addAndMakeVisible (*placeholder);
        }
    }
    else
    {
        placeholder.reset();
        std::unique_ptr<juce::Component> picture;
        // With the default render skipped, picture stays null and the editor is built without a
        // render view, so renderView returns null.
        if (! instance.globalState()->skipDefaultRender.get())
        {
            auto view = makeRenderView (instance, project, true);
            // A pointer without ownership: the view itself moves into the editor below. Rebuild
            // therefore clears it before dropping the editor.
            mainView = view.get();
            picture = std::move (view);
        }
        // Filled by position. The lambdas all take no arguments, so swapping two would still
        // compile and wire buttons to the wrong action; keep the order of the fields in Actions.
        ProjectTopView::Actions actions {
            [this] { closeClicked(); },
            [this] { settingsClicked(); },
            [this] { saveClicked(); },
            [this] { duplicateClicked(); },
            [this] { newClicked(); },
            [this] { openClicked(); },
            [this] { recordClicked(); },
            [this] { externalScreenClicked(); },
        };
        const auto environment = controlEnvironment (instance, project);
        editor = std::make_unique<ProjectView> (project, instance.appState(), instance.globalState(), environment,
                                                std::move (actions), std::move (picture));
        addAndMakeVisible (*editor);
        // The bottom panel edits the current track: its source panel and the chain shown for editing.
        editor->setTrackEditorFactory (trackEditorFactory (environment, programTrackEditorParts (environment)));
        // Without a host the project's own player feeds the pictures: its transport bar, with the
        // button that opens an audio file, sits in the top bar.
        if (! instance.globalState()->dspProcessor()->isAuv3())
            editor->topBar().setTransport (std::make_unique<MediaPlayerControlView> (
                                               project, instance.filePanel(), instance.globalState(), true, environment),
                                           &project->mediaPlayer());
        // A save that changes the name reaches the bar through this subscription; the direct call
        // after it fills in the name and the recording state of the newly built bar.
        saveInfoWatch = project->saveInfo().subscribe ([this] (const auto&) { updateTopBar(); });
        updateTopBar();
    }

    // A question about a project that is no longer the open one has nothing left to decide.
    if (prompt != nullptr && promptProject.lock() != project)
        closePrompt();

    // A new editor or placeholder is added on top of its siblings, so the overlays are raised
    // again, lowest first: playback, then the prompt, then loading above them all. Passing false
    // leaves the keyboard focus where it is.
    if (playback != nullptr)
        playback->toFront (false);
    if (prompt != nullptr)
        prompt->toFront (false);
    if (loading != nullptr)
        loading->toFront (false);
    resized();
}

void QuorvelaRootView::updateTopBar()
{
    // Recording changes can arrive while the placeholder shows, when there is no bar to update;
    // rebuild calls this again for the next editor.
    if (editor == nullptr)
        return;
    // The bar keeps its state while full screen leaves it out.
    auto& bar = editor->topBar();
    bar.setProjectName (projectName());
    bar.setRecording (pluginInstance.isRecording());
}

juce::String QuorvelaRootView::projectName() const
{
    if (shownProject == nullptr)
        return {};
    const auto& info = shownProject->saveInfo().get();
    // A project without save info and one saved under an empty name both read "Untitled"; only a
    // missing project gives an empty string.
    return info.has_value() && ! info->name.empty() ? juce::String (info->name) : juce::String ("Untitled");
}

LinkBPMView* QuorvelaRootView::tempoControl() const noexcept
{
    // The control belongs to the editor's top bar, so the pointer is good only until the next
    // rebuild; fetch it again rather than keep it.
    return editor != nullptr ? &editor->topBar().tempoControl() : nullptr;
}

juce::String QuorvelaRootView::recordButtonText() const
{
    return editor != nullptr ? editor->topBar().recordButtonText() : juce::String();
}

RenderViewComponent* QuorvelaRootView::renderView() const noexcept
{
    return mainView;
}

UpdateManagerView* QuorvelaRootView::updateScreens() const noexcept
{
    // Null while a project is open, because the update screens live in the placeholder.
    return placeholder != nullptr ? placeholder->updates.get() : nullptr;
}

void QuorvelaRootView::setURLOpener (std::function<void (const std::string&)> opener)
{
    urlOpener = std::move (opener);
}

std::vector<std::string> QuorvelaRootView::exampleTitles() const
{
    std::vector<std::string> titles;
    // Read from the buttons rather than the table of examples, so the list leaves out those the
    // program does not carry, and is empty while a project is open.
    if (placeholder != nullptr)
        for (const auto& button : placeholder->exampleButtons)
            titles.push_back (button->getButtonText().toStdString());
    return titles;
}

juce::String QuorvelaRootView::message() const
{
    // Dismissing only hides the banner and leaves its text in the label, so visibility decides
    // whether there is a message.
    return banner->isVisible() ? banner->text.getText() : juce::String();
}

void QuorvelaRootView::showMessage (const juce::String& text)
{
    // There is one banner and no queue: a new message replaces the one still showing.
    banner->text.setText (text, juce::dontSendNotification);
    banner->setVisible (true);
    banner->toFront (false);
    resized();
}

void QuorvelaRootView::dismissMessage()
{
    banner->setVisible (false);
    // Hiding does not lay out the view again by itself; this gives the strip back to the editor or
    // the placeholder.
    resized();
}

//==============================================================================

void QuorvelaRootView::appeared()
{
    // The drag and release monitors the drag-to-adjust controls rely on.
    MouseEventMonitors::install (*pluginInstance.globalState()->mouseManager());
    // The version check and the shared-chain feed: both ask nothing while no service base URL
    // is set, and the feed loads once.
    pluginInstance.globalState()->fetchGlobalData();
    pluginInstance.globalState()->loadChainFeed();
}

void QuorvelaRootView::closeClicked()
{
    // After the prompt's "Discard" or "Save" the project is already closed.
    askBeforeClosing ([this]
    {
        if (pluginInstance.project() != nullptr)
            pluginInstance.fileManager().closeProject();
    });
}

void QuorvelaRootView::duplicateClicked()
{
    // The save may finish after the view has gone; the pointer then reads null and the result is
    // dropped.
    juce::Component::SafePointer<QuorvelaRootView> safeThis (this);
    pluginInstance.fileManager().saveAs ([safeThis] (const ProjectFileManager::SaveResult& result)
    {
        if (safeThis != nullptr && ! result)
            safeThis->showMessage ("The project could not be saved: " + juce::String (result.error()));
    });
}

void QuorvelaRootView::newClicked()
{
    askBeforeClosing ([this] { pluginInstance.fileManager().newProject(); });
}

void QuorvelaRootView::openClicked()
{
    askBeforeClosing ([this]
    {
        juce::Component::SafePointer<QuorvelaRootView> safeThis (this);
        pluginInstance.fileManager().openWithPanel ([safeThis] (const ProjectFileManager::OpenResult& result)
        {
            if (safeThis != nullptr && ! result)
                safeThis->showMessage (result.error().message);
        });
    });
}

void QuorvelaRootView::exampleClicked (const std::string& title)
{
    // Looked up before asking, so an example that cannot be found does not bother the person with
    // a question about unsaved changes.
    const auto package = ExampleProjects::find (title, ExampleProjects::searchFolders());
    if (! package.has_value())
        return;
    // The package is copied into the action, since the prompt may hold it long after this call has
    // returned.
    askBeforeClosing ([this, package = *package]
    {
        if (const auto result = pluginInstance.openPackage (package); ! result)
            showMessage (result.error().message);
    });
}

//==============================================================================

void QuorvelaRootView::askBeforeClosing (std::function<void()> proceed)
{
    // One question at a time: while a prompt is up, a further request is dropped, not queued.
    // Pressing New while Close is being asked about does nothing.
    if (prompt != nullptr)
        return;

    const auto project = pluginInstance.project();
    // With no project or nothing unsaved, the action runs right here, before this function
    // returns.
    if (project == nullptr || ! ProjectFileManager::hasUnsavedChanges (*project))
    {
        proceed();
        return;
    }

    const auto& info = project->saveInfo().get();
    const auto name = info.has_value() ? std::optional<std::string> (info->name) : std::nullopt;
    // The prompt owns the waiting action. Actions capture a plain this, which holds because this
    // view owns the prompt.
    prompt = std::make_unique<UnsavedChangesPrompt> (UnsavedChangesPrompt::message (name),
                                                     [this, proceed = std::move (proceed)] (UnsavedChangesPrompt::Choice choice)
                                                     {
                                                         promptAnswered (choice, proceed);
                                                     });
    // Remembered so that rebuild can withdraw the question once another project, or none, is open.
    promptProject = project;
    addAndMakeVisible (*prompt);
    prompt->toFront (false);
    // The loading view stays above even a new prompt, in the same order that rebuild restores.
    if (loading != nullptr)
        loading->toFront (false);
    resized();

    // Return and Escape answer the prompt, not a button of the bar that kept the focus.
    juce::Component::unfocusAllComponents();
    // JUCE expects a component to be on screen when it takes the keyboard focus, and the root view
    // may not be in a window yet.
    if (prompt->isShowing())
        prompt->grabKeyboardFocus();
}

void QuorvelaRootView::promptAnswered (UnsavedChangesPrompt::Choice choice, const std::function<void()>& proceed)
{
    // The prompt, which holds proceed, lives on until the message loop destroys it.
    closePrompt();
    auto& files = pluginInstance.fileManager();
    switch (choice)
    {
        case UnsavedChangesPrompt::Choice::cancel:
            return;

        case UnsavedChangesPrompt::Choice::discard:
            // Closed first, so the waiting action starts with no project open. The change runs
            // rebuild, which finds no prompt left to close, as closePrompt has already cleared it.
            files.closeProject();
            proceed();
            return;

        case UnsavedChangesPrompt::Choice::save:
        {
            // A cancelled save panel never calls back: the project stays open and nothing goes on.
            juce::Component::SafePointer<QuorvelaRootView> safeThis (this);
            // The callback copies proceed: the reference points into the prompt, which the message
            // loop destroys soon, while the save can take longer.
            files.save (true, [safeThis, proceed] (const ProjectFileManager::SaveResult& result)
            {
                // Checked before proceed as well as before the message, because the action itself
                // uses this view through its captured this.
                if (safeThis == nullptr)
                    return;
                if (! result)
                {
                    safeThis->showMessage ("The project could not be saved: " + juce::String (result.error()));
                    return;
                }
                proceed();
            });
            return;
        }
    }
}

void QuorvelaRootView::closePrompt()
{
    if (prompt == nullptr)
        return;
    // Hidden at once but kept in closedPrompt, since this can run inside the prompt's own
    // callback, and destroying it there would pull the code away from under itself. With prompt
    // null, askBeforeClosing can ask again straight away.
    prompt->setVisible (false);
    closedPrompt = std::move (prompt);
    promptProject.reset();
    juce::Component::SafePointer<QuorvelaRootView> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->closedPrompt.reset();
    });
}

void QuorvelaRootView::saveClicked()
{
    juce::Component::SafePointer<QuorvelaRootView> safeThis (this);
    pluginInstance.fileManager().save (false, [safeThis] (const ProjectFileManager::SaveResult& result)
    {
        if (safeThis != nullptr && ! result)
            safeThis->showMessage ("The project could not be saved: " + juce::String (result.error()));
    });
}

void QuorvelaRootView::externalScreenClicked()
{
    auto& instance = pluginInstance;
    const auto project = instance.project();
    if (project == nullptr)
        return;
    // The window holds the project weakly through its view's sources; the screen outlives the editor.
    std::weak_ptr<Project> weakProject = project;
    // The factory captures the instance and a weak project, not this, so the external screen can
    // call it after this view has gone.
    externalScreens.openExternalScreen ([&instance, weakProject]() -> std::unique_ptr<juce::Component>
    {
        const auto shown = weakProject.lock();
        // A project closed in the meantime gives an empty component instead of null, so the window
        // still gets content.
        if (shown == nullptr)
            return std::make_unique<juce::Component>();
        return makeRenderView (instance, shown, false);
    }, instance.appState());
    instance.appState()->setDisplayingExternalScreen (true);
}

void QuorvelaRootView::settingsClicked()
{
    auto& instance = pluginInstance;
    if (! instance.appState()->openSettings (instance.globalState()))
        showMessage ("Settings are not available");
}

void QuorvelaRootView::recordClicked()
{
    auto& instance = pluginInstance;
    if (! instance.isRecording())
    {
        // The sample rate is asked for at the moment recording starts, so a rate the host has
        // changed since the view was built is picked up.
        if (const auto started = instance.startRecording (hostSampleRate()); ! started)
            showMessage ("The recording could not start: " + juce::String (started.error()));
        updateTopBar();
        return;
    }

    // Stopping hands over the clip or an error. The bar is refreshed before either is handled, so
    // the record button is right in both cases.
    auto stopped = instance.stopRecording();
    updateTopBar();
    if (! stopped)
    {
        showMessage ("The recording failed: " + juce::String (stopped.error()));
        return;
    }
    const auto& clip = stopped.value();
    showPlayback (clip.video, clip.audio);
}

void QuorvelaRootView::showPlayback (std::optional<std::filesystem::path> video, std::optional<std::filesystem::path> audio)
{
    juce::Component::SafePointer<QuorvelaRootView> safeThis (this);
    // Assigning replaces a playback view still open from an earlier recording; the new one shows
    // only the latest clip.
    playback = std::make_unique<PlaybackView> (std::move (video), std::move (audio), pluginInstance.appState(), [safeThis]
    {
        // Called from the view's own button: it is destroyed from the message loop, after the click.
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->playback.reset();
        });
    });
    addAndMakeVisible (*playback);
    // Raised with keyboard focus, unlike the other overlays here; the loading view then goes above
    // it without taking the focus.
    playback->toFront (true);
    if (loading != nullptr)
        loading->toFront (false);
    resized();
}

} // namespace qv
