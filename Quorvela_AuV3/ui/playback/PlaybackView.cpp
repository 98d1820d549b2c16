#include "ui/playback/PlaybackView.h"

#include "platform/Console.h"
#include "plugin/appstate/AppState.h"
#include "render/export/RenderExportManager.h"
#include "ui/playback/ClipPlayer.h"

namespace qv {

namespace {

// The view's colours: the accent of the "Save" button and the foreground its text and the
// "Close" button are drawn in.
const juce::Colour accentColour { 0xff0a84ff };
const juce::Colour foregroundColour { 0xfff2f2f7 };
// A dark translucent wash over what lies beneath the view.
const juce::Colour materialColour { 0xd91c1c1e };
const juce::Colour emptyPlayerColour { 0xff000000 };

constexpr int margin = 16;
constexpr int rowHeight = 32;
constexpr int buttonWidth = 96;
constexpr int backButtonSize = 28;
constexpr int progressWidth = 200;
// How often the view looks for a new frame; the player itself keeps the clip's frame rate.
constexpr int framePollHz = 60;

void printOutcome (bool ok)
{
    consoleLine (std::string ("Saved ") + (ok ? "true" : "false"));
}

juce::Path backChevron()
{
    juce::Path chevron;
    chevron.startNewSubPath (10.0f, 0.0f);
    chevron.lineTo (0.0f, 10.0f);
    chevron.lineTo (10.0f, 20.0f);
    juce::Path outline;
    juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, chevron);
    return outline;
}

// Shows the newest frame of the clip scaled to fit, on black; black alone while nothing plays.
class PlayerArea final : public juce::Component
{
public:
    PlayerArea() { setComponentID ("player"); }

    void show (const RgbaFrame& frame)
    {
        if (! image.isValid() || image.getWidth() != frame.width || image.getHeight() != frame.height)
            image = juce::Image (juce::Image::ARGB, frame.width, frame.height, false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto* source = frame.bytes.data();
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x, source += 4)
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))
                    ->setARGB (source[3], source[0], source[1], source[2]);
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (emptyPlayerColour);
        if (image.isValid())
            g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
    }

private:
    juce::Image image;
};

} // namespace

struct PlaybackView::Impl final : private juce::Timer
{
    Impl (PlaybackView& view, std::weak_ptr<AppState> state, std::function<void()> closeHandler)
        : owner (view), appState (std::move (state)), onClose (std::move (closeHandler))
    {
        manager->setRevealInFileViewer ([] (const std::filesystem::path& movie)
        {
            juce::File (movie.string()).revealToUser();
        });

        saveButton.setComponentID ("save");
        saveButton.setColour (juce::TextButton::buttonColourId, accentColour);
        saveButton.setColour (juce::TextButton::textColourOffId, foregroundColour);
        saveButton.onClick = [this] { owner.saveClicked(); };

        savedText.setComponentID ("saved");
        savedText.setText ("Saved!", juce::dontSendNotification);
        savedText.setFont (juce::Font (17.0f, juce::Font::bold));
        savedText.setColour (juce::Label::textColourId, foregroundColour);

        closeButton.setComponentID ("close");
        closeButton.setColour (juce::TextButton::buttonColourId, foregroundColour.darker (0.2f));
        closeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        closeButton.onClick = [this] { owner.closeClicked(); };

        backButton.setComponentID ("back");
        backButton.setShape (backChevron(), false, true, false);
        backButton.onClick = [this] { owner.closeClicked(); };

        progressBar.setComponentID ("progress");

        for (juce::Component* child : std::initializer_list<juce::Component*> { &player, &saveButton, &savedText, &closeButton, &backButton, &progressBar })
            owner.addChildComponent (child);
        player.setVisible (true);
        closeButton.setVisible (true);
        backButton.setVisible (true);

        itemChanged = manager->playerItem().subscribe ([this] (const std::shared_ptr<const CompositionWrapper>& item)
        {
            if (item != nullptr)
                play (*item);
        });
        progressChanged = manager->progress().subscribe ([this] (float done) { progress = done; });
        refreshRow();
    }

    ~Impl() override { stopTimer(); }

    // A new item replaces what plays, and playback starts at once.
    void play (const CompositionWrapper& item)
    {
        clip.reset();
        clip = std::make_unique<ClipPlayer> (item.video().file);
        startTimerHz (framePollHz);
    }

    void timerCallback() override
    {
        if (clip == nullptr)
            return;
        if (clip->takeNewestFrame (frame))
            player.show (frame);
        else if (const auto error = clip->error())
        {
            // The last frame stays up; why playback stopped goes to the console once.
            stopTimer();
            consoleLine (error->message);
        }
    }

    void refreshRow()
    {
        saveButton.setButtonText (isSaving ? "Wait..." : "Save");
        saveButton.setEnabled (! isSaving);
        saveButton.setVisible (! isSaved);
        savedText.setVisible (isSaved);
        progressBar.setVisible (isSaving);
    }

    void finishSaving (bool ok)
    {
        printOutcome (ok);
        isSaving = false;
        isSaved = ok;
        refreshRow();
    }

    PlaybackView& owner;
    std::weak_ptr<AppState> appState;
    std::function<void()> onClose;
    // Shared with a running export's completion, so leaving the view does not stop the export.
    // Before the subscriptions and the player, so it goes after them.
    std::shared_ptr<RenderExportManager> manager = std::make_shared<RenderExportManager>();

    bool isSaving = false;
    bool isSaved = false;
    double progress = 0;

    PlayerArea player;
    juce::TextButton saveButton { "Save" };
    juce::Label savedText;
    juce::TextButton closeButton { "Close" };
    juce::ShapeButton backButton { "Back", foregroundColour, foregroundColour.darker (0.2f), foregroundColour.darker (0.4f) };
    juce::ProgressBar progressBar { progress };

    std::unique_ptr<ClipPlayer> clip;
    RgbaFrame frame;
    Subscription itemChanged;
    Subscription progressChanged;
};

PlaybackView::PlaybackView (std::optional<std::filesystem::path> recording, std::optional<std::filesystem::path> audio,
                            std::weak_ptr<AppState> appState, std::function<void()> onClose)
    : impl (std::make_unique<Impl> (*this, std::move (appState), std::move (onClose)))
{
    // The view lives for one appearance in its navigation stack, so it prepares once, here.
    // Without a recording nothing is prepared and the player stays empty.
    if (recording)
        impl->manager->setup (std::move (recording), std::move (audio));
}

PlaybackView::~PlaybackView()
{
    // An export still running goes on: its completion holds the manager, and finds no view.
    impl.reset();
}

void PlaybackView::paint (juce::Graphics& g)
{
    g.fillAll (materialColour);
}

void PlaybackView::resized()
{
    auto bounds = getLocalBounds();
    auto row = bounds.removeFromBottom (rowHeight + 2 * margin).reduced (margin);
    impl->player.setBounds (bounds);

    const auto left = row.removeFromLeft (buttonWidth);
    impl->saveButton.setBounds (left);
    impl->savedText.setBounds (left);
    impl->closeButton.setBounds (row.removeFromRight (buttonWidth));
    impl->progressBar.setBounds (row.withSizeKeepingCentre (std::min (progressWidth, row.getWidth() - 2 * margin), rowHeight / 2));

    impl->backButton.setBounds (margin, margin, backButtonSize, backButtonSize);
}

void PlaybackView::saveClicked()
{
    if (impl->isSaving || impl->isSaved)
        return;
    // Nothing to export yet (no recording, or its composition is not ready): the manager would
    // never answer, so this counts as a failed export and "Save" stays.
    if (impl->manager->composition() == nullptr)
        return impl->finishSaving (false);

    impl->isSaving = true;
    impl->refreshRow();
    // The manager answers on the main thread. The completion keeps the manager (and so the
    // export) alive when the view is closed first; then the outcome is only printed.
    impl->manager->exportComposition ([view = juce::Component::SafePointer<PlaybackView> (this),
                                       keepAlive = impl->manager] (bool ok) mutable
    {
        // Let go here, not wherever the queue drops this block: the last hold on a closed view's
        // manager ends in plain code on the main thread.
        const auto manager = std::move (keepAlive);
        if (view != nullptr && view->impl != nullptr)
            view->impl->finishSaving (ok);
        else
            printOutcome (ok);
    });
}

void PlaybackView::closeClicked()
{
    if (auto state = impl->appState.lock())
        state->setRenderActive (true);
    // The handler may delete this view: it runs from a copy, and nothing here is touched after.
    if (auto close = impl->onClose)
        close();
}

bool PlaybackView::isSaving() const noexcept
{
    return impl->isSaving;
}

bool PlaybackView::isSaved() const noexcept
{
    return impl->isSaved;
}

RenderExportManager& PlaybackView::exportManager() noexcept
{
    return *impl->manager;
}

} // namespace qv
