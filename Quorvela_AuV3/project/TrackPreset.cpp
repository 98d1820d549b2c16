#include "project/Track.h"

#include "platform/dispatch/MainQueue.h"
#include "project/Chain.h"
#include "project/ChainPreset.h"
#include "render/passes/ISFFeedback.h"
#include "values/FloatValue.h"

namespace qv {

void Track::applyChainPreset (const ChainPreset& preset)
{
    if (preset.chain() == nullptr)
        return;
    auto copy = preset.chain()->duplicate();
    if (copy == nullptr)
        return;

    const float amount = preset.isFeedback().get() ? 0.6f : 0.0f;
    MainQueue::shared().post ([weak = weak_from_this(), amount]
    {
        if (const auto track = weak.lock())
            track->feedbackStage->dryWet().setValueFromControl (amount);
    });

    if (const auto chain = activeModule())
        chain->clear();

    setModules ({ copy });
    setLockedEffects (preset.lockedEffects());

    // The copy is the one chain: both selections point at it, and it becomes the active chain
    // through the render queue like any other, resumed there while the track runs.
    copy->setRunning (false);
    selection = 0;
    shownSelection = 0;
    activate (nullptr, false);
}

} // namespace qv
