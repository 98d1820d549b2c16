#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/QuorvelaCardView.h"

#include <memory>

namespace qv {

class BoolView;
class Chain;
class FloatValueSliderView;
class Track;

// The first card of a chain row: the chain's name, its "Feedback" switch and, while feedback is
// on, the track's feedback amount. Every change of the switch has the project recompute which
// modulation sources its tracks use. Message thread.
class ChainSettingsStartView final : public QuorvelaCardView
{
public:
    static constexpr int contentWidth = 100;

    ChainSettingsStartView (std::shared_ptr<Chain> chain, std::shared_ptr<Track> track, ControlEnvironment environment);
    ~ChainSettingsStartView() override;

    BoolView& feedbackSwitch() const noexcept { return *feedback; }
    // Null while feedback is off.
    FloatValueSliderView* feedbackAmount() const;

private:
    class Content;
    void update();

    std::shared_ptr<Chain> chain;
    std::shared_ptr<Track> track;
    ControlEnvironment environment;
    BoolView* feedback = nullptr;
    FloatValueSliderView* amount = nullptr;
    std::vector<Subscription> watches;
};

} // namespace qv
