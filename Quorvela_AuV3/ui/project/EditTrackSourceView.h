#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class AutoPlayerView;
class BoolParameterView;
class ButtonImagePlain;
class EditTrackChainSettingsView;
class EditTrackListView;
class FloatParameterView;
class QuorvelaCardView;
class RenamableTextView;
class Track;

// The left-hand panel of the track editor: a card with the track menu, the arrows that move the
// track (while the project holds two tracks or more) and its name, renamed on a double click;
// under them the track mixer's "Dry/Wet", "Blackout", "Pre FX", "Post FX" and, while the track's
// feedback is in use, "Feedback", over the track's mixer strip. Beside the card, behind a short
// divider, the "🔗 Chains" column: the track's automatic chain player, "forward.end" (the next
// chain plays; while the track has two chains or more) and the track's chain list with its
// "+ Add Chain". Optional controls come and go with the model. Message thread.
class EditTrackSourceView final : public juce::Component
{
public:
    static constexpr int dividerHeight = 48;
    static constexpr int columnWidth = 168;
    static constexpr int listWidth = 160;
    static constexpr const char* chainsTitle = "\xf0\x9f\x94\x97 Chains";

    // The mixer strip under the parameters (made for the track), or none.
    using MixerStripFactory = std::function<std::unique_ptr<juce::Component> (const std::shared_ptr<Track>&)>;

    EditTrackSourceView (std::shared_ptr<Track> track, ControlEnvironment environment, MixerStripFactory mixerStrip = {});
    ~EditTrackSourceView() override;

    const std::shared_ptr<Track>& track() const noexcept { return item; }
    EditTrackChainSettingsView& trackMenu() const noexcept { return *menu; }
    RenamableTextView& nameField() const noexcept { return *name; }
    // Null while hidden.
    ButtonImagePlain* upButton() const;
    ButtonImagePlain* downButton() const;
    ButtonImagePlain* nextChainButton() const;
    FloatParameterView* feedbackControl() const;
    FloatParameterView& dryWetControl() const noexcept { return *dryWet; }
    BoolParameterView& blackoutControl() const noexcept { return *blackout; }
    BoolParameterView& preFXControl() const noexcept { return *preFX; }
    BoolParameterView& postFXControl() const noexcept { return *postFX; }
    AutoPlayerView& autoPlayer() const noexcept { return *autoPlay; }
    // The track's mixer strip; null when the program gave none.
    juce::Component* mixerStripView() const noexcept { return mixerStrip.get(); }
    EditTrackListView& chainList() const noexcept { return *chains; }
    QuorvelaCardView& card() const noexcept { return *trackCard; }

    // The width the card and the column take.
    int idealWidth() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class Bar;
    class Parameters;
    class Column;
    void update();
    void updateLater();

    std::shared_ptr<Track> item;
    ControlEnvironment environment;
    std::unique_ptr<EditTrackChainSettingsView> menu;
    std::unique_ptr<RenamableTextView> name;
    std::unique_ptr<ButtonImagePlain> up, down, nextChain;
    std::unique_ptr<FloatParameterView> dryWet, feedbackAmount;
    std::unique_ptr<BoolParameterView> blackout, preFX, postFX;
    std::unique_ptr<juce::Component> mixerStrip;
    std::unique_ptr<AutoPlayerView> autoPlay;
    std::unique_ptr<EditTrackListView> chains;
    std::unique_ptr<QuorvelaCardView> trackCard;
    std::unique_ptr<Column> column;
    std::vector<Subscription> watches;
};

} // namespace qv
