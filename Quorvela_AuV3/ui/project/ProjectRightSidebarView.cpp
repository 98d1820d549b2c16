/*
 * Shows a modal in the middle of the screen while the right pane holds an add target, titled after
 * that target. The pane drives it: update reads the pane, then creates, retitles or drops the
 * frame. The close button just clears the pane, and the update that follows removes the frame. The
 * accessors read from the live frame and give null or an empty string without one.
 */
#include "ui/project/ProjectRightSidebarView.h"

#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/Track.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/Theme.h"

namespace qv {
namespace {

// Where the added item goes, as the modal names it.
juce::String targetTitle (const AddTarget& target)
{
    const auto name = [] (const std::string& text) { return juce::String::fromUTF8 (text.c_str()); };
    // Each kind of place has its own wording, and a null chain or track falls back to a general
    // word: a chain called Glow gives "Add to Glow", a null one "Add to Chain". The last branch
    // takes any kind not tested above, so a new kind would be titled "New Track" until it gets a
    // branch.
    return std::visit ([&name] (const auto& place) -> juce::String
    {
        using Place = std::decay_t<decltype (place)>;
        if constexpr (std::is_same_v<Place, AddTarget::Add>)
            return "Add to " + (place.chain != nullptr ? name (place.chain->name().get()) : juce::String ("Chain"));
        else if constexpr (std::is_same_v<Place, AddTarget::AddPost>)
            return "Add Post FX to " + (place.track != nullptr ? name (place.track->name().get()) : juce::String ("Track"));
        else if constexpr (std::is_same_v<Place, AddTarget::AddPre>)
            return "Add Pre FX to " + (place.track != nullptr ? name (place.track->name().get()) : juce::String ("Track"));
        else if constexpr (std::is_same_v<Place, AddTarget::VideoSource>)
            return juce::String ("Add Video");
        else if constexpr (std::is_same_v<Place, AddTarget::NewChain>)
            return "New Chain in " + (place.track != nullptr ? name (place.track->name().get()) : juce::String ("Track"));
        else
            return juce::String ("New Track");
    }, target.target);
}

} // namespace

// The modal's frame: its title and the close button in a bar over an empty card.
class ProjectRightSidebarView::AddModalFrame final : public juce::Component
{
public:
    AddModalFrame (juce::String modalTitle, std::function<void()> close)
        : title (std::move (modalTitle)), closeButton ("xmark", ButtonIconStyle {}, std::move (close))
    {
        closeButton.setTooltip ("Close");
        addAndMakeVisible (closeButton);
    }

    void setTitle (juce::String newTitle)
    {
        title = std::move (newTitle);
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (Theme::named (NamedColour::bg));
        g.fillRoundedRectangle (area, 10.0f);
        g.setColour (Theme::named (NamedColour::grayDark));
        // Drawn half a pixel in, so that the 1-pixel outline lies wholly inside the bounds.
        g.drawRoundedRectangle (area.reduced (0.5f), 10.0f, 1.0f);
        g.setColour (Theme::named (NamedColour::foreground));
        g.setFont (Theme::font (TextStyle::headline, true));
        g.drawText (title, getLocalBounds().reduced (16, 0).removeFromTop (barHeight), juce::Justification::centredLeft, true);
    }

    void resized() override
    {
        const auto width = closeButton.getIdealWidth();
        // The slot is 16 wider than the button, which leaves 8 on either side: a 24-wide button
        // ends 8 short of the right edge.
        closeButton.setBounds (getLocalBounds().removeFromTop (barHeight).removeFromRight (width + 16)
                                   .withSizeKeepingCentre (width, closeButton.getIdealHeight()));
    }

    // Shared by paint and resized, so that the title and the button stay on one line.
    static constexpr int barHeight = 40;
    juce::String title;
    ButtonImage closeButton;
};

ProjectRightSidebarView::ProjectRightSidebarView (std::shared_ptr<AppState> state) : appState (std::move (state))
{
    // Only the modal takes clicks; the screen beneath keeps the rest.
    setInterceptsMouseClicks (false, true);
    observer.observe (appState->rightPane(), [this] { update(); });
    update();
}

ProjectRightSidebarView::~ProjectRightSidebarView() = default;

void ProjectRightSidebarView::update()
{
    const auto& pane = appState->rightPane().get();
    // Null both when the pane is closed and when it shows something else, such as the track
    // manager.
    const auto* add = pane.has_value() ? std::get_if<AppState::RightPane::Add> (&pane->pane) : nullptr;
    if (add == nullptr)
    {
        modal.reset();
        return;
    }
    // Another target keeps the modal on screen with the new target.
    if (modal == nullptr)
    {
        modal = std::make_unique<AddModalFrame> (targetTitle (add->target), [this] { appState->setRightPane (std::nullopt); });
        addAndMakeVisible (*modal);
    }
    else
        modal->setTitle (targetTitle (add->target));
    // Gives a frame just made its bounds; this view's own size has not changed, so nothing else
    // would.
    resized();
}

juce::Component* ProjectRightSidebarView::addModal() const noexcept
{
    return modal.get();
}

juce::String ProjectRightSidebarView::modalTitle() const
{
    return modal != nullptr ? modal->title : juce::String();
}

ButtonImage* ProjectRightSidebarView::closeButton() const noexcept
{
    return modal != nullptr ? &modal->closeButton : nullptr;
}

void ProjectRightSidebarView::resized()
{
    // In a view of 1000 by 700 the modal's top left corner lands at 200, 150.
    if (modal != nullptr)
        modal->setBounds (getLocalBounds().withSizeKeepingCentre (modalWidth, modalHeight));
}

} // namespace qv
