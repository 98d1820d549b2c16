#pragma once

namespace qv {

class DSPProcessor;

// What hands the analyser its newest buffer at the start of each render tick (the media player,
// draining its audio tap). Called on the render queue; must not block.
class SampleFeed
{
public:
    virtual ~SampleFeed() = default;
    virtual void feedAnalyser (DSPProcessor& analyser) = 0;
};

} // namespace qv
