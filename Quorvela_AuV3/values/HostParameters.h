#pragma once

#include <memory>
#include <vector>

namespace qv {

// One host automation parameter as the model drives it: its value in the host's own range and
// the gesture state that tells the host of a touch, a change or a release. The plug-in's
// observable mirror of the host parameters implements it. Message thread.
class HostParameter
{
public:
    enum class EditingState
    {
        inactive,
        began,
        active,
        ended,
        hostUpdate,
    };

    virtual ~HostParameter() = default;

    virtual float value() const noexcept = 0;
    // Sets the value and sends it to the host as the editing state says.
    virtual void setValue (float newValue) = 0;

    virtual EditingState editingState() const noexcept = 0;
    virtual void setEditingState (EditingState newState) noexcept = 0;
};

// The host parameters that a project binds its first tracks to: for each track control, one
// parameter per track in track order 1 to 8. The plug-in's audio-unit model implements it.
// Message thread.
class HostTrackParameters
{
public:
    enum class Control
    {
        fader,
        mod1,
        mod2,
        mod3,
    };

    virtual ~HostTrackParameters() = default;

    // Looked up anew at each call.
    virtual std::vector<std::shared_ptr<HostParameter>> hostTrackParameters (Control control) const = 0;
};

} // namespace qv
