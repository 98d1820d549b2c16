#pragma once

#include "platform/coding/Uuid.h"

namespace qv {

// Something the render loop drives once per tick: the renderers, the render views, the audio
// analyser. Its render runs on the render queue, inside the render manager's lock.
class RenderSubscriber
{
public:
    virtual ~RenderSubscriber() = default;

    // Tells subscribers apart: a manager keeps one entry per id. Read on the render queue.
    virtual Uuid id() const = 0;

    // This subscriber's work for one frame. Should not throw: a frame that throws is reported on
    // the console and the other subscribers still render. It may change the manager's
    // subscriptions; the change applies from the next tick.
    virtual void render() = 0;
};

} // namespace qv
