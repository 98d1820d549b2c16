#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class Chain;
class ButtonShortcutView;
class StyledButton;
class Track;
class TrackFaderView;

// One card of the track overview: the track's chains as rows (a click selects a chain for
// editing, its play button makes it the playing and selected chain, a double click on the
// selected chain's name renames it), "+ Add Chain" (Ctrl-Shift-C) while the track is current,
// and the track's fader card at the foot. A click on the card makes its track current. Message
// thread.
class TrackOverviewCard final : public juce::Component
{
public:
    static constexpr int width = 160;
    static constexpr int faderHeight = 100;
    static constexpr int rowHeight = 22;

    // One chain row.
    class ChainRow;

    TrackOverviewCard (std::shared_ptr<Track> track, ControlEnvironment environment);
    ~TrackOverviewCard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    const std::shared_ptr<Track>& track() const noexcept { return shownTrack; }
    bool isCurrent() const;
    std::vector<ChainRow*> rows() const;
    // Null while the track is not current.
    ButtonShortcutView* addChainButton() const;
    TrackFaderView& fader() const noexcept { return *faderCard; }

    // What the rows do.
    void selectChain (const Chain& chain);
    void playChain (const Chain& chain);
    void addChain();

private:
    void rebuildRows();
    void update();

    std::shared_ptr<Track> shownTrack;
    ControlEnvironment environment;
    std::vector<std::unique_ptr<ChainRow>> chainRows;
    std::unique_ptr<ButtonShortcutView> addButton;
    std::unique_ptr<TrackFaderView> faderCard;
    std::vector<Subscription> watches;
};

// A chain row: the play button ("play.fill" while the chain plays, "stop" otherwise) and the
// chain's name, lit while the chain is the one selected for editing.
class TrackOverviewCard::ChainRow final : public juce::Component
{
public:
    ChainRow (TrackOverviewCard& owner, std::shared_ptr<Chain> chain);
    ~ChainRow() override;

    void setState (bool isSelected, bool isPlaying);
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    const std::shared_ptr<Chain>& rowChain() const noexcept { return chain; }
    bool isSelected() const noexcept { return selected; }
    bool isPlaying() const noexcept { return playing; }
    ButtonImage& playButton() noexcept { return play; }
    juce::Label& nameLabel() noexcept { return name; }

private:
    TrackOverviewCard& card;
    std::shared_ptr<Chain> chain;
    ButtonImage play;
    juce::Label name;
    bool selected = false;
    bool playing = false;
    Subscription nameWatch;
};

// The track manager's page over the render area: a scrolling row of one card per track and
// "+ Add Track", which opens the add browser for a new track. Deletes nothing. Message thread.
class TrackOverviewView final : public juce::Component
{
public:
    static constexpr int padding = 8;
    static constexpr int spacing = 6;
    static constexpr int addTrackWidth = 200;

    explicit TrackOverviewView (ControlEnvironment environment);
    ~TrackOverviewView() override;

    void resized() override;

    std::vector<TrackOverviewCard*> cards() const;
    StyledButton& addTrackButton() const noexcept { return *addButton; }

private:
    class Row;
    void rebuild();

    ControlEnvironment environment;
    std::unique_ptr<Row> row;
    juce::Viewport scroller;
    std::unique_ptr<StyledButton> addButton;
    Subscription tracksWatch;
};

} // namespace qv
