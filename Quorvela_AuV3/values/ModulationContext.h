#pragma once

namespace qv {

class FloatValue;
class GlobalTime;
class ManualModSources;

// What a value reads each frame of the track that owns it: the track's fader and its three
// mod knobs. The project model's Track provides it. Render thread.
class TrackModulation
{
public:
    virtual ~TrackModulation() = default;

    virtual const FloatValue& fader() const = 0;
    virtual const FloatValue& mod1() const = 0;
    virtual const FloatValue& mod2() const = 0;
    virtual const FloatValue& mod3() const = 0;
};

// What a value reads each frame of the open project: its clock, its audio bass and highs levels
// and its macros. The project model's Project provides it. Render thread.
class ProjectModulation
{
public:
    virtual ~ProjectModulation() = default;

    virtual const GlobalTime& clock() const = 0;
    virtual float audioLow() const = 0;
    virtual float audioHigh() const = 0;
    virtual const ManualModSources& modSources() const = 0;
};

} // namespace qv
