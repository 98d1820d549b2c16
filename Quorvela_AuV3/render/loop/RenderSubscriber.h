#pragma once

#include "platform/coding/Uuid.h"

namespace qv {

// What the render loop knows of the tick it runs: the moment the tick was due, in seconds of the
// steady clock. Ticks follow each other on the loop's schedule, so subscribers that measure time
// between frames read it here instead of reading the clock again.
struct RenderTick
{
    double dueSeconds = 0.0;
};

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

    // The render loop's call: the frame with what the loop knows of its tick. Subscribers that
    // need no time render as render() does.
    virtual void renderTick (const RenderTick&) { render(); }
};

} // namespace qv
